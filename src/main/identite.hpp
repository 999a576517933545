// The host's identity and window description, fixed at build time.
#pragma once

#include <string_view>

namespace riviro::identite {

inline constexpr std::string_view NOM_PRODUIT = "RIVIRO Zurovaro Zeriro Pro";
inline constexpr std::string_view TITRE_FENETRE = "RIVIRO Sécurité Privée Pro";
/// package.json's version, set by CMake.
inline constexpr std::string_view VERSION = RIVIRO_VERSION;
inline constexpr std::string_view IDENTIFIANT = "com.riviro.zurovaro-privee";
inline constexpr std::string_view NOM_MODULE = "riviro_zurovaro_zeriro";
inline constexpr std::string_view DESCRIPTION =
    "RIVIRO Sécurité Privée Pro — Application hors ligne Windows";

inline constexpr std::string_view ETIQUETTE_FENETRE = "main";
inline constexpr std::string_view PREMIER_DOCUMENT = "index.html";
inline constexpr int LARGEUR_INITIALE = 1200;
inline constexpr int HAUTEUR_INITIALE = 800;
inline constexpr int LARGEUR_MIN = 360;
inline constexpr int HAUTEUR_MIN = 560;

/// The maker's web host names (build-time values from editeur.json, set by CMake).
inline constexpr std::string_view DOMAINE_EDITEUR = RIVIRO_DOMAINE_EDITEUR;
inline constexpr std::string_view SOUS_DOMAINE_EDITEUR = RIVIRO_SOUS_DOMAINE_EDITEUR;
inline constexpr std::string_view HOTE_WHATSAPP = RIVIRO_HOTE_WHATSAPP;

}  // namespace riviro::identite
