#include "plateforme/chemins.hpp"

#include "plateforme/texte_windows.hpp"

#include <cstdlib>

namespace riviro::plateforme {

namespace {

std::optional<std::filesystem::path> variableAbsolue(const LectureEnvironnement& env,
                                                     std::string_view nom) {
  const auto valeur = env(nom);
  if (!valeur || valeur->empty()) {
    return std::nullopt;
  }
  std::filesystem::path chemin = cheminUtf8(*valeur);
  if (!chemin.is_absolute()) {
    return std::nullopt;
  }
  return chemin;
}

}  // namespace

LectureEnvironnement environnementProcessus() {
  return [](std::string_view nom) -> std::optional<std::string> {
    const wchar_t* valeur = _wgetenv(versUtf16(nom).c_str());
    if (valeur == nullptr) {
      return std::nullopt;
    }
    return depuisUtf16(valeur);
  };
}

std::optional<std::filesystem::path> dossierDonneesUtilisateur(const LectureEnvironnement& env) {
  return variableAbsolue(env, "LOCALAPPDATA");
}

std::optional<std::filesystem::path> dossierCacheUtilisateur(const LectureEnvironnement& env) {
  return variableAbsolue(env, "LOCALAPPDATA");
}

std::optional<DossiersProfil> dossiersProfil(std::string_view identifiant,
                                             const LectureEnvironnement& env) {
  auto donnees = dossierDonneesUtilisateur(env);
  if (!donnees) {
    return std::nullopt;
  }
  const std::filesystem::path dossier = *donnees / "RIVIRO" / cheminUtf8(identifiant);
  return DossiersProfil{dossier, dossier / "cache"};
}

}  // namespace riviro::plateforme
