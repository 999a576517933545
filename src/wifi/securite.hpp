// Session tokens, their stored fingerprints and constant-time comparison.
#pragma once

#include <string>
#include <string_view>

namespace riviro::wifi {

/// True when both texts are equal: lengths first, then an exclusive-or accumulated over every
/// byte, so the time taken does not depend on where they differ.
[[nodiscard]] bool egaliteConstante(std::string_view a, std::string_view b);

/// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string sha256Hexa(std::string_view octets);

/// A new session token: 32 bytes from the system's random source as 64 lower-case hex digits.
[[nodiscard]] std::string nouveauJetonSession();

/// True for 64 lower-case hexadecimal digits.
[[nodiscard]] bool estHexa64(std::string_view texte);

}  // namespace riviro::wifi
