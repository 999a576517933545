// Loopback sockets for the tests of the collaboration server: connect, send, read everything.
// They go through the program's socket layer, so the same tests run on Linux and on Windows.
#pragma once

#include "plateforme/sockets.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace riviro::wifi::essais {

inline void fermer(int s) { plateforme::fermerSocket(s); }

/// Sends every byte (no signal when the peer has gone).
inline void envoyer(int s, std::string_view octets) {
  while (!octets.empty()) {
    const std::ptrdiff_t n = plateforme::envoyer(s, std::span<const std::string_view>(&octets, 1));
    if (n <= 0)
      return;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
}

/// Ends the sending side: the server reads the end of the stream.
inline void fermerEcriture(int s) { plateforme::fermerEnvoi(s); }

/// A listening socket on 127.0.0.1:port, or -1 when the port is taken.
inline int occuper(std::uint16_t port) {
  const int s = plateforme::socketTcp();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 4) != 0) {
    fermer(s);
    return -1;
  }
  return s;
}

/// The port a socket is bound to.
inline std::uint16_t portDe(int s) {
  sockaddr_in a{};
  socklen_t taille = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &taille);
  return ntohs(a.sin_port);
}

/// A socket connected to 127.0.0.1:port (reads time out after 5 s), or -1.
inline int connecter(std::uint16_t port, int tampon = 0) {
  const int s = plateforme::socketTcp();
  plateforme::delaisEntreesSorties(s, std::chrono::seconds(5));
  if (tampon > 0)
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&tampon), sizeof tampon);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    fermer(s);
    return -1;
  }
  return s;
}

inline std::string lireTout(int s) {
  std::string recu;
  char tampon[16384];
  for (std::ptrdiff_t n; (n = plateforme::recevoir(s, tampon)) > 0;)
    recu.append(tampon, static_cast<std::size_t>(n));
  return recu;
}

/// Sends a raw request and returns everything the server answered before closing.
inline std::string echanger(std::uint16_t port, std::string_view brut) {
  const int s = connecter(port);
  if (s < 0)
    return "(connexion refusée)";
  envoyer(s, brut);
  std::string reponse = lireTout(s);
  fermer(s);
  return reponse;
}

/// A POST of a JSON body as the team's phones send it.
inline std::string postJson(std::string_view chemin, std::string_view corps,
                            std::string_view jeton = {}) {
  std::string brut = "POST " + std::string(chemin) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!jeton.empty())
    brut += "Authorization: Bearer " + std::string(jeton) + "\r\n";
  brut += "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n";
  brut += corps;
  return brut;
}

/// The body of a raw answer.
inline std::string corpsDe(const std::string& reponse) {
  const auto fin = reponse.find("\r\n\r\n");
  return fin == std::string::npos ? std::string() : reponse.substr(fin + 4);
}

}  // namespace riviro::wifi::essais
