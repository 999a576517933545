#include "plateforme/casse.hpp"

#include <cwctype>
#include <locale.h>

namespace riviro::plateforme {

namespace {

/// The UTF-8 character-type locale, created once; null when the system has none.
locale_t localeUtf8() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

char32_t minusculeUnicode(char32_t caractere) {
  const locale_t locale = localeUtf8();
  if (locale == static_cast<locale_t>(0))
    return caractere;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(caractere), locale));
}

}  // namespace riviro::plateforme
