// The base64 decoder of enregistrer_fichier_local (RFC 4648 standard alphabet, lenient ending).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace riviro::fichiers {

inline constexpr std::string_view ERREUR_BASE64 = "Caractère base64 invalide";

/// Decodes `texte`: space, tab, line feed, form feed and carriage return are skipped anywhere;
/// reading stops at the first "=" (what follows is ignored); bits left over at the end are
/// dropped. Empty when a character outside the alphabet comes before the first "=".
[[nodiscard]] std::optional<std::string> decoderBase64(std::string_view texte);

}  // namespace riviro::fichiers
