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

std::optional<std::string> executerShell(const ContexteApplication& contexte,
                                         const TableCommandes& commandes,
                                         const OptionsShell& options) {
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

  ShellFenetre shell(contexte, commandes, *profil);
  if (options.apresCreation) {
    options.apresCreation(shell);
  }
  shell.ouvrir();
  shell.executer();
  return std::nullopt;
}

int demarrerApplication(std::span<const EntreeDocument> documents, const OptionsShell& options) {
  const ContexteApplication contexte = construireContexte(documents);

  EtatsPartages etats;
  etats.gerer(std::make_shared<WifiRuntime>());

  TableCommandes commandes;
  enregistrerCommandesApplication(commandes, etats.obtenir<WifiRuntime>());

  auto raison = executerShell(contexte, commandes, options);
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
