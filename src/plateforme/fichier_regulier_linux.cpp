#include "plateforme/fichier_regulier.hpp"

#include <cerrno>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace riviro::plateforme {

namespace {

std::error_code derniereErreur() { return {errno, std::system_category()}; }

EtatFichier etatDe(const struct stat& s) {
  return {static_cast<std::uint64_t>(s.st_size),
          static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000 + s.st_mtim.tv_nsec / 1'000'000};
}

/// The folder opened without following a link; -1 with errno set on failure.
int ouvrirDossier(const std::filesystem::path& dossier) {
  return ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

/// Closes a descriptor when it goes out of scope.
struct Fermeture {
  int fd;
  ~Fermeture() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

}  // namespace

std::vector<EntreeDossier> fichiersReguliers(const std::filesystem::path& dossier,
                                             std::error_code& erreur) {
  erreur.clear();
  std::vector<EntreeDossier> entrees;
  const int fd = ouvrirDossier(dossier);
  if (fd < 0) {
    if (errno != ENOENT) {
      erreur = derniereErreur();
    }
    return entrees;
  }
  DIR* flux = ::fdopendir(fd);
  if (flux == nullptr) {
    erreur = derniereErreur();
    ::close(fd);
    return entrees;
  }
  while (const dirent* e = ::readdir(flux)) {
    struct stat s {};
    if (::fstatat(fd, e->d_name, &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(s.st_mode)) {
      entrees.push_back({e->d_name, etatDe(s)});
    }
  }
  ::closedir(flux);
  return entrees;
}

std::optional<FichierRegulier> FichierRegulier::ouvrir(const std::filesystem::path& dossier,
                                                       std::string_view nom,
                                                       std::error_code& erreur) {
  erreur.clear();
  const Fermeture d{ouvrirDossier(dossier)};
  if (d.fd < 0) {
    erreur = derniereErreur();
    return std::nullopt;
  }
  // O_NONBLOCK: a named pipe put there must not hang the open.
  const int fd =
      ::openat(d.fd, std::string(nom).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    erreur = derniereErreur();
    return std::nullopt;
  }
  struct stat s {};
  if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
    erreur = std::make_error_code(std::errc::not_supported);
    ::close(fd);
    return std::nullopt;
  }
  return FichierRegulier(fd, etatDe(s));
}

FichierRegulier::FichierRegulier(FichierRegulier&& autre) noexcept
    : descripteur_(autre.descripteur_), etat_(autre.etat_) {
  autre.descripteur_ = -1;
}

FichierRegulier::~FichierRegulier() {
  if (descripteur_ >= 0) {
    ::close(descripteur_);
  }
}

std::error_code FichierRegulier::lire(std::uint64_t position, std::size_t n,
                                      std::string& octets) const {
  octets.resize(n);
  std::size_t lus = 0;
  while (lus < n) {
    const ssize_t r =
        ::pread(descripteur_, octets.data() + lus, n - lus, static_cast<off_t>(position + lus));
    if (r < 0) {
      if (errno == EINTR) {
        continue;
      }
      octets.resize(lus);
      return derniereErreur();
    }
    if (r == 0) {
      break;
    }
    lus += static_cast<std::size_t>(r);
  }
  octets.resize(lus);
  return {};
}

bool supprimerFichierRegulier(const std::filesystem::path& dossier, std::string_view nom,
                              std::error_code& erreur) {
  erreur.clear();
  const Fermeture d{ouvrirDossier(dossier)};
  if (d.fd < 0) {
    erreur = derniereErreur();
    return false;
  }
  const std::string n(nom);
  struct stat s {};
  if (::fstatat(d.fd, n.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) {
    erreur = derniereErreur();
    return false;
  }
  if (!S_ISREG(s.st_mode)) {
    erreur = std::make_error_code(std::errc::not_supported);
    return false;
  }
  if (::unlinkat(d.fd, n.c_str(), 0) != 0) {
    erreur = derniereErreur();
    return false;
  }
  return true;
}

}  // namespace riviro::plateforme
