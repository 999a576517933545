// Writing a whole file so that readers see either the old content or the new one, never a part.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace riviro::fichiers {

/// Writes `octets` to a new temporary file in the folder of `cible`, flushes it to the disk,
/// then renames it over `cible` (replacing any file there). On failure the temporary file is
/// removed, `cible` is left as it was, and the system's error is returned.
/// A Prive file can be read by its owner only (on Windows the profile's folders already are).
/// With `temporaireFixe` (for a file one writer only ever writes, under its own lock) that
/// path is the temporary file, replaced if it is there; otherwise a unique hidden name is used.
enum class Acces { Partage, Prive };
[[nodiscard]] std::error_code
ecrireEnRemplacant(const std::filesystem::path& cible, std::string_view octets,
                   Acces acces = Acces::Partage,
                   const std::filesystem::path* temporaireFixe = nullptr);

}  // namespace riviro::fichiers
