#include "wifi/valeurs.hpp"

#include "plateforme/casse.hpp"
#include "wifi/http.hpp"

#include <array>
#include <cstdio>

namespace riviro::wifi {

namespace {

/// Decodes one code point of valid UTF-8 at `i`, advancing `i`.
char32_t decoder(std::string_view s, std::size_t& i) {
  // `char` may be signed; without the cast, bytes from 0x80 up could be negative and pass the `<
  // 0x80` test.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  if (c < 0xE0) {
    // For "é" (C3 A9): 0x03 shifted by 6 gives 0xC0, and adding 0x29 gives U+00E9.
    const char32_t cp = ((c & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu);
    i += 2;
    return cp;
  }
  if (c < 0xF0) {
    const char32_t cp = ((c & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
    i += 3;
    return cp;
  }
  const char32_t cp = ((c & 0x07u) << 18) | ((b(i + 1) & 0x3Fu) << 12) | ((b(i + 2) & 0x3Fu) << 6) |
                      (b(i + 3) & 0x3Fu);
  i += 4;
  return cp;
}

// The reverse of `decoder`: U+20AC gives E2 82 AC.
void encoder(char32_t cp, std::string& sortie) {
  if (cp < 0x80) {
    sortie.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    sortie.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    sortie.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    sortie.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    sortie.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    sortie.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    sortie.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A fixed ASCII list, independent of the locale; a non-breaking space is not blank here.
bool estBlanc(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string_view texte(const boost::json::object& objet, std::string_view cle) {
  const boost::json::value* valeur = objet.if_contains(cle);
  if (valeur == nullptr || !valeur->is_string())
    return {};
  return valeur->get_string();
}

// Only a JSON `true` counts; 1 and "true" give false.
bool estVrai(const boost::json::object& objet, std::string_view cle) {
  const boost::json::value* valeur = objet.if_contains(cle);
  return valeur != nullptr && valeur->is_bool() && valeur->get_bool();
}

// Numbers stored as floating point, such as 3.0, give nothing, even when they are whole.
std::optional<std::int64_t> entier(const boost::json::object& objet, std::string_view cle) {
  const boost::json::value* valeur = objet.if_contains(cle);
  if (valeur == nullptr)
    return std::nullopt;
  if (valeur->is_int64())
    return valeur->get_int64();
  if (valeur->is_uint64()) {
    const std::uint64_t u = valeur->get_uint64();
    // Values above the signed range are capped at INT64_MAX rather than wrapping to a negative
    // number.
    return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> entierNonSigne(const boost::json::object& objet,
                                            std::string_view cle) {
  const boost::json::value* valeur = objet.if_contains(cle);
  if (valeur == nullptr)
    return std::nullopt;
  if (valeur->is_uint64())
    return valeur->get_uint64();
  // Boost.JSON stores parsed integers that fit as signed, so ordinary positive values arrive this
  // way; negative ones give nothing.
  if (valeur->is_int64() && valeur->get_int64() >= 0)
    return static_cast<std::uint64_t>(valeur->get_int64());
  return std::nullopt;
}

std::string_view rogner(std::string_view t) {
  while (!t.empty() && estBlanc(t.front()))
    t.remove_prefix(1);
  while (!t.empty() && estBlanc(t.back()))
    t.remove_suffix(1);
  return t;
}

std::string minuscules(std::string_view brut) {
  const std::string valide = http::remplacerUtf8Invalide(brut);
  std::string sortie;
  sortie.reserve(valide.size());
  for (std::size_t i = 0; i < valide.size();) {
    const char32_t cp = decoder(valide, i);
    if (cp < 0x80) {
      sortie.push_back(cp >= 'A' && cp <= 'Z' ? static_cast<char>(cp - 'A' + 'a')
                                              : static_cast<char>(cp));
    } else {
      encoder(plateforme::minusculeUnicode(cp), sortie);
    }
  }
  return sortie;
}

// `n` counts code points, not bytes: "éa" with n = 1 gives the two bytes of "é". A letter followed
// by a combining accent counts as two.
std::string premiersCaracteres(std::string_view brut, std::size_t n) {
  const std::string valide = http::remplacerUtf8Invalide(brut);
  std::size_t i = 0;
  for (std::size_t compte = 0; compte < n && i < valide.size(); ++compte)
    decoder(valide, i);
  return valide.substr(0, i);
}

std::string horodatageIso(std::int64_t ms) {
  std::int64_t secondes = ms / 1000;
  std::int64_t reste = ms % 1000;
  // The remainder takes the sign of `ms`, so times before 1970 borrow a second: -1 gives second -1
  // and 999 ms, and, with the same step for days, 1969-12-31T23:59:59.999Z.
  if (reste < 0) {
    reste += 1000;
    secondes -= 1;
  }
  std::int64_t jours = secondes / 86400;
  std::int64_t secJour = secondes % 86400;
  if (secJour < 0) {
    secJour += 86400;
    jours -= 1;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  const std::int64_t z = jours + 719468;
  // Eras are 400 years of 146097 days; the subtraction makes the division round down for negative
  // `z`.
  const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t jdE = z - ere * 146097;
  const std::int64_t aE = (jdE - jdE / 1460 + jdE / 36524 - jdE / 146096) / 365;
  const std::int64_t jdA = jdE - (365 * aE + aE / 4 - aE / 100);
  // Months count from March, which puts the leap day at the end of the year. Day 0 gives `aE` 369,
  // `jdA` 306 and `mp` 10, hence January 1st; the year is 369 + 4 * 400 + 1 = 1970, the 1 being
  // for January and February.
  const std::int64_t mp = (5 * jdA + 2) / 153;
  const std::int64_t jour = jdA - (153 * mp + 2) / 5 + 1;
  const std::int64_t mois = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t annee = aE + ere * 400 + (mois <= 2 ? 1 : 0);
  std::array<char, 64> tampon{};
  std::snprintf(tampon.data(), tampon.size(), "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(annee), static_cast<long long>(mois),
                static_cast<long long>(jour), static_cast<long long>(secJour / 3600),
                static_cast<long long>(secJour / 60 % 60), static_cast<long long>(secJour % 60),
                static_cast<long long>(reste));
  return tampon.data();
}

std::string enHexa(std::string_view octets) {
  static constexpr char CHIFFRES[] = "0123456789abcdef";
  std::string hexa;
  hexa.reserve(octets.size() * 2);
  for (const char c : octets) {
    // Unsigned, so that the shift gives an index from 0 to 15: byte 0xAF becomes "af", and 0x0A
    // keeps its leading zero.
    const auto b = static_cast<unsigned char>(c);
    hexa.push_back(CHIFFRES[b >> 4]);
    hexa.push_back(CHIFFRES[b & 0x0F]);
  }
  return hexa;
}

}  // namespace riviro::wifi
