#include "plateforme/casse.hpp"

#include <windows.h>

namespace riviro::plateforme {

char32_t minusculeUnicode(char32_t caractere) {
  wchar_t unites[2];
  int n = 1;
  if (caractere >= 0x10000) {
    const char32_t reste = caractere - 0x10000;
    unites[0] = static_cast<wchar_t>(0xD800 + (reste >> 10));
    unites[1] = static_cast<wchar_t>(0xDC00 + (reste & 0x3FF));
    n = 2;
  } else {
    unites[0] = static_cast<wchar_t>(caractere);
  }
  wchar_t bas[2];
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, unites, n, bas, 2, nullptr, nullptr,
                    0) != n)
    return caractere;
  if (n == 2)
    return 0x10000 + ((static_cast<char32_t>(bas[0]) - 0xD800) << 10) +
           (static_cast<char32_t>(bas[1]) - 0xDC00);
  return bas[0];
}

}  // namespace riviro::plateforme
