// One connection of the collaboration server as a state machine: it reads one request within
// its deadlines, hands it over whole, then writes the answer at a minimum rate and ends.
//
// It owns no socket, no thread and no clock: the event loop (or a test, or a fuzz target) gives
// it a non-blocking stream and the time, so that every path runs over memory as over a socket.
#pragma once

#include "wifi/http.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace riviro::http {

/// The header block must be complete this long after the connection opened.
inline constexpr std::chrono::milliseconds DELAI_EN_TETES{10'000};
/// The whole request (header block and body) must be complete this long after it opened.
inline constexpr std::chrono::milliseconds DELAI_REQUETE{30'000};
/// An answer must move forward by at least this many bytes per second, measured over each
/// FENETRE_DEBIT; a reader slower than that is cut off.
inline constexpr std::size_t DEBIT_ENVOI_MIN = 4096;
inline constexpr std::chrono::milliseconds FENETRE_DEBIT{15'000};

/// Headers of every answer the collaboration server writes (documents, API answers, refusals):
/// no page elsewhere may frame the phones' screens, sniff a type, or learn the address it came
/// from. The page's own policy (its <meta> element) still applies on top of this one. A phone's
/// page may reach the ports of the server's range (a policy cannot name "this host, another
/// port"), where a server that came back on another port answers its origin only.
inline constexpr std::string_view POLITIQUE_CONTENU =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self' http://*:47820 http://*:47821 http://*:47822 "
    "http://*:47823 http://*:47824 http://*:47825 http://*:47826 http://*:47827 http://*:47828 "
    "http://*:47829; object-src 'none'; base-uri 'self'; form-action 'self'; "
    "frame-ancestors 'none'";
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> EN_TETES_SECURITE{{
    {"Content-Security-Policy", POLITIQUE_CONTENU},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Frame-Options", "DENY"},
}};

/// Appends EN_TETES_SECURITE to the answer's headers.
void ajouterEnTetesSecurite(Reponse& reponse);

struct LimitesConnexion {
  /// Largest body read (a larger announced length is capped to it).
  std::size_t corpsMax = CORPS_MAX;
  std::chrono::milliseconds delaiEnTetes = DELAI_EN_TETES;
  std::chrono::milliseconds delaiRequete = DELAI_REQUETE;
  std::size_t debitEnvoiMin = DEBIT_ENVOI_MIN;
  std::chrono::milliseconds fenetreDebit = FENETRE_DEBIT;
};

/// A connection's stream as the event loop sees it: no call ever waits.
class FluxNonBloquant {
 public:
  /// Nothing can be read or written now: wait for the next readiness event.
  static constexpr std::ptrdiff_t ATTENTE = -1;
  /// The connection is broken.
  static constexpr std::ptrdiff_t ECHEC = -2;

  virtual ~FluxNonBloquant() = default;
  /// The number of bytes read (> 0), 0 when the peer closed its side, ATTENTE or ECHEC.
  virtual std::ptrdiff_t lire(std::span<char> tampon) = 0;
  /// The number of bytes taken from the front of the parts, in order (>= 0), ATTENTE or ECHEC.
  virtual std::ptrdiff_t ecrire(std::span<const std::string_view> parties) = 0;
};

enum class EtapeConnexion {
  Lecture,     // the request is arriving
  Traitement,  // the request is complete; the answer is awaited (repondre)
  Ecriture,    // the answer is being written
  Terminee,    // nothing more to do: close the stream
};

class Connexion {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  /// Asked once the header block is read, with the announced body length: false refuses the
  /// request with 503 (the server holds too many bodies in memory already).
  using ReservationCorps = std::function<bool(std::size_t)>;

  Connexion(FluxNonBloquant& flux, Instant ouverture, LimitesConnexion limites = {},
            ReservationCorps reserver = {});

  [[nodiscard]] EtapeConnexion etape() const { return etape_; }
  [[nodiscard]] Instant ouverture() const { return ouverture_; }
  /// True while nothing of a request has arrived yet.
  [[nodiscard]] bool inactive() const {
    return etape_ == EtapeConnexion::Lecture && recu_.empty() && !enTetesLues_;
  }

  /// Reads what the stream has. A malformed or oversized header block, or a peer that leaves
  /// before its header block is complete, ends the connection without an answer; a peer that
  /// leaves before the announced body is complete gets 400: a cut body never reaches a route.
  void lisible(Instant maintenant);
  /// Writes what the stream takes; the connection ends once the whole answer is written.
  void inscriptible(Instant maintenant);
  /// Applies the deadlines: a request not complete in time gets 408 (a connection on which
  /// nothing arrived is just closed); an answer slower than the minimum rate is cut off.
  void verifierDelais(Instant maintenant);

  /// The complete request, moved out (Traitement only).
  [[nodiscard]] Requete prendreRequete();
  /// Starts writing the answer to the request (Traitement only), with EN_TETES_SECURITE.
  void repondre(Reponse reponse, Instant maintenant);

  /// Body bytes written so far, and the size of the whole answer with its header.
  [[nodiscard]] std::size_t envoye() const { return envoye_; }
  [[nodiscard]] std::size_t aEnvoyer() const { return total_; }

 private:
  void recevoir(std::string_view octets, Instant maintenant);
  void recevoirEnTetes(std::string_view octets, Instant maintenant);
  void corpsComplet();
  void refuser(int code, std::string_view message, Instant maintenant);
  void terminer();

  FluxNonBloquant& flux_;
  Instant ouverture_;
  LimitesConnexion limites_;
  ReservationCorps reserver_;
  EtapeConnexion etape_ = EtapeConnexion::Lecture;

  std::string recu_;  // the header block while it arrives
  bool enTetesLues_ = false;
  Requete requete_;

  Reponse reponse_;
  std::string tete_;
  std::vector<std::string_view> parties_;  // what is left to write
  std::size_t premiere_ = 0;               // first part not fully written
  std::size_t envoye_ = 0;
  std::size_t total_ = 0;
  Instant debutFenetre_{};
  std::size_t envoyeDebutFenetre_ = 0;
};

}  // namespace riviro::http
