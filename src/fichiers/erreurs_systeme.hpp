// The cause of a failed file or socket operation in French, for the messages the user reads.
#pragma once

#include <string>
#include <system_error>

namespace riviro::fichiers {

/// The usual system errors of saving a file (full disk, permission refused, read-only disk,
/// name too long...) or of opening a port (already taken) in French; any other error keeps the
/// system's own text.
[[nodiscard]] std::string texteErreurSysteme(const std::error_code& erreur);

}  // namespace riviro::fichiers
