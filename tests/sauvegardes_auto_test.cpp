// The automatic backups' folder commands through the command table: writing, listing, reading
// and deleting stay inside "Sauvegardes automatiques", whatever name the page sends.
#include "fichiers/commandes_fichiers.hpp"
#include "fichiers/sauvegardes_auto.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace riviro::fichiers {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

class SauvegardesAuto : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modele = (fs::temp_directory_path() / "riviro-auto-XXXXXX").string();
    maison_ = ::mkdtemp(modele.data());
    const std::string maison = maison_.string();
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

  const auto ecrit =
      appeler("sauvegarde_auto_ecrire", {{"nomFichier", "auto-2026-12-14_2130.riviro.json"},
                                         {"contenuBase64", "eyJhIjoxfQ=="}});
  ASSERT_TRUE(ecrit.ok) << ecrit.erreur;
  EXPECT_EQ(ecrit.valeur, json::value((dossier_ / "auto-2026-12-14_2130.riviro.json").string()));

  // Files of other kinds in the folder are not listed.
  std::ofstream(dossier_ / ".cache") << "x";
  fs::create_directory(dossier_ / "sous-dossier");
  liste = appeler("sauvegardes_auto_lister", {});
  ASSERT_TRUE(liste.ok) << liste.erreur;
  ASSERT_EQ(liste.valeur.as_array().size(), 1u);
  const auto& f = liste.valeur.as_array()[0].as_object();
  EXPECT_EQ(f.at("nom"), "auto-2026-12-14_2130.riviro.json");
  EXPECT_EQ(f.at("taille"), 7);
  EXPECT_GT(f.at("modifie_ms").as_int64(), 1'700'000'000'000);

  const auto lu =
      appeler("sauvegarde_auto_lire", {{"nomFichier", "auto-2026-12-14_2130.riviro.json"}});
  ASSERT_TRUE(lu.ok) << lu.erreur;
  EXPECT_EQ(lu.valeur, json::value("{\"a\":1}"));

  const auto efface =
      appeler("sauvegarde_auto_supprimer", {{"nomFichier", "auto-2026-12-14_2130.riviro.json"}});
  ASSERT_TRUE(efface.ok) << efface.erreur;
  EXPECT_FALSE(fs::exists(dossier_ / "auto-2026-12-14_2130.riviro.json"));
  const auto absent =
      appeler("sauvegarde_auto_lire", {{"nomFichier", "auto-2026-12-14_2130.riviro.json"}});
  EXPECT_FALSE(absent.ok);
  EXPECT_EQ(absent.erreur, "Sauvegarde introuvable : auto-2026-12-14_2130.riviro.json");
}

TEST_F(SauvegardesAuto, RefuseTouteSortieDuDossier) {
  fs::create_directories(dossier_);
  std::ofstream(maison_ / "Documents" / "RIVIRO Pro" / "garde.json") << "à garder";
  for (const char* nom : {"../garde.json", "..", "a/b.json", "a\\b.json", "/etc/passwd", "",
                          ".cache", "x..json", "é.json", "nom avec espace.json"}) {
    SCOPED_TRACE(nom);
    for (const char* commande : {"sauvegarde_auto_lire", "sauvegarde_auto_supprimer"}) {
      const auto r = appeler(commande, {{"nomFichier", nom}});
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.erreur, "Nom de sauvegarde automatique refusé");
    }
    const auto r = appeler("sauvegarde_auto_ecrire", {{"nomFichier", nom}, {"contenuBase64", ""}});
    EXPECT_FALSE(r.ok);
  }
  EXPECT_TRUE(fs::exists(maison_ / "Documents" / "RIVIRO Pro" / "garde.json"));
  // The application folder's name is cleaned as for every save: no way up from there either.
  auto r =
      table_.appeler("sauvegarde_auto_ecrire",
                     {{"dossierApp", "../.."}, {"nomFichier", "a.json"}, {"contenuBase64", ""}});
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(
      r.valeur,
      json::value((maison_ / "Documents" / "_" / "Sauvegardes automatiques" / "a.json").string()));
}

TEST_F(SauvegardesAuto, UnDossierAuNomDuFichierNEstPasSupprime) {
  fs::create_directories(dossier_ / "piege.json");
  const auto r = appeler("sauvegarde_auto_supprimer", {{"nomFichier", "piege.json"}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(fs::is_directory(dossier_ / "piege.json"));
}

}  // namespace
}  // namespace riviro::fichiers
