// The folder of the collaboration server's state file.
#pragma once

#include "plateforme/chemins.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace riviro::plateforme {

/// File-name cleaning: every character other than an ASCII letter or digit, a space, "_", "-"
/// or "." becomes one "_" (one per character, not per byte); white space trimmed; leading and
/// trailing "." removed; `defaut` when the result is empty or still holds "..".
[[nodiscard]] std::string nettoyerNomFichier(std::string_view nom, std::string_view defaut);

/// {user data folder}/RIVIRO/{identifiantPaquet cleaned, default "com.riviro.app"}; empty when
/// neither $XDG_DATA_HOME nor $HOME gives a folder.
[[nodiscard]] std::optional<std::filesystem::path>
dossierEtatWifi(std::string_view identifiantPaquet,
                const LectureEnvironnement& env = environnementProcessus());

} // namespace riviro::plateforme
