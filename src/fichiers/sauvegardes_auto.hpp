// The folder of automatic backups, "Sauvegardes automatiques" inside the application's folder
// of Documents: writing, listing, reading and deleting files there, and nowhere else.
#pragma once

#include "main/commandes.hpp"
#include "plateforme/chemins.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace riviro::fichiers {

inline constexpr std::string_view DOSSIER_SAUVEGARDES_AUTO = "Sauvegardes automatiques";

/// True for a plain file name of that folder: 1 to 200 bytes of ASCII letters, digits, "-",
/// "_" and ".", not starting with "." and holding no "..". Anything else (separators, parent
/// references, hidden or temporary files) is refused before any path is built.
[[nodiscard]] bool nomSauvegardeAutoValide(std::string_view nom);

/// Whether a file's opening bytes `debut` (its first 512 bytes, or all of a smaller file), its
/// closing bytes `fin` (its last 16) and its size `taille` are those of an envelope this program
/// writes: the fixed members in their order (any JSON spacing), an iteration count, salt and
/// vector arrays, a data array and the closing brace. Damaged, truncated and foreign files fail
/// without being read.
[[nodiscard]] bool enveloppePlausible(std::string_view debut, std::string_view fin,
                                      std::uint64_t taille);

/// Whether `nom` is a temporary file this program leaves while writing a backup in the folder
/// (".{name}.riviro.json.tmp-…"): one a killed write left behind is removed at the next backup.
[[nodiscard]] bool temporaireDeSauvegarde(std::string_view nom);

/// The folder: {Documents}/{application folder, cleaned}/Sauvegardes automatiques.
[[nodiscard]] std::filesystem::path
dossierSauvegardesAuto(const plateforme::LectureEnvironnement& env, std::string_view dossierApp);

/// Registers "sauvegarde_auto_ecrire" (the envelope written from its parts, see
/// enveloppe_sauvegarde.hpp, once the encrypted bytes match the page's "sha256Donnees"; the file
/// is read back after it was flushed and must be the text written; temporary files a killed
/// write left there are removed first; answers its "chemin" and "taille"),
/// "sauvegardes_auto_lister" (regular files only, each with "enveloppe": whether it reads as
/// one), "sauvegarde_auto_lire" (a file that cannot be an envelope is refused unread) and
/// "sauvegarde_auto_supprimer" (only a regular file that reads as an envelope). No command
/// follows a link, for the folder or for a file in it.
void enregistrerCommandesSauvegardesAuto(TableCommandes& table,
                                         plateforme::LectureEnvironnement env);

}  // namespace riviro::fichiers
