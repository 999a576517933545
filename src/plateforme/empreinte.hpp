// SHA-256 from the system's cryptographic library (OpenSSL on Linux, CNG on Windows).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace riviro::plateforme {

[[nodiscard]] std::array<std::uint8_t, 32> sha256(std::string_view octets);

}  // namespace riviro::plateforme
