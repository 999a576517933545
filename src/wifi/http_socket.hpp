// Connection streams over a socket (plateforme/sockets.hpp): a blocking one for the framing routine
// of http.hpp (the test host), and a non-blocking one for the collaboration server's event loop.
#pragma once

#include "wifi/connexion.hpp"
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

/// Owns an accepted non-blocking socket and closes it when destroyed.
class FluxSocketNonBloquant : public FluxNonBloquant {
 public:
  explicit FluxSocketNonBloquant(int descripteur) : descripteur_(descripteur) {}
  ~FluxSocketNonBloquant() override;
  FluxSocketNonBloquant(const FluxSocketNonBloquant&) = delete;
  FluxSocketNonBloquant& operator=(const FluxSocketNonBloquant&) = delete;

  std::ptrdiff_t lire(std::span<char> tampon) override;
  std::ptrdiff_t ecrire(std::span<const std::string_view> parties) override;
  [[nodiscard]] int descripteur() const { return descripteur_; }

 private:
  int descripteur_;
};

}  // namespace riviro::http
