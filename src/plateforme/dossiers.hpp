// The user's Documents folder and the temporary folder.
#pragma once

#include "plateforme/chemins.hpp"

#include <filesystem>
#include <optional>

namespace riviro::plateforme {

/// The Documents folder of the user: XDG_DOCUMENTS_DIR of user-dirs.dirs ($XDG_CONFIG_HOME, else
/// $HOME/.config) when it names a folder other than the home folder itself, else
/// $HOME/Documents. Empty when HOME is not an absolute path.
[[nodiscard]] std::optional<std::filesystem::path>
dossierDocuments(const LectureEnvironnement& env = environnementProcessus());

/// $TMPDIR when it is an absolute path, else "/tmp".
[[nodiscard]] std::filesystem::path
dossierTemporaire(const LectureEnvironnement& env = environnementProcessus());

}  // namespace riviro::plateforme
