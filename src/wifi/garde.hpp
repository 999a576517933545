// Refusals made before any route, so that web pages elsewhere cannot use the server: a
// request for a host name the server does not answer to (DNS rebinding), and a POST to the API
// whose body is not declared JSON (a cross-site form or "simple" request; a page that sets the
// JSON type needs a preflight, which the server never grants).
#pragma once

#include "wifi/http.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace riviro::wifi {

/// True for a well-formed "host" value: a host name (letters, digits, "-", "_", ".") or an
/// IPv4 or bracketed IPv6 literal, then optionally ":" and a port from 0 to 65535.
[[nodiscard]] bool hoteBienForme(std::string_view hote);

/// True for a well-formed "host" value whose name is an IPv4 or bracketed IPv6 literal,
/// "localhost", a name ending in ".local", or one of the machine's own names.
[[nodiscard]] bool hoteAccepte(std::string_view hote, std::span<const std::string> nomsMachine);

/// True when the media type of a "content-type" value is "application/json", whatever its
/// parameters ("; charset=utf-8").
[[nodiscard]] bool typeJson(std::string_view typeContenu);

/// 400 unless the request carries exactly one well-formed "host" header, 421 for a host the
/// server does not answer to, 415 for a POST to an API route without the JSON type; nothing
/// when the request may go on to the routes.
[[nodiscard]] std::optional<http::Reponse> refusPrealable(const http::Requete& requete,
                                                          std::span<const std::string> nomsMachine);

/// The machine's own host name (lower case), empty when the system does not give one.
[[nodiscard]] std::string nomMachine();

}  // namespace riviro::wifi
