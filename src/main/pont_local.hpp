// The window's command bridge over loopback HTTP, for a window that is a browser started by the
// host (the Windows edition): the host serves the embedded documents on 127.0.0.1 at one fixed
// port and answers the page's command calls there.
//
// Nothing else on the computer may use it: every request must name the host exactly (no other
// host name resolving to 127.0.0.1), a command call must come from the page's own origin, carry
// the token of this start (handed to the page in the address's fragment, never in a query or a
// document) in a custom header, and declare JSON. The custom header means another site's page
// needs a preflight, which is never granted.
#pragma once

#include "documents/documents.hpp"
#include "main/commandes.hpp"
#include "wifi/http.hpp"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace riviro::pont_local {

/// The window's port. The page's origin keys every record the interface stores: it never
/// changes between runs or versions.
inline constexpr std::uint16_t PORT_FENETRE = 47851;
inline constexpr std::string_view ROUTE_INVOCATION = "/__riviro/invoke";
/// Largest command call: a whole encrypted backup travels in one call, as in the Linux window,
/// whose bridge sets no limit of its own.
inline constexpr std::size_t CORPS_MAX_FENETRE = 256 * 1024 * 1024;
inline constexpr std::string_view EN_TETE_JETON = "x-riviro-jeton";
/// Where the page finds the token: "#jeton=…" in its first address.
inline constexpr std::string_view FRAGMENT_JETON = "jeton=";

/// "http://127.0.0.1:{port}/#jeton={jeton}": the address the window opens.
[[nodiscard]] std::string adresseFenetre(std::uint16_t port, std::string_view jeton);

/// The inline script put into the entry document: it takes the token from the address's
/// fragment (then removes the fragment from the address bar and keeps the token for the tab's
/// reloads in session storage) and defines the bridge objects of the desktop window.
[[nodiscard]] std::string scriptPontFenetre();

class ServicePontLocal {
 public:
  ServicePontLocal(std::string jeton, std::uint16_t port, const TableCommandes& commandes,
                   std::span<const EntreeDocument> documents);

  /// The response to one request; never throws.
  [[nodiscard]] http::Reponse traiter(const http::Requete& requete);

 private:
  [[nodiscard]] http::Reponse servirDocument(const http::Requete& requete) const;
  [[nodiscard]] http::Reponse invoquer(const http::Requete& requete);

  std::string jeton_;
  std::string hote_;     // "127.0.0.1:{port}"
  std::string origine_;  // "http://127.0.0.1:{port}"
  const TableCommandes& commandes_;
  std::span<const EntreeDocument> documents_;
  std::string politique_;
  std::mutex verrouCommandes_;  // commands run one at a time, as on a window's main thread
};

}  // namespace riviro::pont_local
