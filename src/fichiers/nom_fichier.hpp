// Cleaning of the folder and file names the interface hands to enregistrer_fichier_local.
#pragma once

#include <string>
#include <string_view>

namespace riviro::fichiers {

inline constexpr std::string_view DOSSIER_APP_DEFAUT = "RIVIRO";
inline constexpr std::string_view NOM_FICHIER_DEFAUT = "document-riviro.pdf";

/// One safe path component: every character other than an ASCII letter or digit, a space, "_",
/// "-" or "." becomes one "_" (one per character, and one per byte that is not valid UTF-8);
/// spaces trimmed; leading and trailing "." removed; `defaut` when nothing is left or ".."
/// remains anywhere.
[[nodiscard]] std::string nettoyerNom(std::string_view nom, std::string_view defaut);

}  // namespace riviro::fichiers
