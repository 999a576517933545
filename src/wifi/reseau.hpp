// The sockets of the collaboration server: the listening port and the address to announce.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace riviro::wifi {

/// The address candidates of the application: the usual home and hotspot gateways, then a
/// public resolver. A UDP "connect" toward them sends nothing; it only picks an interface.
[[nodiscard]] std::vector<std::string> candidatsAdresseProduction();

/// True for an IPv4 address (host order) worth announcing: not 0.0.0.0, not 127.0.0.0/8, not
/// 169.254.0.0/16.
[[nodiscard]] bool adresseAnnoncable(std::uint32_t adresse);

/// The local address of the first candidate ("a.b.c.d:port") that gives an announceable one;
/// "127.0.0.1" when none does.
[[nodiscard]] std::string decouvrirAdresse(const std::vector<std::string>& candidats);

struct Ecouteur {
  int descripteur = -1;
  std::uint16_t port = 0;
};

/// A non-blocking TCP listener on 0.0.0.0: port p, then p+1 … p+9 (below 65535), then any
/// free port. The listener, or the French error of the step that failed.
/// With `prefere` (a port other than 0), that port is tried before the search.
[[nodiscard]] std::variant<Ecouteur, std::string>
ouvrirEcouteur(std::uint16_t port, std::string_view adresse = "0.0.0.0", std::uint16_t prefere = 0);

/// A non-blocking TCP listener on `adresse`:`port` exactly, or the system's reason (in French
/// when it is a usual one) why that port cannot be had.
[[nodiscard]] std::variant<Ecouteur, std::string> ouvrirEcouteurFixe(std::uint16_t port,
                                                                     std::string_view adresse);

}  // namespace riviro::wifi
