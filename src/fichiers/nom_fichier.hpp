// Cleaning of the folder and file names the interface hands to enregistrer_fichier_local.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace riviro::fichiers {

inline constexpr std::string_view DOSSIER_APP_DEFAUT = "RIVIRO";
inline constexpr std::string_view NOM_FICHIER_DEFAUT = "document-riviro.pdf";

/// Longest name kept, so that a name fits in a Windows path under Documents.
inline constexpr std::size_t LONGUEUR_NOM_NETTOYE_MAX = 150;

/// One safe path component on Linux and Windows: every character other than an ASCII letter or
/// digit, a space, "_", "-" or "." becomes one "_" (one per character, and one per byte that is
/// not valid UTF-8); spaces and "." removed from both ends; cut to LONGUEUR_NOM_NETTOYE_MAX
/// characters (a short extension kept); `defaut` when nothing is left or ".." remains anywhere; a
/// Windows device name ("CON", "nul.txt", "COM1.pdf", "LPT9") gets a leading "_".
[[nodiscard]] std::string nettoyerNom(std::string_view nom, std::string_view defaut);

}  // namespace riviro::fichiers
