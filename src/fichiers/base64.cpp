#include "fichiers/base64.hpp"

#include <cstdint>

namespace riviro::fichiers {

namespace {

constexpr int IGNORE = -1;
constexpr int INVALIDE = -2;

/// The 6-bit value of `c`, IGNORE for skipped white space, INVALIDE otherwise.
int valeurSextet(char c) {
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

}  // namespace

std::optional<std::string> decoderBase64(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size() / 4 * 3 + 3);
  std::uint32_t accumulateur = 0;
  int bits = 0;
  for (const char c : texte) {
    if (c == '=') {
      break;
    }
    const int valeur = valeurSextet(c);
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
      octets.push_back(static_cast<char>((accumulateur >> bits) & 0xFF));
    }
  }
  return octets;
}

}  // namespace riviro::fichiers
