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

// After the replacement only ASCII is left, and the space is its only white space.
std::string_view rogner(std::string_view texte, char c) {
  while (!texte.empty() && texte.front() == c) {
    texte.remove_prefix(1);
  }
  while (!texte.empty() && texte.back() == c) {
    texte.remove_suffix(1);
  }
  return texte;
}

}  // namespace

std::string nettoyerNom(std::string_view nom, std::string_view defaut) {
  const std::string propre = remplacerInterdits(nom);
  const std::string_view resultat = rogner(rogner(propre, ' '), '.');
  if (resultat.empty() || resultat.find("..") != std::string_view::npos) {
    return std::string(defaut);
  }
  return std::string(resultat);
}

}  // namespace riviro::fichiers
