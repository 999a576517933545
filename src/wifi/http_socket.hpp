// Connection streams over a socket (plateforme/sockets.hpp): a blocking one for the framing routine
// of http.hpp (the test host), and a non-blocking one for the collaboration server's event loop.
#pragma once

#include "wifi/connexion.hpp"
#include "wifi/http.hpp"

#include <chrono>
#include <cstdint>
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
///
/// Writes are rationed per turn of the event loop: once `budget` bytes are written since
/// nouveauTour(), ecrire() answers ATTENTE and aReprendre() turns true, and the loop resumes the
/// stream on its next turn. One fast reader of a large answer cannot hold the loop thread, and
/// the others' requests, for the whole answer.
class FluxSocketNonBloquant : public FluxNonBloquant {
 public:
  explicit FluxSocketNonBloquant(int descripteur) : descripteur_(descripteur) {}
  ~FluxSocketNonBloquant() override;
  FluxSocketNonBloquant(const FluxSocketNonBloquant&) = delete;
  FluxSocketNonBloquant& operator=(const FluxSocketNonBloquant&) = delete;

  std::ptrdiff_t lire(std::span<char> tampon) override;
  std::ptrdiff_t ecrire(std::span<const std::string_view> parties) override;
  [[nodiscard]] int descripteur() const { return descripteur_; }

  void nouveauTour(std::size_t budget) {
    budget_ = budget;
    aReprendre_ = false;
  }
  /// True when the last write stopped at the turn's budget rather than on a full socket.
  [[nodiscard]] bool aReprendre() const { return aReprendre_; }

 private:
  int descripteur_;
  std::size_t budget_ = SIZE_MAX;
  bool aReprendre_ = false;
};

}  // namespace riviro::http
