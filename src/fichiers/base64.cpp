#include "fichiers/base64.hpp"

#include <array>
#include <cstdint>

namespace riviro::fichiers {

namespace {

constexpr int IGNORE = -1;
constexpr int INVALIDE = -2;

/// The 6-bit value of `c`, IGNORE for skipped white space, INVALIDE otherwise.
constexpr int valeurSextet(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  switch (c) {
  case '+':
    return 62;
  case '/':
    return 63;
  case ' ':
  case '\t':
  case '\n':
  case '\f':
  case '\r':
    return IGNORE;
  default:
    return INVALIDE;
  }
}

/// The 6-bit value of every byte, as valeurSextet gives it.
constexpr std::array<std::int8_t, 256> construireSextets() {
  std::array<std::int8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(valeurSextet(static_cast<char>(c)));
  }
  return t;
}

constexpr std::array<std::int8_t, 256> SEXTETS = construireSextets();

}  // namespace

std::optional<std::string> decoderBase64(std::string_view texte) {
  std::string octets(texte.size() / 4 * 3 + 3, '\0');
  char* sortie = octets.data();
  const auto* c = reinterpret_cast<const unsigned char*>(texte.data());
  const std::size_t n = texte.size();
  std::size_t i = 0;
  // Groups of four alphabet characters (all of a backup's base64) three bytes at a time; the
  // first group holding anything else goes on byte by byte below, from the same state.
  for (; i + 4 <= n; i += 4) {
    const int a = SEXTETS[c[i]];
    const int b = SEXTETS[c[i + 1]];
    const int d = SEXTETS[c[i + 2]];
    const int e = SEXTETS[c[i + 3]];
    if ((a | b | d | e) < 0) {
      break;
    }
    const auto v = static_cast<std::uint32_t>((a << 18) | (b << 12) | (d << 6) | e);
    *sortie++ = static_cast<char>(v >> 16);
    *sortie++ = static_cast<char>((v >> 8) & 0xFF);
    *sortie++ = static_cast<char>(v & 0xFF);
  }
  std::uint32_t accumulateur = 0;
  int bits = 0;
  for (; i < n; ++i) {
    if (c[i] == '=') {
      break;
    }
    const int valeur = SEXTETS[c[i]];
    if (valeur == IGNORE) {
      continue;
    }
    if (valeur == INVALIDE) {
      return std::nullopt;
    }
    accumulateur = (accumulateur << 6) | static_cast<std::uint32_t>(valeur);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *sortie++ = static_cast<char>((accumulateur >> bits) & 0xFF);
    }
  }
  octets.resize(static_cast<std::size_t>(sortie - octets.data()));
  return octets;
}

}  // namespace riviro::fichiers
