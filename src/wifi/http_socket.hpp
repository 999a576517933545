// The connection stream over a POSIX socket, for the framing routine of http.hpp.
#pragma once

#include "wifi/http.hpp"

namespace riviro::http {

/// Owns an accepted socket: puts it in blocking mode with read and write time-outs of
/// DELAI_ES_MS, and closes it when destroyed.
class FluxSocket : public Flux {
public:
  explicit FluxSocket(int descripteur);
  ~FluxSocket() override;
  FluxSocket(const FluxSocket &) = delete;
  FluxSocket &operator=(const FluxSocket &) = delete;

  std::ptrdiff_t lire(std::span<char> tampon) override;
  bool ecrire(std::string_view octets) override;

private:
  int descripteur_;
};

} // namespace riviro::http
