// enregistrer_fichier_local and ouvrir_url_externe through the command table, with the opener
// replaced by a recorder and the user's folders in temporary folders.
#include "fichiers/commandes_fichiers.hpp"
#include "fichiers/erreurs_systeme.hpp"
#include "main/identite.hpp"
#include "plateforme/dossiers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <map>
#include <sstream>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace riviro::fichiers {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

/// Records every address it is asked to open; fails with `erreur` when one is set.
class OuvreurEnregistreur final : public plateforme::Ouvreur {
 public:
  std::vector<std::string> appels;
  std::optional<std::string> erreur;

  // Records the address before answering, so appels also counts the attempts that fail.
  std::optional<std::string> ouvrir(const std::string& uri) override {
    appels.push_back(uri);
    return erreur;
  }
};

/// A fresh folder under the system's temporary folder, removed with everything in it.
class DossierTemporaire {
 public:
  DossierTemporaire() {
    // mkdtemp() replaces the six X in place with a unique ending, so it needs a writable string
    // and not a literal.
    std::string modele = (fs::temp_directory_path() / "riviro-fichiers-XXXXXX").string();
    chemin_ = ::mkdtemp(modele.data());
  }
  ~DossierTemporaire() { fs::remove_all(chemin_); }
  // A copy would remove the same folder a second time, while the other object still used it.
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;
  const fs::path& chemin() const { return chemin_; }

 private:
  fs::path chemin_;
};

/// Sets or unsets environment variables for one test and puts the old values back.
class EnvironnementTemporaire {
 public:
  void definir(const std::string& nom, const std::optional<std::string>& valeur) {
    // Only the first change of a name saves its value. When SetUp() sets HOME and a test then
    // unsets it, the destructor still restores the value from before the test, not the temporary
    // folder.
    if (!anciens_.contains(nom)) {
      const char* ancien = std::getenv(nom.c_str());
      // An empty optional records that the variable was not set, so it is unset again and not
      // restored as an empty text.
      anciens_[nom] = ancien ? std::optional<std::string>(ancien) : std::nullopt;
    }
    appliquer(nom, valeur);
  }
  ~EnvironnementTemporaire() {
    for (const auto& [nom, valeur] : anciens_) {
      appliquer(nom, valeur);
    }
  }

 private:
  static void appliquer(const std::string& nom, const std::optional<std::string>& valeur) {
    if (valeur) {
      ::setenv(nom.c_str(), valeur->c_str(), 1);
    } else {
      ::unsetenv(nom.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> anciens_;
};

// A file that cannot be opened also reads as an empty text, so a test that expects an empty file
// must check its existence separately.
std::string lire(const fs::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

// Replaces an existing file but does not create missing folders, which the tests do beforehand.
void ecrire(const fs::path& chemin, std::string_view contenu) {
  std::ofstream(chemin, std::ios::binary) << contenu;
}

/// Names in a folder: what a failed save may have left behind.
std::vector<std::string> contenuDossier(const fs::path& dossier) {
  std::vector<std::string> noms;
  for (const auto& entree : fs::directory_iterator(dossier)) {
    noms.push_back(entree.path().filename().string());
  }
  // A directory iterator gives no fixed order, and the callers compare whole lists.
  std::sort(noms.begin(), noms.end());
  return noms;
}

json::object argumentsEnregistrement(std::string_view dossierApp, std::string_view nomFichier,
                                     std::string_view base64, bool ouvrirApres = false) {
  return {{"dossierApp", dossierApp},
          {"nomFichier", nomFichier},
          {"contenuBase64", base64},
          {"ouvrirApres", ouvrirApres}};
}

/// The command table with the recorder, reading the process environment; HOME points at a
/// temporary folder and XDG_CONFIG_HOME at an empty one, so Documents is HOME/Documents.
class FichiersCommandes : public ::testing::Test {
 protected:
  void SetUp() override {
    ouvreur_ = std::make_shared<OuvreurEnregistreur>();
    // The commands are registered before the variables are changed. The tests count on the
    // environment being read at each call, and one of them changes it again between two saves.
    enregistrerCommandesFichiers(table_, ouvreur_, plateforme::environnementProcessus());
    env_.definir("HOME", home_.chemin().string());
    env_.definir("XDG_CONFIG_HOME", (home_.chemin() / ".config").string());
    // Only the path is prepared. The folder is not created, so a test can tell whether a refused
    // save created it.
    documents_ = home_.chemin() / "Documents";
  }

  ResultatCommande enregistrer(const json::object& arguments) {
    return table_.appeler("enregistrer_fichier_local", arguments);
  }
  ResultatCommande ouvrirLien(std::string_view url) {
    return table_.appeler("ouvrir_url_externe", json::object{{"url", url}});
  }

  TableCommandes table_;
  // The table works with the same recorder, so what a command opens can be read here.
  std::shared_ptr<OuvreurEnregistreur> ouvreur_;
  DossierTemporaire home_;
  // Declared after home_ and so destroyed before it: the variables are restored before the folder
  // that HOME points at is removed.
  EnvironnementTemporaire env_;
  fs::path documents_;
};

TEST_F(FichiersCommandes, EnregistreSousDocumentsAvecNomsNettoyes) {
  const auto resultat = enregistrer(
      argumentsEnregistrement("RIVIRO Zurovaro Zeriro Pro", "Facture n°12/2026.pdf", "QUJD"));
  ASSERT_TRUE(resultat.ok) << resultat.erreur;
  // The degree sign takes two bytes in UTF-8 but becomes a single underscore, so names are cleaned
  // by character and not by byte. The slash is replaced too and does not create a sub-folder.
  const fs::path attendu = documents_ / "RIVIRO Zurovaro Zeriro Pro" / "Facture n_12_2026.pdf";
  EXPECT_EQ(resultat.valeur, json::value(attendu.string()));
  // "QUJD" is the base64 of "ABC", the content used by most saves in these tests.
  EXPECT_EQ(lire(attendu), "ABC");
  EXPECT_TRUE(ouvreur_->appels.empty());

  // Both defaults; an empty content makes an empty file.
  const auto vide = enregistrer(argumentsEnregistrement("   ", "", ""));
  ASSERT_TRUE(vide.ok) << vide.erreur;
  const fs::path parDefaut = documents_ / "RIVIRO" / "document-riviro.pdf";
  EXPECT_EQ(vide.valeur, json::value(parDefaut.string()));
  EXPECT_TRUE(fs::is_regular_file(parDefaut));
  EXPECT_EQ(fs::file_size(parDefaut), 0u);
}

TEST_F(FichiersCommandes, RemplaceUnFichierExistantSansResteTemporaire) {
  fs::create_directories(documents_ / "RIVIRO");
  // Longer than the 3 bytes that replace it, so a write in place without truncation would leave
  // its tail behind.
  ecrire(documents_ / "RIVIRO" / "rapport.pdf", "ancien contenu plus long");
  // The final dot of the requested name is dropped, which makes it the same file as the existing
  // one.
  const auto resultat = enregistrer(argumentsEnregistrement("RIVIRO", "rapport.pdf.", "QUJD"));
  ASSERT_TRUE(resultat.ok) << resultat.erreur;
  EXPECT_EQ(lire(documents_ / "RIVIRO" / "rapport.pdf"), "ABC");
  EXPECT_EQ(contenuDossier(documents_ / "RIVIRO"), std::vector<std::string>{"rapport.pdf"});
}

TEST_F(FichiersCommandes, Base64InvalideNeCreeRien) {
  const auto resultat = enregistrer(argumentsEnregistrement("RIVIRO", "a.pdf", "QU*D"));
  EXPECT_FALSE(resultat.ok);
  EXPECT_EQ(resultat.erreur, "Caractère base64 invalide");
  // Not even the Documents folder exists, so the content must be decoded before any folder is
  // created.
  EXPECT_FALSE(fs::exists(documents_));
}

TEST_F(FichiersCommandes, CreationDossierImpossible) {
  ecrire(documents_, "un fichier, pas un dossier");
  const auto resultat = enregistrer(argumentsEnregistrement("RIVIRO", "a.pdf", "QUJD"));
  EXPECT_FALSE(resultat.ok);
  EXPECT_TRUE(resultat.erreur == "Création dossier impossible : un fichier porte déjà ce nom" ||
              resultat.erreur ==
                  "Création dossier impossible : un élément du chemin n'est pas un dossier")
      << resultat.erreur;
  EXPECT_EQ(lire(documents_), "un fichier, pas un dossier");
}

TEST_F(FichiersCommandes, RenommageImpossibleSurUnDossier) {
  const fs::path dossier = documents_ / "RIVIRO";
  fs::create_directories(dossier / "rapport.pdf");
  ecrire(dossier / "rapport.pdf" / "garde", "x");
  const auto resultat = enregistrer(argumentsEnregistrement("RIVIRO", "rapport.pdf", "QUJD"));
  EXPECT_FALSE(resultat.ok);
  EXPECT_EQ(resultat.erreur, "Écriture fichier impossible : un dossier porte déjà ce nom");
  EXPECT_EQ(contenuDossier(dossier), std::vector<std::string>{"rapport.pdf"});
  EXPECT_EQ(lire(dossier / "rapport.pdf" / "garde"), "x");
}

TEST_F(FichiersCommandes, NomTropLongRaccourciEnGardantSonExtension) {
  const std::string nom = std::string(300, 'a') + ".pdf";
  const auto resultat = enregistrer(argumentsEnregistrement("RIVIRO", nom, "QUJD"));
  ASSERT_TRUE(resultat.ok) << resultat.erreur;
  const std::string attendu = std::string(146, 'a') + ".pdf";
  EXPECT_EQ(contenuDossier(documents_ / "RIVIRO"), std::vector<std::string>{attendu});
}

TEST(FichiersErreursSysteme, CausesUsuellesEnFrancais) {
  const std::pair<int, std::string_view> cas[] = {
      {ENOSPC, "plus d'espace libre sur le disque"},
      {EACCES, "permission refusée"},
      {EROFS, "le disque ou le dossier est en lecture seule"},
      {ENAMETOOLONG, "nom de fichier ou chemin trop long"},
      {EDQUOT, "quota d'espace disque dépassé"},
      {EADDRINUSE, "le port est déjà utilisé par un autre programme"},
  };
  for (const auto& [code, texte] : cas) {
    EXPECT_EQ(texteErreurSysteme({code, std::system_category()}), texte) << code;
    EXPECT_EQ(texteErreurSysteme({code, std::generic_category()}), texte) << code;
  }
  // Anything else keeps the system's text rather than a wrong cause.
  EXPECT_EQ(texteErreurSysteme({ECONNREFUSED, std::system_category()}),
            std::system_category().message(ECONNREFUSED));
  EXPECT_EQ(texteErreurSysteme(std::make_error_code(std::io_errc::stream)),
            std::make_error_code(std::io_errc::stream).message());
}

TEST_F(FichiersCommandes, EcritureInterrompueLaisseLAncienFichier) {
  // A file size limit makes write(2) fail part way, as a full disk would.
  const fs::path dossier = documents_ / "RIVIRO";
  fs::create_directories(dossier);
  ecrire(dossier / "rapport.pdf", "ancien");
  const std::string grand(8192, 'A');  // 6144 bytes once decoded
  rlimit ancienne{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &ancienne), 0);
  const auto ancienSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limite = ancienne;
  limite.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
  const auto resultat = enregistrer(argumentsEnregistrement("RIVIRO", "rapport.pdf", grand));
  ::setrlimit(RLIMIT_FSIZE, &ancienne);
  std::signal(SIGXFSZ, ancienSignal);

  EXPECT_FALSE(resultat.ok);
  EXPECT_EQ(resultat.erreur, "Écriture fichier impossible : fichier trop volumineux");
  EXPECT_EQ(lire(dossier / "rapport.pdf"), "ancien");
  EXPECT_EQ(contenuDossier(dossier), std::vector<std::string>{"rapport.pdf"});
}

TEST_F(FichiersCommandes, OuvrirApresPasseLAdresseDuFichierALOuvreur) {
  const auto resultat =
      enregistrer(argumentsEnregistrement("Mon dossier", "état 100%.pdf", "QUJD", true));
  ASSERT_TRUE(resultat.ok) << resultat.erreur;
  ASSERT_EQ(ouvreur_->appels.size(), 1u);
  // The accented letter and the percent sign become underscores, while the spaces stay in the
  // file's name.
  const fs::path chemin = documents_ / "Mon dossier" / "_tat 100_.pdf";
  EXPECT_EQ(resultat.valeur, json::value(chemin.string()));
  // The spaces become %20 in the address only. The temporary folder's own path is inserted without
  // encoding, so it must hold only characters that need none.
  EXPECT_EQ(ouvreur_->appels[0],
            "file://" + documents_.string() + "/Mon%20dossier/_tat%20100_.pdf");

  // The opener failing is not reported: the file is saved and its path returned.
  ouvreur_->erreur = "aucune application";
  const auto malgreTout = enregistrer(argumentsEnregistrement("Mon dossier", "b.pdf", "", true));
  ASSERT_TRUE(malgreTout.ok) << malgreTout.erreur;
  EXPECT_EQ(malgreTout.valeur, json::value((documents_ / "Mon dossier" / "b.pdf").string()));
  // The second attempt did reach the opener, so the success above does not come from skipping it.
  EXPECT_EQ(ouvreur_->appels.size(), 2u);
}

// Works on UTF-8 bytes: the accented letter is two bytes and becomes %C3%A9. The slashes stay as
// separators, while "#", "?" and "%" are encoded, as they would otherwise change how the address
// is read.
TEST(FichiersUri, EncodeLesOctetsHorsDuJeuNonReserve) {
  EXPECT_EQ(uriFichier("/home/a b/é#?%.pdf"), "file:///home/a%20b/%C3%A9%23%3F%25.pdf");
  EXPECT_EQ(uriFichier("/tmp/x-y_z~1.pdf"), "file:///tmp/x-y_z~1.pdf");
}

TEST_F(FichiersCommandes, DossierDeBaseSelonLEnvironnement) {
  DossierTemporaire donnees;
  DossierTemporaire temporaire;
  const auto enregistrerA = [&] {
    const auto resultat = enregistrer(argumentsEnregistrement("RIVIRO", "a.pdf", "QUJD"));
    // EXPECT and not ASSERT, since an ASSERT can only return from a function without a result.
    EXPECT_TRUE(resultat.ok) << resultat.erreur;
    return resultat.valeur;
  };
  // All three places are set at first, so the first result shows that the home folder wins.
  // Removing one variable at a time then reveals the next choice.
  env_.definir("XDG_DATA_HOME", donnees.chemin().string());
  env_.definir("TMPDIR", temporaire.chemin().string());
  EXPECT_EQ(enregistrerA(), json::value((documents_ / "RIVIRO" / "a.pdf").string()));

  env_.definir("HOME", std::nullopt);  // no home folder: the user's data folder
  EXPECT_EQ(enregistrerA(), json::value((donnees.chemin() / "RIVIRO" / "a.pdf").string()));

  env_.definir("XDG_DATA_HOME", std::nullopt);  // neither: the temporary folder
  EXPECT_EQ(enregistrerA(), json::value((temporaire.chemin() / "RIVIRO" / "a.pdf").string()));
  EXPECT_EQ(lire(temporaire.chemin() / "RIVIRO" / "a.pdf"), "ABC");
}

/// An environment read from a map, for the folder rules without touching the process.
plateforme::LectureEnvironnement environnement(std::map<std::string, std::string> variables) {
  // The returned function owns the map, so it stays usable after the argument is gone. A missing
  // name gives nullopt, while a name set to an empty text gives that text, a difference the rules
  // below are tested on.
  return [variables = std::move(variables)](std::string_view nom) -> std::optional<std::string> {
    const auto trouve = variables.find(std::string(nom));
    if (trouve == variables.end()) {
      return std::nullopt;
    }
    return trouve->second;
  };
}

TEST(FichiersDossierBase, ReglesDeRepli) {
  DossierTemporaire config;
  const std::string c = config.chemin().string();
  fs::create_directories(config.chemin() / "perso");
  fs::create_directories(config.chemin() / "absolu");
  fs::create_directories(config.chemin() / "desactive");
  // Covers a comment line, another folder's entry to skip, $HOME to expand and a space within the
  // quoted path.
  ecrire(config.chemin() / "perso" / "user-dirs.dirs",
         "# xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Mes "
         "documents\"\n");
  ecrire(config.chemin() / "absolu" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  // An entry that names the home folder itself counts as no Documents folder, and HOME/Documents
  // is expected instead.
  ecrire(config.chemin() / "desactive" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n");

  struct Cas {
    std::map<std::string, std::string> variables;
    fs::path attendu;
  };
  // The order tested is Documents under HOME, then XDG_DATA_HOME, then TMPDIR, then /tmp. An empty
  // or relative value counts as unset: with HOME "relatif" and XDG_DATA_HOME "/d" the result is
  // "/d", and a relative TMPDIR gives "/tmp". The first case names a configuration folder that
  // does not exist.
  const std::vector<Cas> cas{
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", c + "/vide"}}, "/home/u/Documents"},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", c + "/perso"}}, "/home/u/Mes documents"},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", c + "/absolu"}}, "/srv/docs"},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", c + "/desactive"}}, "/home/u/Documents"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"TMPDIR", "/t"}}, "/home/u/Documents"},
      {{{"XDG_DATA_HOME", "/d"}, {"TMPDIR", "/t"}}, "/d"},
      {{{"HOME", "relatif"}, {"XDG_DATA_HOME", "/d"}}, "/d"},
      {{{"HOME", ""}, {"XDG_DATA_HOME", "relatif"}, {"TMPDIR", "/t"}}, "/t"},
      {{{"TMPDIR", "relatif"}}, "/tmp"},
      {{}, "/tmp"},
  };
  for (const auto& un : cas) {
    EXPECT_EQ(dossierBase(environnement(un.variables)), un.attendu) << un.attendu;
  }
}

TEST_F(FichiersCommandes, LiensAutorises) {
  const std::string whatsapp = "https://" + std::string(identite::HOTE_WHATSAPP) + "/";
  const std::string editeur = "https://" + std::string(identite::SOUS_DOMAINE_EDITEUR) + "/";
  for (const std::string& url : {whatsapp + "22500000000?text=Bonjour%20%C3%A0%20vous", whatsapp,
                                 editeur + "aide/guide.html"}) {
    const auto resultat = ouvrirLien(url);
    ASSERT_TRUE(resultat.ok) << url << " : " << resultat.erreur;
    EXPECT_TRUE(resultat.valeur.is_null());
    ASSERT_FALSE(ouvreur_->appels.empty());
    EXPECT_EQ(ouvreur_->appels.back(), url);  // handed over as it is, as one argument
  }
  EXPECT_EQ(ouvreur_->appels.size(), 3u);
}

TEST_F(FichiersCommandes, LiensRefusesSansRienDemarrer) {
  const std::string hote(identite::HOTE_WHATSAPP);
  const std::string editeur(identite::SOUS_DOMAINE_EDITEUR);
  std::string majuscules = hote;
  std::transform(majuscules.begin(), majuscules.end(), majuscules.begin(), ::toupper);
  const std::vector<std::string> refuses{
      "http://" + hote + "/225",
      "HTTPS://" + hote + "/225",
      "Https://" + editeur + "/",
      "https://" + majuscules + "/225",
      "https://" + hote,                  // no "/" after the host
      "https://" + hote + ".evil.test/",  // the host as a prefix of another one
      "https://" + hote + "@evil.test/",
      "https://" + hote + ":443/",
      "https://evil.test/" + hote + "/",
      "https://" + std::string(identite::DOMAINE_EDITEUR) + "/",  // not the web sub-domain
      " https://" + hote + "/",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "",
  };
  for (const auto& url : refuses) {
    const auto resultat = ouvrirLien(url);
    EXPECT_FALSE(resultat.ok) << url;
    // The same text for each address, so the page cannot tell from it which rule refused the link.
    EXPECT_EQ(resultat.erreur, REFUS_LIEN) << url;
  }
  // The refusal comes before the opener is called, not from the opener failing.
  EXPECT_TRUE(ouvreur_->appels.empty());
}

TEST_F(FichiersCommandes, OuvreurEnEchec) {
  ouvreur_->erreur = "Aucune application pour https";
  const auto resultat = ouvrirLien("https://" + std::string(identite::HOTE_WHATSAPP) + "/1");
  EXPECT_FALSE(resultat.ok);
  EXPECT_EQ(resultat.erreur, "Ouverture externe impossible : Aucune application pour https");
}

}  // namespace
}  // namespace riviro::fichiers
