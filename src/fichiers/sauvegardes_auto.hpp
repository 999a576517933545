// The folder of automatic backups, "Sauvegardes automatiques" inside the application's folder
// of Documents: writing, listing, reading and deleting files there, and nowhere else.
#pragma once

#include "main/commandes.hpp"
#include "plateforme/chemins.hpp"

#include <filesystem>
#include <string_view>

namespace riviro::fichiers {

inline constexpr std::string_view DOSSIER_SAUVEGARDES_AUTO = "Sauvegardes automatiques";

/// True for a plain file name of that folder: 1 to 200 bytes of ASCII letters, digits, "-",
/// "_" and ".", not starting with "." and holding no "..". Anything else (separators, parent
/// references, hidden or temporary files) is refused before any path is built.
[[nodiscard]] bool nomSauvegardeAutoValide(std::string_view nom);

/// The folder: {Documents}/{application folder, cleaned}/Sauvegardes automatiques.
[[nodiscard]] std::filesystem::path
dossierSauvegardesAuto(const plateforme::LectureEnvironnement& env, std::string_view dossierApp);

/// Registers "sauvegarde_auto_ecrire" (the envelope written from its parts, see
/// enveloppe_sauvegarde.hpp, once the encrypted bytes match the page's "sha256Donnees"; the file
/// is read back after it was flushed and must be the text written; answers its "chemin" and
/// "taille"), "sauvegardes_auto_lister", "sauvegarde_auto_lire" and "sauvegarde_auto_supprimer".
void enregistrerCommandesSauvegardesAuto(TableCommandes& table,
                                         plateforme::LectureEnvironnement env);

}  // namespace riviro::fichiers
