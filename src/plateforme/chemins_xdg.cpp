#include "plateforme/chemins.hpp"

#include <cstdlib>
#include <string>

namespace riviro::plateforme {

namespace {

// A relative or empty value is invalid for an XDG variable and is ignored, as for an unset one.
std::optional<std::filesystem::path> cheminAbsolu(const std::optional<std::string>& valeur) {
  if (!valeur || valeur->empty()) {
    return std::nullopt;
  }
  std::filesystem::path chemin(*valeur);
  if (!chemin.is_absolute()) {
    return std::nullopt;
  }
  return chemin;
}

std::optional<std::filesystem::path> dossierXdg(const LectureEnvironnement& env,
                                                std::string_view variable,
                                                std::string_view sousDossierHome) {
  if (auto xdg = cheminAbsolu(env(variable))) {
    return xdg;
  }
  if (auto home = cheminAbsolu(env("HOME"))) {
    return *home / sousDossierHome;
  }
  return std::nullopt;
}

}  // namespace

LectureEnvironnement environnementProcessus() {
  return [](std::string_view nom) -> std::optional<std::string> {
    const char* valeur = std::getenv(std::string(nom).c_str());
    if (valeur == nullptr) {
      return std::nullopt;
    }
    return std::string(valeur);
  };
}

std::optional<std::filesystem::path> dossierDonneesUtilisateur(const LectureEnvironnement& env) {
  return dossierXdg(env, "XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> dossierCacheUtilisateur(const LectureEnvironnement& env) {
  return dossierXdg(env, "XDG_CACHE_HOME", ".cache");
}

std::optional<DossiersProfil> dossiersProfil(std::string_view identifiant,
                                             const LectureEnvironnement& env) {
  auto donnees = dossierDonneesUtilisateur(env);
  auto cache = dossierCacheUtilisateur(env);
  if (!donnees || !cache) {
    return std::nullopt;
  }
  return DossiersProfil{*donnees / identifiant, *cache / identifiant};
}

}  // namespace riviro::plateforme
