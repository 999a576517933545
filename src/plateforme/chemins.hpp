// The user's folders: on Linux the XDG base-directory variables with their HOME fallbacks, on
// Windows LOCALAPPDATA.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace riviro::plateforme {

/// Reads one environment variable; empty when it is unset.
using LectureEnvironnement = std::function<std::optional<std::string>(std::string_view nom)>;

/// The process environment, as UTF-8 texts.
[[nodiscard]] LectureEnvironnement environnementProcessus();

/// A path from UTF-8 text, and back. Every path of the program goes through these two: on
/// Windows a narrow std::filesystem::path text is in the system's ANSI code page, not UTF-8.
[[nodiscard]] std::filesystem::path cheminUtf8(std::string_view texte);
[[nodiscard]] std::string texteChemin(const std::filesystem::path& chemin);

/// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither gives an absolute path. On
/// Windows %LOCALAPPDATA% when it is an absolute path, else empty.
[[nodiscard]] std::optional<std::filesystem::path>
dossierDonneesUtilisateur(const LectureEnvironnement& env = environnementProcessus());

/// $XDG_CACHE_HOME, else $HOME/.cache; empty when neither gives an absolute path. On Windows
/// the same folder as the data.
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
