#include "plateforme/donnees_locales.hpp"

namespace riviro::plateforme {

namespace {

bool estPermis(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '_' || c == '-' || c == '.';
}

bool estBlanc(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/// Bytes of the UTF-8 sequence led by `c` (1 for a stray byte, so nothing is skipped twice).
std::size_t longueurSequence(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4)
    return 4;
  if (c >= 0xE0)
    return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2)
    return 2;
  return 1;
}

} // namespace

std::string nettoyerNomFichier(std::string_view nom, std::string_view defaut) {
  std::string propre;
  for (std::size_t i = 0; i < nom.size();) {
    const auto c = static_cast<unsigned char>(nom[i]);
    if (c < 0x80) {
      propre.push_back(estPermis(c) ? static_cast<char>(c) : '_');
      ++i;
      continue;
    }
    std::size_t longueur = longueurSequence(c);
    std::size_t k = 1;
    while (k < longueur && i + k < nom.size() &&
           (static_cast<unsigned char>(nom[i + k]) & 0xC0) == 0x80)
      ++k;
    propre.push_back('_');
    i += k;
  }
  std::string_view vue = propre;
  while (!vue.empty() && estBlanc(vue.front()))
    vue.remove_prefix(1);
  while (!vue.empty() && estBlanc(vue.back()))
    vue.remove_suffix(1);
  while (!vue.empty() && vue.front() == '.')
    vue.remove_prefix(1);
  while (!vue.empty() && vue.back() == '.')
    vue.remove_suffix(1);
  if (vue.empty() || vue.find("..") != std::string_view::npos)
    return std::string(defaut);
  return std::string(vue);
}

std::optional<std::filesystem::path> dossierEtatWifi(std::string_view identifiantPaquet,
                                                     const LectureEnvironnement& env) {
  auto base = dossierDonneesUtilisateur(env);
  if (!base)
    return std::nullopt;
  return *base / "RIVIRO" / nettoyerNomFichier(identifiantPaquet, "com.riviro.app");
}

} // namespace riviro::plateforme
