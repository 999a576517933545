// A table value compressed the way the build's table generator does it (Brotli on Linux,
// deflate in the Windows edition), for tables built by the tests themselves.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace riviro::essais {

/// The compression's effort, from 0 (fastest) to 11 (smallest).
inline constexpr int QUALITE_DEFAUT = 11;

[[nodiscard]] std::vector<std::uint8_t> compresserValeur(std::string_view brut,
                                                         int qualite = QUALITE_DEFAUT);

}  // namespace riviro::essais
