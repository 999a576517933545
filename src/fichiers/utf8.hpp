// Walking a byte string as UTF-8 (RFC 3629): well-formed sequences and stray bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace riviro::fichiers {

/// Bytes of the well-formed UTF-8 sequence starting at `texte[i]`, or 0 when the byte there
/// does not start one (a stray continuation byte, an overlong form, a surrogate, a cut-off
/// sequence, a value above U+10FFFF).
[[nodiscard]] std::size_t longueurSequenceUtf8(std::string_view texte, std::size_t i);

/// `texte` with every byte that does not belong to a well-formed sequence replaced by U+FFFD.
[[nodiscard]] std::string utf8Valide(std::string_view texte);

}  // namespace riviro::fichiers
