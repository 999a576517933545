#include "wifi/http_socket.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace riviro::http {

FluxSocket::FluxSocket(int descripteur) : descripteur_(descripteur) {
  const int drapeaux = fcntl(descripteur_, F_GETFL);
  if (drapeaux >= 0)
    fcntl(descripteur_, F_SETFL, drapeaux & ~O_NONBLOCK);
  timeval delai{};
  delai.tv_sec = DELAI_ES_MS / 1000;
  delai.tv_usec = (DELAI_ES_MS % 1000) * 1000;
  setsockopt(descripteur_, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
  setsockopt(descripteur_, SOL_SOCKET, SO_SNDTIMEO, &delai, sizeof delai);
}

FluxSocket::~FluxSocket() { close(descripteur_); }

std::ptrdiff_t FluxSocket::lire(std::span<char> tampon) {
  for (;;) {
    const ssize_t lu = recv(descripteur_, tampon.data(), tampon.size(), 0);
    if (lu >= 0)
      return lu;
    if (errno != EINTR)
      return -1;
  }
}

bool FluxSocket::ecrire(std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t ecrit = send(descripteur_, octets.data(), octets.size(), MSG_NOSIGNAL);
    if (ecrit < 0 && errno == EINTR)
      continue;
    if (ecrit <= 0)
      return false;
    octets.remove_prefix(static_cast<std::size_t>(ecrit));
  }
  return true;
}

} // namespace riviro::http
