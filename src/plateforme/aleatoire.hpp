// Bytes from the operating system's random source.
#pragma once

#include <cstdint>
#include <span>

namespace riviro::plateforme {

/// Fills `octets` from the system generator (getrandom(2); BCryptGenRandom on Windows),
/// retrying on interruption. Aborts the process when the system cannot provide random bytes:
/// nothing secret may be built from a weaker source.
void remplirAleatoire(std::span<std::uint8_t> octets);

}  // namespace riviro::plateforme
