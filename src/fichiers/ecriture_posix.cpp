#include "fichiers/ecriture.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace riviro::fichiers {

namespace {

constexpr int ESSAIS_NOM_TEMPORAIRE = 100;
// Keeps the temporary name within the system's name length when the final name is long.
constexpr std::size_t LONGUEUR_MAX_BASE_TEMPORAIRE = 100;

std::error_code derniereErreur() { return {errno, std::system_category()}; }

/// A name in the folder of `cible` that no other writer uses: hidden, with the process id, a
/// counter and the time, so two saves of the same name never share a temporary file.
std::filesystem::path nomTemporaire(const std::filesystem::path& cible) {
  static std::atomic<unsigned long> compteur{0};
  const auto instant = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string base = cible.filename().string().substr(0, LONGUEUR_MAX_BASE_TEMPORAIRE);
  std::string nom = "." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(compteur++) + "-" + std::to_string(instant);
  return cible.parent_path() / nom;
}

/// Opens a temporary file that did not exist before; -1 with errno set on failure.
int creerTemporaire(const std::filesystem::path& cible, std::filesystem::path& chemin,
                    mode_t mode) {
  for (int essai = 0; essai < ESSAIS_NOM_TEMPORAIRE; ++essai) {
    chemin = nomTemporaire(cible);
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

std::error_code ecrireTout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t ecrits = ::write(fd, octets.data(), octets.size());
    if (ecrits < 0) {
      if (errno == EINTR) {
        continue;
      }
      return derniereErreur();
    }
    octets.remove_prefix(static_cast<std::size_t>(ecrits));
  }
  return {};
}

/// Writes, flushes and closes; the first error wins, and the descriptor is always closed.
std::error_code remplirEtFermer(int fd, std::string_view octets) {
  std::error_code erreur = ecrireTout(fd, octets);
  if (!erreur && ::fsync(fd) != 0) {
    erreur = derniereErreur();
  }
  if (::close(fd) != 0 && !erreur) {
    erreur = derniereErreur();
  }
  return erreur;
}

/// Makes the rename itself durable; a folder that cannot be synced does not fail the save.
void synchroniserDossier(const std::filesystem::path& dossier) {
  const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::error_code ecrireEnRemplacant(const std::filesystem::path& cible, std::string_view octets,
                                   Acces acces, const std::filesystem::path* temporaireFixe) {
  const mode_t mode = acces == Acces::Prive ? 0600 : 0666;
  std::filesystem::path temporaire;
  int fd = -1;
  if (temporaireFixe != nullptr) {
    temporaire = *temporaireFixe;
    fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  } else {
    fd = creerTemporaire(cible, temporaire, mode);
  }
  if (fd < 0) {
    return derniereErreur();
  }
  std::error_code erreur = remplirEtFermer(fd, octets);
  if (!erreur && ::rename(temporaire.c_str(), cible.c_str()) != 0) {
    erreur = derniereErreur();
  }
  if (erreur) {
    ::unlink(temporaire.c_str());
    return erreur;
  }
  synchroniserDossier(cible.parent_path());
  return {};
}

}  // namespace riviro::fichiers
