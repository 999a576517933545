// The application's window: start-up of the whole host and the window's event loop.
//
// This header carries no GTK or WebKit type; the window itself lives in shell_fenetre.hpp.
#pragma once

#include "documents/documents.hpp"
#include "main/commandes.hpp"
#include "main/contexte.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace riviro {

class ShellFenetre;

/// The text written to the standard error stream, followed by " : " and the reason, when the
/// window cannot be opened.
inline constexpr std::string_view MESSAGE_ECHEC_DEMARRAGE =
    "Erreur au démarrage de l'application RIVIRO";

struct OptionsShell {
  /// Called once the window and its web view exist, before the first document is requested.
  /// The executable passes nothing; the window test and the start-up benchmark observe the
  /// real window through it.
  std::function<void(ShellFenetre&)> apresCreation;
};

/// Opens the window on the context's first document and runs its event loop until the window
/// closes. Returns the reason when the window cannot be opened (no display, no profile folder).
[[nodiscard]] std::optional<std::string> executerShell(const ContexteApplication& contexte,
                                                       const TableCommandes& commandes,
                                                       const OptionsShell& options = {});

/// The whole start-up: the context, the shared collaboration state, the command table, then
/// the window. Returns the process exit status; a window that cannot be opened is reported on
/// the standard error stream and gives 1.
[[nodiscard]] int demarrerApplication(std::span<const EntreeDocument> documents,
                                      const OptionsShell& options = {});

}  // namespace riviro
