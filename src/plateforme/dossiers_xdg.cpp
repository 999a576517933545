#include "plateforme/dossiers.hpp"

#include <fstream>
#include <string>
#include <string_view>

namespace riviro::plateforme {

namespace {

constexpr std::string_view CLE_DOCUMENTS = "XDG_DOCUMENTS_DIR=";
constexpr std::string_view PREFIXE_HOME = "$HOME";

std::optional<std::filesystem::path> variableAbsolue(const LectureEnvironnement& env,
                                                     std::string_view nom) {
  const auto valeur = env(nom);
  if (!valeur || valeur->empty() || valeur->front() != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(*valeur);
}

/// The folder a user-dirs.dirs value names: "$HOME/…" or an absolute path, in double quotes.
std::optional<std::filesystem::path> valeurDossier(std::string_view valeur,
                                                   const std::filesystem::path& home) {
  if (valeur.size() < 2 || valeur.front() != '"' || valeur.back() != '"') {
    return std::nullopt;
  }
  valeur = valeur.substr(1, valeur.size() - 2);
  std::filesystem::path dossier;
  if (valeur.starts_with(PREFIXE_HOME)) {
    valeur.remove_prefix(PREFIXE_HOME.size());
    if (!valeur.empty() && valeur.front() != '/') {
      return std::nullopt;  // "$HOMEX" is another variable
    }
    dossier = home.string() + std::string(valeur);
  } else if (valeur.starts_with('/')) {
    dossier = std::filesystem::path(valeur);
  } else {
    return std::nullopt;
  }
  // A folder set to the home folder itself means "disabled" for the user-dirs tools.
  if (dossier.lexically_normal() == home.lexically_normal() ||
      dossier.lexically_normal() == (home / "").lexically_normal()) {
    return std::nullopt;
  }
  return dossier;
}

std::optional<std::filesystem::path> documentsConfigures(const LectureEnvironnement& env,
                                                         const std::filesystem::path& home) {
  const auto config = variableAbsolue(env, "XDG_CONFIG_HOME").value_or(home / ".config");
  std::ifstream fichier(config / "user-dirs.dirs");
  std::string ligne;
  std::optional<std::filesystem::path> trouve;
  while (std::getline(fichier, ligne)) {
    std::string_view vue = ligne;
    while (!vue.empty() && (vue.front() == ' ' || vue.front() == '\t')) {
      vue.remove_prefix(1);
    }
    while (!vue.empty() && (vue.back() == ' ' || vue.back() == '\t' || vue.back() == '\r')) {
      vue.remove_suffix(1);
    }
    if (vue.starts_with(CLE_DOCUMENTS)) {
      trouve = valeurDossier(vue.substr(CLE_DOCUMENTS.size()), home);  // the last one wins
    }
  }
  return trouve;
}

}  // namespace

std::optional<std::filesystem::path> dossierDocuments(const LectureEnvironnement& env) {
  const auto home = variableAbsolue(env, "HOME");
  if (!home) {
    return std::nullopt;
  }
  if (auto configure = documentsConfigures(env, *home)) {
    return configure;
  }
  return *home / "Documents";
}

std::filesystem::path dossierTemporaire(const LectureEnvironnement& env) {
  return variableAbsolue(env, "TMPDIR").value_or(std::filesystem::path("/tmp"));
}

}  // namespace riviro::plateforme
