// The user's folders, from the XDG base-directory variables with their HOME fallbacks.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace riviro::plateforme {

/// Reads one environment variable; empty when it is unset.
using LectureEnvironnement = std::function<std::optional<std::string>(std::string_view nom)>;

/// The process environment (getenv).
[[nodiscard]] LectureEnvironnement environnementProcessus();

/// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither gives an absolute path.
[[nodiscard]] std::optional<std::filesystem::path>
dossierDonneesUtilisateur(const LectureEnvironnement& env = environnementProcessus());

/// $XDG_CACHE_HOME, else $HOME/.cache; empty when neither gives an absolute path.
[[nodiscard]] std::optional<std::filesystem::path>
dossierCacheUtilisateur(const LectureEnvironnement& env = environnementProcessus());

/// The web view's profile: its data and cache folders, both named after the application
/// identifier. The identifier keys every stored byte: it never changes between versions.
struct DossiersProfil {
  std::filesystem::path donnees;
  std::filesystem::path cache;
};

/// Empty when the data or cache folder of the user cannot be found.
[[nodiscard]] std::optional<DossiersProfil>
dossiersProfil(std::string_view identifiant,
               const LectureEnvironnement& env = environnementProcessus());

}  // namespace riviro::plateforme
