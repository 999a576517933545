#include "fichiers/nom_fichier.hpp"

#include "fichiers/utf8.hpp"

namespace riviro::fichiers {

namespace {

bool estPermis(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '_' || c == '-' || c == '.';
}

/// Every character that may not appear in a name as one "_".
std::string remplacerInterdits(std::string_view nom) {
  std::string propre;
  propre.reserve(nom.size());
  for (std::size_t i = 0; i < nom.size();) {
    const std::size_t longueur = longueurSequenceUtf8(nom, i);
    propre.push_back(longueur == 1 && estPermis(nom[i]) ? nom[i] : '_');
    i += longueur == 0 ? 1 : longueur;
  }
  return propre;
}

// After the replacement only ASCII is left, and the space is its only white space. Spaces and
// dots go from both ends until neither is left there: Windows drops a trailing dot or space
// itself, so "rapport. " and "rapport" would name the same file.
std::string_view rogner(std::string_view texte) {
  while (!texte.empty() && (texte.front() == ' ' || texte.front() == '.')) {
    texte.remove_prefix(1);
  }
  while (!texte.empty() && (texte.back() == ' ' || texte.back() == '.')) {
    texte.remove_suffix(1);
  }
  return texte;
}

char majuscule(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// True for the names Windows gives to devices ("CON", "nul", "COM1", "lpt9"...), which name
/// the device whatever extension follows ("CON.pdf", "nul.tar.gz", "AUX .txt").
bool nomDePeripherique(std::string_view nom) {
  std::string_view base = nom.substr(0, nom.find('.'));
  while (!base.empty() && base.back() == ' ') {
    base.remove_suffix(1);
  }
  std::string haut;
  for (const char c : base) {
    haut.push_back(majuscule(c));
  }
  if (haut == "CON" || haut == "PRN" || haut == "AUX" || haut == "NUL") {
    return true;
  }
  return haut.size() == 4 && (haut.starts_with("COM") || haut.starts_with("LPT")) &&
         haut[3] >= '0' && haut[3] <= '9';
}

/// At most LONGUEUR_NOM_NETTOYE_MAX characters, the extension kept when it is short.
std::string raccourcir(std::string nom) {
  if (nom.size() <= LONGUEUR_NOM_NETTOYE_MAX) {
    return nom;
  }
  constexpr std::size_t EXTENSION_MAX = 10;
  const std::size_t point = nom.rfind('.');
  std::string extension;
  if (point != std::string::npos && nom.size() - point <= EXTENSION_MAX) {
    extension = nom.substr(point);
  }
  std::string tete(rogner(nom.substr(0, LONGUEUR_NOM_NETTOYE_MAX - extension.size())));
  return tete + extension;
}

}  // namespace

std::string nettoyerNom(std::string_view nom, std::string_view defaut) {
  const std::string propre = remplacerInterdits(nom);
  std::string resultat = raccourcir(std::string(rogner(propre)));
  if (resultat.empty() || resultat.find("..") != std::string::npos) {
    return std::string(defaut);
  }
  if (nomDePeripherique(resultat)) {
    resultat = "_" + resultat;
  }
  return resultat;
}

}  // namespace riviro::fichiers
