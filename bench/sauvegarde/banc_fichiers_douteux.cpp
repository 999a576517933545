// "Vérifier" and rotation over a folder of automatic backups holding a large junk file, timed:
// listing the folder (each file judged from its opening and closing bytes) and reading the junk
// file, which is refused unread, beside reading the same file whole as the former command did.
// Prints the figures; asserts nothing.
//   riviro_banc_fichiers_douteux [junk bytes, default 300 MB]
#include "fichiers/commandes_fichiers.hpp"
#include "fichiers/sauvegardes_auto.hpp"

#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

double millisecondesDepuis(std::chrono::steady_clock::time_point debut) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut)
      .count();
}

struct OuvreurNul final : riviro::plateforme::Ouvreur {
  std::optional<std::string> ouvrir(const std::string&) override { return std::nullopt; }
};

}  // namespace

int main(int argc, char** argv) {
  const std::size_t taille = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 300u << 20;
  std::string modele = (fs::temp_directory_path() / "riviro-banc-douteux-XXXXXX").string();
  const fs::path maison = ::mkdtemp(modele.data());
  const std::string chemin = maison.string();
  riviro::TableCommandes table;
  riviro::fichiers::enregistrerCommandesFichiers(
      table, std::make_shared<OuvreurNul>(),
      [chemin](std::string_view nom) -> std::optional<std::string> {
        if (nom == "HOME") {
          return chemin;
        }
        return std::nullopt;
      });
  const fs::path dossier = maison / "Documents" / "RIVIRO Pro" / "Sauvegardes automatiques";
  fs::create_directories(dossier);
  const std::string nom = "sauvegarde-auto-2026-12-16_10-00-00.riviro.json";
  {
    // Random bytes written for real (in 1 MB pieces), so that reading them costs what it costs.
    std::ofstream f(dossier / nom, std::ios::binary);
    std::string morceau(1 << 20, '\0');
    for (std::size_t ecrits = 0; ecrits < taille; ecrits += morceau.size()) {
      RAND_bytes(reinterpret_cast<unsigned char*>(morceau.data()),
                 static_cast<int>(morceau.size()));
      f.write(morceau.data(),
              static_cast<std::streamsize>(std::min(morceau.size(), taille - ecrits)));
    }
  }
  const json::object args{{"dossierApp", "RIVIRO Pro"}, {"nomFichier", nom}};

  auto debut = std::chrono::steady_clock::now();
  const auto liste =
      table.appeler("sauvegardes_auto_lister", json::object{{"dossierApp", "RIVIRO Pro"}});
  const double lister = millisecondesDepuis(debut);

  debut = std::chrono::steady_clock::now();
  const auto lu = table.appeler("sauvegarde_auto_lire", args);
  const double lire = millisecondesDepuis(debut);

  debut = std::chrono::steady_clock::now();
  std::ifstream entier(dossier / nom, std::ios::binary);
  const std::string tout((std::istreambuf_iterator<char>(entier)),
                         std::istreambuf_iterator<char>());
  const double lectureEntiere = millisecondesDepuis(debut);

  std::printf("fichier douteux : %zu octets\n", taille);
  std::printf("lister le dossier : %.2f ms (%s)\n", lister,
              liste.ok ? json::serialize(liste.valeur).c_str() : liste.erreur.c_str());
  std::printf("lire le fichier : %.2f ms, %s\n", lire, lu.ok ? "lu" : lu.erreur.c_str());
  std::printf("lecture entière du même fichier (l'ancienne commande) : %.0f ms, %zu octets\n",
              lectureEntiere, tout.size());
  fs::remove_all(maison);
  return 0;
}
