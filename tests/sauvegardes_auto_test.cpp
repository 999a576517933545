// The automatic backups' folder commands through the command table: writing, listing, reading
// and deleting stay inside "Sauvegardes automatiques", whatever name the page sends. And the
// encrypted backup's envelope the host writes from its parts, for the automatic and the manual
// backup: byte for byte the text the page's own writer gives (tests/donnees).
#include "fichiers/commandes_fichiers.hpp"
#include "fichiers/enveloppe_sauvegarde.hpp"
#include "fichiers/sauvegardes_auto.hpp"
#include "wifi/securite.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace riviro::fichiers {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

std::string base64(std::string_view octets) {
  // EVP_EncodeBlock also writes a zero byte after the text. It falls on the string's own
  // terminator, so the size needs no extra place: 11 bytes need 4 * ((11 + 2) / 3) = 16
  // characters.
  std::string texte(4 * ((octets.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texte.data()),
                                reinterpret_cast<const unsigned char*>(octets.data()),
                                static_cast<int>(octets.size()));
  texte.resize(static_cast<std::size_t>(n));
  return texte;
}

std::string lireTout(const fs::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

/// The parts of tests/donnees/enveloppe-page.riviro.json, which the page's writer gave.
PartiesEnveloppe partiesDuFichierDeLaPage() {
  // These values must stay in step with the data file, since the tests compare whole texts. The
  // data is 256 + 300 = 556 bytes and starts with each byte value once, so that numbers of one,
  // two and three digits all occur in the written arrays.
  PartiesEnveloppe p;
  p.iterations = 600000;
  for (int i = 0; i < 16; ++i) {
    p.sel.push_back(static_cast<char>(i));
  }
  for (int i = 0; i < 12; ++i) {
    p.iv.push_back(static_cast<char>(200 + i));
  }
  for (int i = 0; i < 256; ++i) {
    p.donnees.push_back(static_cast<char>(i));
  }
  for (int i = 0; i < 300; ++i) {
    p.donnees.push_back(static_cast<char>((i * 37 + 11) % 256));
  }
  return p;
}

// The digest is taken over the raw data, not over its base64 text.
json::object argumentsEnveloppe(const PartiesEnveloppe& p) {
  return {{"iterations", p.iterations},
          {"selBase64", base64(p.sel)},
          {"ivBase64", base64(p.iv)},
          {"donneesBase64", base64(p.donnees)},
          {"sha256Donnees", wifi::sha256Hexa(p.donnees)}};
}

class SauvegardesAuto : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modele = (fs::temp_directory_path() / "riviro-auto-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a string it may write to; the folder it
    // creates is new for each test.
    maison_ = ::mkdtemp(modele.data());
    const std::string maison = maison_.string();
    // The commands get their environment through this function, so the home and configuration
    // folders they look up lie in the temporary folder. The path is captured by copy and doesn't
    // depend on the fixture's members.
    enregistrerCommandesFichiers(table_, std::make_shared<OuvreurNul>(),
                                 [maison](std::string_view nom) -> std::optional<std::string> {
                                   if (nom == "HOME")
                                     return maison;
                                   if (nom == "XDG_CONFIG_HOME")
                                     return maison + "/.config";
                                   return std::nullopt;
                                 });
    dossier_ = maison_ / "Documents" / "RIVIRO Pro" / "Sauvegardes automatiques";
  }
  void TearDown() override { fs::remove_all(maison_); }

  struct OuvreurNul final : plateforme::Ouvreur {
    std::optional<std::string> ouvrir(const std::string&) override { return std::nullopt; }
  };

  // Sets the application folder on each call and overwrites one already given; a test that needs
  // another folder calls the table directly. The arguments are taken by value, so the caller's
  // object stays as it was.
  ResultatCommande appeler(const char* commande, json::object arguments) {
    arguments["dossierApp"] = "RIVIRO Pro";
    return table_.appeler(commande, arguments);
  }

  TableCommandes table_;
  fs::path maison_;
  fs::path dossier_;
};

TEST_F(SauvegardesAuto, EcritListeLitEtSupprime) {
  // An empty or missing folder lists nothing.
  auto liste = appeler("sauvegardes_auto_lister", {});
  ASSERT_TRUE(liste.ok) << liste.erreur;
  EXPECT_TRUE(liste.valeur.as_array().empty());

  json::object ecriture = argumentsEnveloppe(partiesDuFichierDeLaPage());
  ecriture["nomFichier"] = "auto-2026-12-14_2130.riviro.json";
  const auto ecrit = appeler("sauvegarde_auto_ecrire", ecriture);
  ASSERT_TRUE(ecrit.ok) << ecrit.erreur;
  const std::string page = lireTout(fs::path(RIVIRO_DONNEES_TESTS) / "enveloppe-page.riviro.json");
  // The answer gives the file's path and the size read back after the flush.
  EXPECT_EQ(ecrit.valeur, json::value(json::object{
                              {"chemin", (dossier_ / "auto-2026-12-14_2130.riviro.json").string()},
                              {"taille", static_cast<std::int64_t>(page.size())}}));

  // Files of other kinds in the folder are not listed.
  std::ofstream(dossier_ / ".cache") << "x";
  fs::create_directory(dossier_ / "sous-dossier");
  liste = appeler("sauvegardes_auto_lister", {});
  ASSERT_TRUE(liste.ok) << liste.erreur;
  ASSERT_EQ(liste.valeur.as_array().size(), 1u);
  const auto& f = liste.valeur.as_array()[0].as_object();
  EXPECT_EQ(f.at("nom"), "auto-2026-12-14_2130.riviro.json");
  EXPECT_EQ(f.at("taille"), static_cast<std::int64_t>(page.size()));
  EXPECT_GT(f.at("modifie_ms").as_int64(), 1'700'000'000'000);

  const auto lu =
      appeler("sauvegarde_auto_lire", {{"nomFichier", "auto-2026-12-14_2130.riviro.json"}});
  ASSERT_TRUE(lu.ok) << lu.erreur;
  EXPECT_EQ(lu.valeur, json::value(page));

  const auto efface =
      appeler("sauvegarde_auto_supprimer", {{"nomFichier", "auto-2026-12-14_2130.riviro.json"}});
  ASSERT_TRUE(efface.ok) << efface.erreur;
  EXPECT_FALSE(fs::exists(dossier_ / "auto-2026-12-14_2130.riviro.json"));
  const auto absent =
      appeler("sauvegarde_auto_lire", {{"nomFichier", "auto-2026-12-14_2130.riviro.json"}});
  EXPECT_FALSE(absent.ok);
  EXPECT_EQ(absent.erreur, "Sauvegarde introuvable : auto-2026-12-14_2130.riviro.json");
}

TEST_F(SauvegardesAuto, RefuseTouteSortieDuDossier) {
  fs::create_directories(dossier_);
  // This file lies one level above the backup folder, just where "../garde.json" leads. It must
  // still be there after all the attempts.
  std::ofstream(maison_ / "Documents" / "RIVIRO Pro" / "garde.json") << "à garder";
  // The rule is narrower than staying inside the folder: names with a space, an accent, a leading
  // dot or ".." anywhere are refused too, and the same check applies to reading and deleting.
  for (const char* nom : {"../garde.json", "..", "a/b.json", "a\\b.json", "/etc/passwd", "",
                          ".cache", "x..json", "é.json", "nom avec espace.json"}) {
    SCOPED_TRACE(nom);
    for (const char* commande : {"sauvegarde_auto_lire", "sauvegarde_auto_supprimer"}) {
      const auto r = appeler(commande, {{"nomFichier", nom}});
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.erreur, "Nom de sauvegarde automatique refusé");
    }
    json::object ecriture = argumentsEnveloppe(partiesDuFichierDeLaPage());
    ecriture["nomFichier"] = nom;
    const auto r = appeler("sauvegarde_auto_ecrire", ecriture);
    EXPECT_FALSE(r.ok);
  }
  EXPECT_TRUE(fs::exists(maison_ / "Documents" / "RIVIRO Pro" / "garde.json"));
  // The application folder's name is cleaned as for every save: no way up from there either.
  json::object ecriture = argumentsEnveloppe(partiesDuFichierDeLaPage());
  // The slash becomes "_", giving ".._..", and trimming the dots leaves "_", a plain folder under
  // Documents.
  ecriture["dossierApp"] = "../..";
  ecriture["nomFichier"] = "a.json";
  // Called on the table itself, because the helper would put the usual folder name back.
  auto r = table_.appeler("sauvegarde_auto_ecrire", ecriture);
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(
      r.valeur.as_object().at("chemin"),
      json::value((maison_ / "Documents" / "_" / "Sauvegardes automatiques" / "a.json").string()));
}

// A plain filesystem remove would also delete an empty folder, so the command has to check what
// the name refers to first.
TEST_F(SauvegardesAuto, UnDossierAuNomDuFichierNEstPasSupprime) {
  fs::create_directories(dossier_ / "piege.json");
  const auto r = appeler("sauvegarde_auto_supprimer", {{"nomFichier", "piege.json"}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(fs::is_directory(dossier_ / "piege.json"));
}

TEST_F(SauvegardesAuto, EnveloppeEcriteCommeLaPage) {
  const std::string page = lireTout(fs::path(RIVIRO_DONNEES_TESTS) / "enveloppe-page.riviro.json");
  ASSERT_FALSE(page.empty());
  const PartiesEnveloppe parties = partiesDuFichierDeLaPage();
  // Checks the text builder alone, before the command that also decodes, checks and writes.
  EXPECT_EQ(texteEnveloppe(parties), page);

  // The manual backup goes into the application's folder, as every save.
  json::object manuelle = argumentsEnveloppe(parties);
  manuelle["nomFichier"] = "sec-sauvegarde-1765000000000.riviro.json";
  const auto r = appeler("enregistrer_sauvegarde_locale", manuelle);
  ASSERT_TRUE(r.ok) << r.erreur;
  const fs::path chemin =
      maison_ / "Documents" / "RIVIRO Pro" / "sec-sauvegarde-1765000000000.riviro.json";
  EXPECT_EQ(r.valeur, json::value(chemin.string()));
  EXPECT_EQ(lireTout(chemin), page);

  // Empty arrays are written "[]", as the page writes them.
  PartiesEnveloppe vide = parties;
  // The builder accepts parts that the commands refuse, such as an empty salt: checking them is
  // the commands' task, and a new caller of texteEnveloppe has to do it as well.
  vide.sel.clear();
  vide.iterations = 1;
  const std::string texte = texteEnveloppe(vide);
  EXPECT_NE(texte.find("\"iterations\": 1,\n  \"sel\": [],\n  \"iv\": [200,"), std::string::npos);
}

TEST_F(SauvegardesAuto, PartiesDEnveloppeRefusees) {
  // A file that could never be restored is not written, and an earlier one is left as it was.
  const PartiesEnveloppe bonnes = partiesDuFichierDeLaPage();
  struct Cas {
    const char* nom;
    const char* cle;
    json::value valeur;
    const char* erreur;
  };
  const std::vector<Cas> cas = {
      {"vecteur de 11 octets", "ivBase64", json::value(base64(bonnes.iv.substr(1))),
       "Sauvegarde chiffrée invalide"},
      {"sel vide", "selBase64", json::value(""), "Sauvegarde chiffrée invalide"},
      {"données vides", "donneesBase64", json::value(""), "Sauvegarde chiffrée invalide"},
      {"zéro itération", "iterations", json::value(0), "Sauvegarde chiffrée invalide"},
      {"trop d'itérations", "iterations", json::value(10'000'001), "Sauvegarde chiffrée invalide"},
      {"pas du base64", "donneesBase64", json::value("AAA*"), "Caractère base64 invalide"},
  };
  for (const char* commande : {"sauvegarde_auto_ecrire", "enregistrer_sauvegarde_locale"}) {
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string(commande) + " : " + c.nom);
      json::object a = argumentsEnveloppe(bonnes);
      a["nomFichier"] = "auto-2026-12-14_2130.riviro.json";
      a[c.cle] = c.valeur;
      const auto r = appeler(commande, a);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.erreur, c.erreur);
    }
  }
  EXPECT_FALSE(fs::exists(dossier_));
  EXPECT_FALSE(
      fs::exists(maison_ / "Documents" / "RIVIRO Pro" / "auto-2026-12-14_2130.riviro.json"));
}

TEST_F(SauvegardesAuto, DonneesAutresQueCellesDeLaPageRefusees) {
  // Bytes damaged on their way from the page, or a digest of other bytes, write nothing.
  const PartiesEnveloppe bonnes = partiesDuFichierDeLaPage();
  std::string autres = bonnes.donnees;
  autres[100] = static_cast<char>(autres[100] ^ 1);
  for (const auto& empreinte : {wifi::sha256Hexa(autres), std::string(64, '0'), std::string()}) {
    json::object a = argumentsEnveloppe(bonnes);
    a["nomFichier"] = "auto-2026-12-14_2130.riviro.json";
    a["sha256Donnees"] = empreinte;
    const auto r = appeler("sauvegarde_auto_ecrire", a);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Sauvegarde altérée pendant son transfert à l'hôte");
  }
  json::object sans = argumentsEnveloppe(bonnes);
  sans["nomFichier"] = "auto-2026-12-14_2130.riviro.json";
  sans.erase("sha256Donnees");
  EXPECT_EQ(appeler("sauvegarde_auto_ecrire", sans).erreur, "Argument manquant : sha256Donnees");
  EXPECT_FALSE(fs::exists(dossier_ / "auto-2026-12-14_2130.riviro.json"));
}

TEST(EnveloppePlausible, SeLitAuxOctetsDeDebutEtDeFin) {
  const std::string page = lireTout(fs::path(RIVIRO_DONNEES_TESTS) / "enveloppe-page.riviro.json");
  ASSERT_GT(page.size(), 600u);
  const auto juge = [](std::string_view t) {
    return enveloppePlausible(t.substr(0, 512),
                              t.substr(t.size() - std::min<std::size_t>(16, t.size())), t.size());
  };
  EXPECT_TRUE(juge(page));
  // One array value per line, as older versions wrote, and a final line break.
  std::string parLigne;
  for (const char c : page) {
    parLigne += c;
    if (c == ',' || c == '[') {
      parLigne += "\n    ";
    }
  }
  EXPECT_TRUE(juge(parLigne + "\n"));
  const std::string tete = page.substr(0, page.find("\"donnees\": [") + 12);
  const struct {
    const char* nom;
    std::string texte;
  } refuses[] = {
      {"vide", ""},
      {"tronquée de moitié", page.substr(0, page.size() / 2)},
      {"sans l'accolade finale", page.substr(0, page.size() - 2)},
      {"en-tête seul", tete + "1]\n}"},
      {"autre JSON", R"({"version": 1, "donnees": [1,2,3]})"},
      {"itérations absentes", std::string(page).replace(page.find("600000"), 6, "")},
      {"octets quelconques", std::string("\x89PNG\r\n\x1a\n") + std::string(4000, '\x7f')},
      {"paquet de synchronisation", "{\n  \"version_format\": 1,\n  \"tables\": {}\n}"},
  };
  for (const auto& cas : refuses) {
    EXPECT_FALSE(juge(cas.texte)) << cas.nom;
  }
}

TEST(TemporaireDeSauvegarde, ReconnaitSesPropresFichiers) {
  EXPECT_TRUE(
      temporaireDeSauvegarde(".sauvegarde-auto-2026-12-14_21-30-05.riviro.json.tmp-812-0-99"));
  EXPECT_FALSE(temporaireDeSauvegarde("sauvegarde-auto-2026-12-14_21-30-05.riviro.json"));
  EXPECT_FALSE(temporaireDeSauvegarde(".cache"));
  EXPECT_FALSE(temporaireDeSauvegarde(".notes.txt.tmp-1"));
}

/// Bytes this process has read so far (system calls of the read family).
std::uint64_t octetsLus() {
  std::ifstream io("/proc/self/io");
  std::string cle;
  std::uint64_t valeur = 0;
  while (io >> cle >> valeur) {
    if (cle == "rchar:") {
      return valeur;
    }
  }
  return 0;
}

TEST_F(SauvegardesAuto, DossierMeleNeLitEtNeSupprimeQueLesVraies) {
  fs::create_directories(dossier_);
  const std::string page = lireTout(fs::path(RIVIRO_DONNEES_TESTS) / "enveloppe-page.riviro.json");
  const auto poser = [&](const std::string& nom, std::string_view texte) {
    std::ofstream(dossier_ / nom, std::ios::binary) << texte;
  };
  poser("sauvegarde-auto-2026-12-10_10-00-00.riviro.json", page);
  poser("sauvegarde-auto-2026-12-11_10-00-00.riviro.json", "ceci n'est pas une sauvegarde");
  poser("sauvegarde-auto-2026-12-12_10-00-00.riviro.json", "");
  poser("sauvegarde-auto-2026-12-13_10-00-00.riviro.json", page.substr(0, page.size() / 2));
  // Links named like backups: to a genuine backup outside the folder, and to a system file.
  const fs::path ailleurs = maison_ / "ailleurs.riviro.json";
  std::ofstream(ailleurs, std::ios::binary) << page;
  fs::create_symlink(ailleurs, dossier_ / "sauvegarde-auto-2026-12-14_10-00-00.riviro.json");
  fs::create_symlink("/etc/passwd", dossier_ / "sauvegarde-auto-2026-12-15_10-00-00.riviro.json");
  // A 300 MB file of junk (sparse: nothing on the disk).
  const std::string gros = "sauvegarde-auto-2026-12-16_10-00-00.riviro.json";
  poser(gros, "\x13\x37 octets au hasard");
  fs::resize_file(dossier_ / gros, 300u << 20);

  auto liste = appeler("sauvegardes_auto_lister", {});
  ASSERT_TRUE(liste.ok) << liste.erreur;
  std::map<std::string, bool> vues;
  for (const auto& f : liste.valeur.as_array()) {
    vues[std::string(f.at("nom").as_string())] = f.at("enveloppe").as_bool();
  }
  EXPECT_EQ(vues, (std::map<std::string, bool>{
                      {"sauvegarde-auto-2026-12-10_10-00-00.riviro.json", true},
                      {"sauvegarde-auto-2026-12-11_10-00-00.riviro.json", false},
                      {"sauvegarde-auto-2026-12-12_10-00-00.riviro.json", false},
                      {"sauvegarde-auto-2026-12-13_10-00-00.riviro.json", false},
                      {gros, false},
                  }));

  const auto lue = appeler("sauvegarde_auto_lire",
                           {{"nomFichier", "sauvegarde-auto-2026-12-10_10-00-00.riviro.json"}});
  ASSERT_TRUE(lue.ok) << lue.erreur;
  EXPECT_EQ(lue.valeur, json::value(page));
  for (const char* lien : {"sauvegarde-auto-2026-12-14_10-00-00.riviro.json",
                           "sauvegarde-auto-2026-12-15_10-00-00.riviro.json"}) {
    SCOPED_TRACE(lien);
    const auto r = appeler("sauvegarde_auto_lire", {{"nomFichier", lien}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Sauvegarde introuvable : " + std::string(lien));
    EXPECT_FALSE(appeler("sauvegarde_auto_supprimer", {{"nomFichier", lien}}).ok);
  }
  EXPECT_EQ(lireTout(ailleurs), page);

  // The junk is refused from its opening and closing bytes: a few kilobytes read, not 300 MB.
  const std::uint64_t avant = octetsLus();
  const auto junk = appeler("sauvegarde_auto_lire", {{"nomFichier", gros}});
  EXPECT_LT(octetsLus() - avant, 64u << 10);
  EXPECT_FALSE(junk.ok);
  EXPECT_EQ(junk.erreur, "fichier endommagé ou incomplet");

  // Only a genuine backup can be removed; what cannot be read stays for the owner to see.
  for (const char* nom : {"sauvegarde-auto-2026-12-11_10-00-00.riviro.json",
                          "sauvegarde-auto-2026-12-12_10-00-00.riviro.json",
                          "sauvegarde-auto-2026-12-13_10-00-00.riviro.json"}) {
    const auto r = appeler("sauvegarde_auto_supprimer", {{"nomFichier", nom}});
    EXPECT_FALSE(r.ok) << nom;
    EXPECT_TRUE(fs::exists(dossier_ / nom)) << nom;
  }
  EXPECT_TRUE(appeler("sauvegarde_auto_supprimer",
                      {{"nomFichier", "sauvegarde-auto-2026-12-10_10-00-00.riviro.json"}})
                  .ok);
  EXPECT_TRUE(fs::is_symlink(dossier_ / "sauvegarde-auto-2026-12-14_10-00-00.riviro.json"));
}

TEST_F(SauvegardesAuto, LeDossierLuiMemeNEstPasSuiviSIlEstUnLien) {
  const fs::path vrai = maison_ / "vrai-dossier";
  fs::create_directories(vrai);
  std::ofstream(vrai / "sauvegarde-auto-2026-12-10_10-00-00.riviro.json")
      << lireTout(fs::path(RIVIRO_DONNEES_TESTS) / "enveloppe-page.riviro.json");
  fs::create_directories(dossier_.parent_path());
  fs::create_directory_symlink(vrai, dossier_);
  EXPECT_FALSE(appeler("sauvegardes_auto_lister", {}).ok);
  EXPECT_FALSE(appeler("sauvegarde_auto_lire",
                       {{"nomFichier", "sauvegarde-auto-2026-12-10_10-00-00.riviro.json"}})
                   .ok);
}

TEST_F(SauvegardesAuto, UneEcritureRetireLesTemporairesAbandonnes) {
  fs::create_directories(dossier_);
  const std::string abandonne = ".sauvegarde-auto-2026-12-10_10-00-00.riviro.json.tmp-4242-0-1";
  const std::string recent = ".sauvegarde-auto-2026-12-10_11-00-00.riviro.json.tmp-4243-0-1";
  std::ofstream(dossier_ / abandonne) << std::string(1 << 20, 'x');
  std::ofstream(dossier_ / recent) << "en cours";
  std::ofstream(dossier_ / ".notes") << "à garder";
  fs::last_write_time(dossier_ / abandonne,
                      fs::file_time_type::clock::now() - std::chrono::hours(30));
  json::object ecriture = argumentsEnveloppe(partiesDuFichierDeLaPage());
  ecriture["nomFichier"] = "sauvegarde-auto-2026-12-10_12-00-00.riviro.json";
  const auto r = appeler("sauvegarde_auto_ecrire", ecriture);
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_FALSE(fs::exists(dossier_ / abandonne));
  // A write that may still be running, and files of other kinds, are left alone.
  EXPECT_TRUE(fs::exists(dossier_ / recent));
  EXPECT_TRUE(fs::exists(dossier_ / ".notes"));
}

}  // namespace
}  // namespace riviro::fichiers
