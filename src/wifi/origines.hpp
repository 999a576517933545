// Cross-origin answers for the devices' own pages only. A device's page lives on the server's
// address; when the server comes back on another port of its range, the page still open on
// the old port reaches it there to deliver its queued changes before it follows it. Such a
// page has the same host name as the request and a port of the range; no other origin is
// ever answered, so pages of other sites still cannot read the server.
#pragma once

#include "wifi/http.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace riviro::wifi {

/// Ports a device looks through for a server that moved: the default port and the nine after.
inline constexpr std::uint16_t PREMIER_PORT_PLAGE = 47820;
inline constexpr std::uint16_t PORTS_PLAGE = 10;

/// True when `origine` ("origin" header) is "http://{name}:{port}" with the request's host
/// name (the "host" header without its port, case ignored) and a port of the range.
[[nodiscard]] bool origineAppareil(std::string_view origine, std::string_view hote);

/// For a request from an accepted origin: the headers that let its page read the answer
/// ("Access-Control-Allow-Origin", "Vary"), and for a preflight (OPTIONS) the methods and
/// request headers the routes use. Any other request is left as it is.
void ajouterEntetesOrigine(const http::Requete& requete, http::Reponse& reponse);

}  // namespace riviro::wifi
