// The Windows platform layer: where files go, names Windows refuses, replacement of a file
// another program holds open, the opener's targets, random bytes, SHA-256 and lower case.
#include "fichiers/commandes_fichiers.hpp"
#include "plateforme/aleatoire.hpp"
#include "plateforme/casse.hpp"
#include "plateforme/chemins.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/empreinte.hpp"
#include "plateforme/fichier_regulier.hpp"
#include "plateforme/ouvreur.hpp"
#include "plateforme/texte_windows.hpp"
#include "wifi/dossier_etat.hpp"
#include "wifi/valeurs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>

namespace riviro {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

/// A fresh folder under the temporary folder, with accents in its name, removed at the end.
class DossierEssai {
 public:
  DossierEssai() {
    chemin_ = plateforme::dossierTemporaire() /
              plateforme::cheminUtf8(
                  "riviro-essai-é-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(chemin_);
  }
  ~DossierEssai() {
    std::error_code ignoree;
    fs::remove_all(chemin_, ignoree);
  }
  [[nodiscard]] const fs::path& chemin() const { return chemin_; }

 private:
  fs::path chemin_;
};

class OuvreurNul final : public plateforme::Ouvreur {
 public:
  std::optional<std::string> ouvrir(const std::string& uri) override {
    appels.push_back(uri);
    return std::nullopt;
  }
  std::vector<std::string> appels;
};

plateforme::LectureEnvironnement environnement(std::map<std::string, std::string> variables) {
  return [variables](std::string_view nom) -> std::optional<std::string> {
    const auto trouve = variables.find(std::string(nom));
    if (trouve == variables.end())
      return std::nullopt;
    return trouve->second;
  };
}

std::string lire(const fs::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), {}};
}

ResultatCommande enregistrer(const plateforme::LectureEnvironnement& env, std::string_view dossier,
                             std::string_view nom, std::string_view base64 = "QUJD") {
  TableCommandes table;
  fichiers::enregistrerCommandesFichiers(table, std::make_shared<OuvreurNul>(), env);
  return table.appeler("enregistrer_fichier_local", json::object{{"dossierApp", dossier},
                                                                 {"nomFichier", nom},
                                                                 {"contenuBase64", base64},
                                                                 {"ouvrirApres", false}});
}

TEST(WindowsChemins, DossierDeBaseSelonLesVariables) {
  DossierEssai essai;
  const std::string profil = plateforme::texteChemin(essai.chemin() / "Agnès Dupré");
  const std::string local = plateforme::texteChemin(essai.chemin() / "Local Ünïcode");
  struct Cas {
    std::map<std::string, std::string> variables;
    fs::path attendu;
  };
  const std::vector<Cas> cas{
      {{{"USERPROFILE", profil}, {"LOCALAPPDATA", local}},
       plateforme::cheminUtf8(profil) / "Documents"},
      {{{"LOCALAPPDATA", local}}, plateforme::cheminUtf8(local)},
      {{}, plateforme::dossierTemporaire()},
  };
  for (const Cas& c : cas) {
    const auto env = environnement(c.variables);
    const auto resultat = enregistrer(env, "RIVIRO Zurovaro Zeriro Pro", "Reçu n°7.pdf");
    ASSERT_TRUE(resultat.ok) << resultat.erreur;
    const fs::path attendu = c.attendu / "RIVIRO Zurovaro Zeriro Pro" / "Re_u n_7.pdf";
    // the path comes back in UTF-8, accents intact, and names the file written
    EXPECT_EQ(resultat.valeur.as_string(), plateforme::texteChemin(attendu));
    EXPECT_EQ(lire(attendu), "ABC");
    fs::remove_all(c.attendu / "RIVIRO Zurovaro Zeriro Pro");
  }
}

TEST(WindowsChemins, DocumentsDuProfilEnCoursEtDossierDEtat) {
  // the real profile's Documents comes from the known folder (it follows a moved folder)
  const auto documents = plateforme::dossierDocuments();
  ASSERT_TRUE(documents);
  EXPECT_TRUE(documents->is_absolute());
  EXPECT_TRUE(fs::is_directory(*documents)) << plateforme::texteChemin(*documents);
  EXPECT_FALSE(plateforme::dossierDocuments(environnement({})));

  const auto etat = wifi::dossierEtatWifi("com.riviro.zurovaro_zeriro",
                                          environnement({{"LOCALAPPDATA", "C:\\Données"}}));
  ASSERT_TRUE(etat);
  EXPECT_EQ(*etat, plateforme::cheminUtf8("C:\\Données\\RIVIRO\\com.riviro.zurovaro_zeriro"));
  EXPECT_FALSE(wifi::dossierEtatWifi("p", environnement({{"LOCALAPPDATA", "relatif"}})));
  EXPECT_FALSE(wifi::dossierEtatWifi("p", environnement({})));
}

TEST(WindowsNoms, NomsQueWindowsRefuseEtCheminsLongs) {
  DossierEssai essai;
  const auto env = environnement({{"USERPROFILE", plateforme::texteChemin(essai.chemin())}});
  const fs::path dossier = essai.chemin() / "Documents" / "RIVIRO";
  const std::vector<std::pair<std::string, std::string>> cas{
      {"CON", "_CON"},
      {"nul.pdf", "_nul.pdf"},
      {"COM1.csv", "_COM1.csv"},
      {"lpt1.txt", "_lpt1.txt"},
      {"rapport. . ", "rapport"},
      {"a<b>c:d|e?f*g\"h.csv", "a_b_c_d_e_f_g_h.csv"},
      {std::string(300, 'n') + ".pdf", std::string(146, 'n') + ".pdf"},
  };
  for (const auto& [nom, attendu] : cas) {
    const auto resultat = enregistrer(env, "RIVIRO", nom);
    ASSERT_TRUE(resultat.ok) << nom << " : " << resultat.erreur;
    EXPECT_EQ(lire(dossier / attendu), "ABC") << nom;
  }

  // a profile folder deep enough that the whole path passes 260 characters
  fs::path profond = essai.chemin();
  while (plateforme::texteChemin(profond).size() < 230)
    profond /= std::string(40, 'p');
  const auto envProfond = environnement({{"USERPROFILE", plateforme::texteChemin(profond)}});
  const auto resultat = enregistrer(envProfond, "RIVIRO Zurovaro Zeriro Pro", "rapport.pdf");
  RecordProperty("chemin_long", resultat.ok ? "enregistre" : resultat.erreur);
  if (resultat.ok) {
    EXPECT_GT(resultat.valeur.as_string().size(), 260u);
    EXPECT_EQ(lire(plateforme::cheminLong(plateforme::cheminUtf8(resultat.valeur.as_string()))),
              "ABC");
  } else {
    EXPECT_TRUE(resultat.erreur.starts_with("Création dossier impossible : ") ||
                resultat.erreur.starts_with("Écriture fichier impossible : "))
        << resultat.erreur;
  }
}

TEST(WindowsEcriture, FichierOuvertAilleursResteIntactAvecUnMessageFrancais) {
  DossierEssai essai;
  const auto env = environnement({{"USERPROFILE", plateforme::texteChemin(essai.chemin())}});
  ASSERT_TRUE(enregistrer(env, "RIVIRO", "export.csv", "YW5jaWVu").ok);  // "ancien"
  const fs::path cible = essai.chemin() / "Documents" / "RIVIRO" / "export.csv";

  // the way a spreadsheet holds a CSV file it has open: no sharing at all
  const HANDLE tenu = CreateFileW(cible.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(tenu, INVALID_HANDLE_VALUE);
  const auto refuse = enregistrer(env, "RIVIRO", "export.csv", "bm91dmVhdQ==");  // "nouveau"
  EXPECT_FALSE(refuse.ok);
  EXPECT_EQ(refuse.erreur, "Écriture fichier impossible : le fichier est ouvert dans un autre "
                           "programme : fermez-le (par exemple dans Excel) puis réessayez");
  CloseHandle(tenu);
  EXPECT_EQ(lire(cible), "ancien");
  std::vector<std::string> noms;
  for (const auto& entree : fs::directory_iterator(cible.parent_path()))
    noms.push_back(plateforme::texteChemin(entree.path().filename()));
  EXPECT_EQ(noms, std::vector<std::string>{"export.csv"});  // no temporary file left

  // closed, the same save goes through
  ASSERT_TRUE(enregistrer(env, "RIVIRO", "export.csv", "bm91dmVhdQ==").ok);
  EXPECT_EQ(lire(cible), "nouveau");
}

TEST(WindowsOuvreur, SeulementLeFichierEnregistreOuLeLienAutorise) {
  const fs::path chemin =
      plateforme::cheminUtf8("C:\\Users\\Agnès\\Documents\\RIVIRO\\Reçu 1&2^.pdf");
  const std::string uri = fichiers::uriFichier(chemin);
  EXPECT_EQ(plateforme::cibleOuverture(uri), chemin.wstring());
  EXPECT_EQ(plateforme::cibleOuverture("https://wa.me/22890000000?text=a%26b"),
            std::wstring(L"https://wa.me/22890000000?text=a%26b"));
  for (const std::string& refuse :
       {fichiers::uriFichier(plateforme::cheminUtf8("C:\\x\\programme.exe")),
        fichiers::uriFichier(plateforme::cheminUtf8("C:\\x\\script.bat")),
        fichiers::uriFichier(plateforme::cheminUtf8("C:\\x\\raccourci.lnk")),
        fichiers::uriFichier(plateforme::cheminUtf8("relatif.pdf")), std::string("http://wa.me/1"),
        std::string("cmd.exe /C calc"), std::string("ms-settings:")}) {
    EXPECT_FALSE(plateforme::cibleOuverture(refuse)) << refuse;
  }
}

TEST(WindowsSysteme, AleatoireEmpreinteEtMinuscules) {
  std::array<std::uint8_t, 32> a{};
  std::array<std::uint8_t, 32> b{};
  plateforme::remplirAleatoire(a);
  plateforme::remplirAleatoire(b);
  EXPECT_NE(a, b);
  EXPECT_NE(a, (std::array<std::uint8_t, 32>{}));

  const auto abc = plateforme::sha256("abc");
  EXPECT_EQ(wifi::enHexa(std::string_view(reinterpret_cast<const char*>(abc.data()), abc.size())),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  EXPECT_EQ(plateforme::minusculeUnicode(U'É'), U'é');
  EXPECT_EQ(plateforme::minusculeUnicode(U'Ω'), U'ω');
  EXPECT_EQ(plateforme::minusculeUnicode(U'\U00010400'), U'\U00010428');  // outside the BMP
  EXPECT_EQ(plateforme::minusculeUnicode(U'ß'), U'ß');
}

TEST(WindowsFichiersReguliers, LesLiensNeSontJamaisSuivis) {
  DossierEssai essai;
  const fs::path dossier = essai.chemin() / "sauvegardes";
  fs::create_directories(dossier / "sous-dossier");
  std::ofstream(dossier / plateforme::cheminUtf8("sauvegarde-é.riviro.json")) << "{}";
  std::ofstream(essai.chemin() / "ailleurs.txt") << "secret";
  std::error_code erreur;
  fs::create_symlink(essai.chemin() / "ailleurs.txt", dossier / "lien.riviro.json", erreur);
  const bool lienFichier = !erreur;
  fs::create_directory_symlink(dossier, essai.chemin() / "dossier-lien", erreur);
  const bool lienDossier = !erreur;

  const auto entrees = plateforme::fichiersReguliers(dossier, erreur);
  EXPECT_FALSE(erreur) << erreur.message();
  ASSERT_EQ(entrees.size(), 1u);
  EXPECT_EQ(entrees[0].nom, "sauvegarde-é.riviro.json");
  EXPECT_EQ(entrees[0].etat.taille, 2u);
  const auto maintenant = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  EXPECT_LT(std::abs(entrees[0].etat.modifieMs - maintenant), 60'000);

  {
    const auto fichier =
        plateforme::FichierRegulier::ouvrir(dossier, "sauvegarde-é.riviro.json", erreur);
    ASSERT_TRUE(fichier) << erreur.message();
    std::string octets;
    EXPECT_FALSE(fichier->lire(1, 10, octets));
    EXPECT_EQ(octets, "}");
  }  // closed: Windows removes a file only once no handle holds it
  EXPECT_FALSE(plateforme::FichierRegulier::ouvrir(dossier, "sous-dossier", erreur));
  EXPECT_FALSE(plateforme::FichierRegulier::ouvrir(dossier, "..\\ailleurs.txt", erreur));
  EXPECT_FALSE(plateforme::fichiersReguliers(essai.chemin() / "absent", erreur).size());
  EXPECT_FALSE(erreur);

  if (lienFichier) {
    EXPECT_FALSE(plateforme::FichierRegulier::ouvrir(dossier, "lien.riviro.json", erreur));
    EXPECT_FALSE(plateforme::supprimerFichierRegulier(dossier, "lien.riviro.json", erreur));
    EXPECT_EQ(lire(essai.chemin() / "ailleurs.txt"), "secret");
  }
  if (lienDossier) {
    EXPECT_TRUE(plateforme::fichiersReguliers(essai.chemin() / "dossier-lien", erreur).empty());
    EXPECT_TRUE(erreur);
  }
  EXPECT_TRUE(plateforme::supprimerFichierRegulier(dossier, "sauvegarde-é.riviro.json", erreur));
  EXPECT_FALSE(fs::exists(dossier / plateforme::cheminUtf8("sauvegarde-é.riviro.json")));
  if (!lienFichier || !lienDossier)
    GTEST_SKIP() << "liens symboliques indisponibles ici : seule la liste ordinaire est vérifiée";
}

}  // namespace
}  // namespace riviro
