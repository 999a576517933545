// The collaboration state shared by the host commands and the collaboration server's threads.
#pragma once

#include <boost/json.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace riviro {

/// A session lasts 24 hours from its creation.
inline constexpr std::int64_t DUREE_SESSION_MS = 86'400'000;
/// A session idle for longer than 5 minutes is no longer active.
inline constexpr std::int64_t INACTIVITE_MAX_MS = 300'000;

/// The state record of the collaboration server, with its values at process start.
struct WifiState {
  std::string app_nom = "RIVIRO";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.riviro.app";
  boost::json::array comptes;
  boost::json::array invitations;
  boost::json::array tombstones;
  boost::json::array sessions;
  boost::json::array mutations;
  std::vector<std::string> applied_op_uuids;
  std::string ip = "127.0.0.1";
  boost::json::value structure = boost::json::object{};
  boost::json::object tables;
  std::uint64_t revision = 1;
  std::uint16_t port = 47820;
  bool comptes_maj = false;
  bool invitations_maj = false;
};

/// One object for the life of the process: the running flag and the state behind its mutex.
/// The mutex is taken inside the methods; no reference to the guarded state leaves them.
class WifiRuntime {
 public:
  /// The server status object: actif, ip, port, url_base, sessions (the active ones), revision.
  [[nodiscard]] boost::json::object statut(std::int64_t maintenant_ms) const;

  [[nodiscard]] bool actif() const { return actif_.load(); }
  void definirActif(bool actif) { actif_.store(actif); }

  /// Runs `operation` on the state with the mutex held for its whole duration, and returns what
  /// it returns. The operation must not keep a reference to the state.
  template <typename Operation>
  decltype(auto) avecEtat(Operation&& operation) {
    const std::lock_guard<std::mutex> garde(verrou_);
    return std::forward<Operation>(operation)(etat_);
  }

 private:
  std::atomic<bool> actif_{false};
  mutable std::mutex verrou_;
  WifiState etat_;
};

/// True when the session object is active at `maintenant_ms`: not revoked, not expired, and
/// used within the last five minutes.
[[nodiscard]] bool sessionActive(const boost::json::object& session, std::int64_t maintenant_ms);

}  // namespace riviro
