#include "plateforme/chemins.hpp"

namespace riviro::plateforme {

std::filesystem::path cheminUtf8(std::string_view texte) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(texte.data()), texte.size()));
}

std::string texteChemin(const std::filesystem::path& chemin) {
  const std::u8string texte = chemin.u8string();
  return {reinterpret_cast<const char*>(texte.data()), texte.size()};
}

}  // namespace riviro::plateforme
