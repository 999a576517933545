// The host's file and link commands: enregistrer_fichier_local, enregistrer_sauvegarde_locale
// (an encrypted backup's envelope written from its parts) and ouvrir_url_externe.
#pragma once

#include "main/commandes.hpp"
#include "plateforme/chemins.hpp"
#include "plateforme/ouvreur.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace riviro::fichiers {

inline constexpr std::string_view REFUS_LIEN =
    "Ouverture refusée : seule l'ouverture volontaire de WhatsApp ou des pages officielles de "
    "l'éditeur est autorisée.";

/// The folder saves go under: the Documents folder when HOME is known, else the user's data
/// folder ($XDG_DATA_HOME), else the temporary folder.
[[nodiscard]] std::filesystem::path dossierBase(const plateforme::LectureEnvironnement& env);

/// The "file://" address of an absolute path, every byte outside the unreserved set and "/"
/// percent-encoded.
[[nodiscard]] std::string uriFichier(const std::filesystem::path& chemin);

/// True when `url` begins, byte for byte, with "https://" + the WhatsApp short-link host + "/"
/// or "https://" + the maker's web sub-domain + "/".
[[nodiscard]] bool lienAutorise(std::string_view url);

/// Registers the commands (and those of the automatic backups) with the system opener and the
/// process environment.
void enregistrerCommandesFichiers(TableCommandes& table);

/// The same with an injected opener and environment.
void enregistrerCommandesFichiers(TableCommandes& table,
                                  std::shared_ptr<plateforme::Ouvreur> ouvreur,
                                  plateforme::LectureEnvironnement env);

}  // namespace riviro::fichiers

namespace riviro {
using fichiers::enregistrerCommandesFichiers;
}  // namespace riviro
