// Loopback sockets for the tests of the collaboration server: connect, send, read everything.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace riviro::wifi::essais {

/// A socket connected to 127.0.0.1:port (reads time out after 5 s), or -1.
inline int connecter(std::uint16_t port, int tampon = 0) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval delai{5, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
  if (tampon > 0)
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &tampon, sizeof tampon);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

inline std::string lireTout(int s) {
  std::string recu;
  char tampon[16384];
  for (ssize_t n; (n = recv(s, tampon, sizeof tampon, 0)) > 0;)
    recu.append(tampon, static_cast<std::size_t>(n));
  return recu;
}

/// Sends a raw request and returns everything the server answered before closing.
inline std::string echanger(std::uint16_t port, std::string_view brut) {
  const int s = connecter(port);
  if (s < 0)
    return "(connexion refusée)";
  send(s, brut.data(), brut.size(), MSG_NOSIGNAL);
  std::string reponse = lireTout(s);
  close(s);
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
