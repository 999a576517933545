// Start-up of the host: context, shared state, commands, then the window until it closes.
#include "main/commandes_application.hpp"
#include "main/etats_partages.hpp"
#include "main/identite.hpp"
#include "main/shell.hpp"
#include "main/shell_fenetre.hpp"
#include "wifi/wifi_runtime.hpp"

#include <iostream>
#include <memory>
#include <string>

namespace riviro {

namespace {

std::optional<std::string> ouvrirFenetre(const ContexteApplication& contexte,
                                         const TableCommandes& commandes,
                                         const OptionsShell& options,
                                         std::shared_ptr<const OrientationImpression> impression) {
  const std::string identifiant(identite::IDENTIFIANT);
  const auto profil = plateforme::dossiersProfil(identifiant);
  if (!profil) {
    return "dossier du profil introuvable (ni HOME ni XDG_DATA_HOME/XDG_CACHE_HOME)";
  }
  // Nothing of WebKit may exist before GTK has a display.
  if (!gtk_init_check()) {
    return "affichage indisponible (GTK ne peut pas s'initialiser)";
  }
  // The identifier is also the window's class (Wayland app id, X11 WM_CLASS), the menu entry's
  // name and its icon's name: the desktop matches the window to the installed entry by it.
  g_set_prgname(identifiant.c_str());
  g_set_application_name(contexte.fenetre.titre.c_str());
  gtk_window_set_default_icon_name(identifiant.c_str());

  ShellFenetre shell(contexte, commandes, *profil, std::move(impression));
  if (options.apresCreation) {
    options.apresCreation(shell);
  }
  shell.ouvrir();
  shell.executer();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> executerShell(const ContexteApplication& contexte,
                                         const TableCommandes& commandes,
                                         const OptionsShell& options) {
  return ouvrirFenetre(contexte, commandes, options, nullptr);
}

int demarrerApplication(std::span<const EntreeDocument> documents, const OptionsShell& options) {
  const ContexteApplication contexte = construireContexte(documents);

  EtatsPartages etats;
  etats.gerer(std::make_shared<WifiRuntime>());

  TableCommandes commandes;
  enregistrerCommandesApplication(commandes, etats.obtenir<WifiRuntime>());
  auto impression = std::make_shared<OrientationImpression>();
  enregistrerCommandeImpression(commandes, impression);

  auto raison = ouvrirFenetre(contexte, commandes, options, impression);
  // The window is gone: the collaboration server stops now, whatever its clients are doing
  // (answers in progress get a fraction of a second, then every connection is closed).
  etats.obtenir<WifiRuntime>()->arreter();
  if (raison) {
    std::cerr << MESSAGE_ECHEC_DEMARRAGE << " : " << *raison << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace riviro
