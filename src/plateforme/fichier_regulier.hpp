// Regular files of one folder, listed, read and removed without following a link: the only
// place where the host asks the system whether a name is a plain file of that folder. On Linux
// the folder and the file are opened with O_NOFOLLOW and checked with fstat; a Windows
// implementation of the same functions refuses reparse points (links, junctions) instead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace riviro::plateforme {

struct EtatFichier {
  std::uint64_t taille = 0;
  /// Last change, in milliseconds since 1970.
  std::int64_t modifieMs = 0;
};

struct EntreeDossier {
  std::string nom;
  EtatFichier etat;
};

/// The entries of `dossier` that are regular files themselves: a link (even to a file), a
/// folder or a device is left out. An absent folder lists nothing; a folder that is itself a
/// link, or cannot be read, gives an error.
[[nodiscard]] std::vector<EntreeDossier> fichiersReguliers(const std::filesystem::path& dossier,
                                                           std::error_code& erreur);

/// A regular file of a folder, opened for reading.
class FichierRegulier {
 public:
  /// Opens `nom` (a plain name, no separator) in `dossier`; nothing, with the error, when either
  /// is a link or the name is not a regular file.
  [[nodiscard]] static std::optional<FichierRegulier>
  ouvrir(const std::filesystem::path& dossier, std::string_view nom, std::error_code& erreur);

  FichierRegulier(FichierRegulier&& autre) noexcept;
  FichierRegulier& operator=(FichierRegulier&&) = delete;
  FichierRegulier(const FichierRegulier&) = delete;
  FichierRegulier& operator=(const FichierRegulier&) = delete;
  ~FichierRegulier();

  [[nodiscard]] const EtatFichier& etat() const { return etat_; }

  /// Up to `n` bytes from `position` (fewer at the end of the file).
  [[nodiscard]] std::error_code lire(std::uint64_t position, std::size_t n,
                                     std::string& octets) const;

 private:
  FichierRegulier(int descripteur, EtatFichier etat) : descripteur_(descripteur), etat_(etat) {}
  int descripteur_;
  EtatFichier etat_;
};

/// Removes `nom` from `dossier` when it is a regular file there (never a link's target, never
/// a folder). False, with the error, otherwise.
bool supprimerFichierRegulier(const std::filesystem::path& dossier, std::string_view nom,
                              std::error_code& erreur);

}  // namespace riviro::plateforme
