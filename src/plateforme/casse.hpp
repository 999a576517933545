// Lower case of one Unicode character, as the system's tables give it.
#pragma once

namespace riviro::plateforme {

/// The simple lower-case mapping of `caractere` (itself when it has none).
[[nodiscard]] char32_t minusculeUnicode(char32_t caractere);

}  // namespace riviro::plateforme
