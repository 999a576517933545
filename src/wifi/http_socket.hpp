// The connection stream over a POSIX socket, for the framing routine of http.hpp.
#pragma once

#include "wifi/http.hpp"

#include <chrono>
#include <optional>

namespace riviro::http {

/// Owns an accepted socket: puts it in blocking mode with read and write time-outs of
/// DELAI_ES_MS, and closes it when destroyed. With an `echeance`, no read waits past it: a
/// request that has not fully arrived by then reads as a time-out.
class FluxSocket : public Flux {
 public:
  explicit FluxSocket(int descripteur,
                      std::optional<std::chrono::steady_clock::time_point> echeance = {});
  ~FluxSocket() override;
  FluxSocket(const FluxSocket&) = delete;
  FluxSocket& operator=(const FluxSocket&) = delete;

  std::ptrdiff_t lire(std::span<char> tampon) override;
  bool ecrire(std::string_view octets) override;
  bool ecrireParties(std::span<const std::string_view> parties) override;

 private:
  int descripteur_;
  std::optional<std::chrono::steady_clock::time_point> echeance_;
};

}  // namespace riviro::http
