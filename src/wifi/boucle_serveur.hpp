// The collaboration server's sockets: one event-loop thread (epoll, or WSAPoll on Windows) accepts,
// reads and writes every connection without blocking, and a small fixed pool of workers answers the
// complete requests. An idle or slow client costs a socket and a few bytes, never a thread.
#pragma once

#include "plateforme/sockets.hpp"
#include "wifi/connexion.hpp"
#include "wifi/http.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace riviro::wifi {

/// Connections open at once, in every state; when a newcomer finds them all taken, the oldest
/// connection that has not sent anything yet (else the oldest one still reading, else the
/// oldest one of all, waiting for its answer or being written to) is closed to make room.
inline constexpr std::size_t CONNEXIONS_MAX = 4096;
/// Descriptors kept free for everything else the process opens.
inline constexpr std::size_t DESCRIPTEURS_RESERVES = 256;
/// Workers answering complete requests.
inline constexpr std::size_t TRAVAILLEURS = 4;
/// Announced request bodies held in memory at once, all connections together; past it a new
/// request with a body is answered 503.
inline constexpr std::size_t CORPS_EN_COURS_MAX = 64 * 1024 * 1024;
/// How often the deadlines of every connection are checked.
inline constexpr std::chrono::milliseconds PAS_VERIFICATION{100};
/// After a stop, answers already being prepared or written get this long to finish.
inline constexpr std::chrono::milliseconds DELAI_FIN_ARRET{500};
/// Pause of the accepting side after an error other than "no connection waiting".
inline constexpr std::chrono::milliseconds PAUSE_APRES_ERREUR{60};

struct ReglagesServeur {
  http::LimitesConnexion limites;
  std::size_t connexionsMax = CONNEXIONS_MAX;
  std::size_t travailleurs = TRAVAILLEURS;
  std::size_t corpsEnCoursMax = CORPS_EN_COURS_MAX;
};

/// Raises the process's soft limit of open descriptors to its hard limit (once) and returns
/// the soft limit in force.
std::size_t releverLimiteDescripteurs();

/// A fixed set of threads running tasks in arrival order.
class PoolTravailleurs {
 public:
  explicit PoolTravailleurs(std::size_t nombre);
  /// Finishes the tasks being run, drops the waiting ones and joins the threads.
  ~PoolTravailleurs();
  PoolTravailleurs(const PoolTravailleurs&) = delete;
  PoolTravailleurs& operator=(const PoolTravailleurs&) = delete;

  void soumettre(std::function<void()> tache);

 private:
  void travailler();

  std::mutex verrou_;
  std::condition_variable signal_;
  std::deque<std::function<void()>> taches_;
  bool fin_ = false;
  std::vector<std::thread> fils_;
};

class ServeurConnexions {
 public:
  /// Answers one complete request; runs on a worker thread.
  using Traitement = std::function<http::Reponse(http::Requete&&)>;

  /// Takes the non-blocking listening socket and starts the loop and the workers.
  ServeurConnexions(int ecouteur, ReglagesServeur reglages, Traitement traiter);
  /// arreter().
  ~ServeurConnexions();
  ServeurConnexions(const ServeurConnexions&) = delete;
  ServeurConnexions& operator=(const ServeurConnexions&) = delete;

  /// Closes the listener and every connection still reading at once, lets answers in progress
  /// finish for at most DELAI_FIN_ARRET, closes the rest, then joins the loop and the workers.
  void arreter();

 private:
  struct Entree;
  using Instant = std::chrono::steady_clock::time_point;

  void boucle();
  void accepter(Instant maintenant);
  void faireDeLaPlace();
  void suivre(std::uint64_t id, Instant maintenant);
  void prendreReponses(Instant maintenant);
  /// Gives a connection this turn's write budget (once per turn).
  void preparerTour(Entree& entree);
  /// Lists a connection whose write stopped at its budget, to go on next turn.
  void noterReprise(std::uint64_t id, Entree& entree);
  void reprendreEcritures(Instant maintenant);
  void verifierDelais(Instant maintenant);
  void fermer(std::uint64_t id);
  void fermerEcouteur();

  ReglagesServeur reglages_;
  Traitement traiter_;
  std::size_t connexionsMax_;
  plateforme::Socket ecouteur_;
  std::unique_ptr<plateforme::Veilleur> veilleur_;
  std::atomic<bool> arret_{false};
  std::once_flag arrete_;

  // Loop thread only.
  std::map<std::uint64_t, std::unique_ptr<Entree>> connexions_;  // by arrival order
  std::uint64_t prochainId_ = 2;  // 0 and 1 name the listener and the wake-up descriptor
  std::size_t corpsEnCours_ = 0;
  Instant pauseEcouteJusqua_{};
  bool ecouteSuspendue_ = false;
  std::uint64_t tour_ = 0;
  std::vector<std::uint64_t> aReprendre_;

  std::mutex verrouReponses_;
  std::vector<std::pair<std::uint64_t, http::Reponse>> reponses_;

  std::unique_ptr<PoolTravailleurs> travailleurs_;
  std::thread fil_;
};

}  // namespace riviro::wifi
