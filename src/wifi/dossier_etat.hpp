// The folder of the collaboration server's state file.
#pragma once

#include "plateforme/chemins.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace riviro::wifi {

/// {user data folder}/RIVIRO/{identifiantPaquet cleaned as a file name, default
/// "com.riviro.app"}; empty when neither $XDG_DATA_HOME nor $HOME gives a folder.
[[nodiscard]] std::optional<std::filesystem::path>
dossierEtatWifi(std::string_view identifiantPaquet,
                const plateforme::LectureEnvironnement& env = plateforme::environnementProcessus());

}  // namespace riviro::wifi
