// The user's Documents folder and the temporary folder.
#pragma once

#include "plateforme/chemins.hpp"

#include <filesystem>
#include <optional>

namespace riviro::plateforme {

/// The Documents folder of the user: XDG_DOCUMENTS_DIR of user-dirs.dirs ($XDG_CONFIG_HOME, else
/// $HOME/.config) when it names a folder other than the home folder itself, else
/// $HOME/Documents. Empty when HOME is not an absolute path.
/// On Windows: with %USERPROFILE% set, the user's Documents known folder (which follows a
/// moved Documents folder) when USERPROFILE is the profile of the user running the program,
/// else %USERPROFILE%\Documents; empty without USERPROFILE.
[[nodiscard]] std::optional<std::filesystem::path>
dossierDocuments(const LectureEnvironnement& env = environnementProcessus());

/// $TMPDIR when it is an absolute path, else "/tmp". On Windows the folder GetTempPathW gives.
[[nodiscard]] std::filesystem::path
dossierTemporaire(const LectureEnvironnement& env = environnementProcessus());

}  // namespace riviro::plateforme
