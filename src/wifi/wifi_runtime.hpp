// The collaboration state shared by the host commands and the collaboration server's threads.
#pragma once

#include "documents/documents.hpp"
#include "plateforme/horloge.hpp"
#include "wifi/http.hpp"

#include <boost/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace riviro {

/// A session lasts 24 hours from its creation.
inline constexpr std::int64_t DUREE_SESSION_MS = 86'400'000;
/// A session idle for longer than 5 minutes is no longer active.
inline constexpr std::int64_t INACTIVITE_MAX_MS = 300'000;
/// The server's default port.
inline constexpr std::uint16_t PORT_DEFAUT = 47820;
/// Connections served at the same time; one more is closed at once.
inline constexpr std::size_t CONNEXIONS_MAX = 256;
/// Time allowed for a whole request (header block and body) to arrive.
inline constexpr std::chrono::milliseconds DELAI_REQUETE{10'000};

/// Failed logins of one identifier, for the login throttle.
struct EchecsConnexion {
  int echecs = 0;
  std::int64_t bloque_jusqua_ms = 0;
};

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
  std::uint16_t port = PORT_DEFAUT;
  bool comptes_maj = false;
  bool invitations_maj = false;

  // Working data, never published nor saved: `tables` serialised once for the snapshot route
  // (dropped whenever `tables` changes, and only valid for `tables_json_revision`), and the
  // failed logins per lower-cased identifier.
  std::shared_ptr<const std::string> tables_json;
  std::uint64_t tables_json_revision = 0;
  std::map<std::string, EchecsConnexion, std::less<>> echecs_connexion;
};

/// What the server needs from outside; tests replace every part.
struct ConfigurationWifi {
  Horloge horloge = &maintenantMs;
  /// The state file's folder for a package identifier; empty: no state file.
  std::function<std::optional<std::filesystem::path>(std::string_view identifiantPaquet)>
      dossierEtat;
  /// "a.b.c.d:port" addresses toward which the outgoing interface is looked up.
  std::vector<std::string> candidatsAdresse;
  /// The listening address: every IPv4 interface.
  std::string adresseEcoute = "0.0.0.0";
  std::span<const EntreeDocument> documents;
  /// Folder read when the table lacks a document; empty: none.
  std::optional<std::filesystem::path> dossierSecours;
  std::function<std::string()> nouveauJeton;
  std::size_t connexionsMax = CONNEXIONS_MAX;
  std::chrono::milliseconds delaiRequete = DELAI_REQUETE;

  /// The application's own: system clock, the user's data folder, the production candidate
  /// list, the embedded table, "../dist", tokens from the system's random source.
  static ConfigurationWifi production();
};

/// One object for the life of the process: the running flag and the state behind its mutex.
/// The mutex is taken inside the methods; no reference to the guarded state leaves them.
class WifiRuntime {
 public:
  WifiRuntime();
  explicit WifiRuntime(ConfigurationWifi configuration);
  /// Stops the listener and waits for the connections being served.
  ~WifiRuntime();
  WifiRuntime(const WifiRuntime&) = delete;
  WifiRuntime& operator=(const WifiRuntime&) = delete;

  /// The server status object: actif, ip, port, url_base, sessions (the active ones), revision.
  [[nodiscard]] boost::json::object statut(std::int64_t maintenant_ms) const;

  [[nodiscard]] bool actif() const { return actif_.load(); }
  void definirActif(bool actif) { actif_.store(actif); }

  /// Applies the snapshot (and restores the state file) when it parses, then binds and starts
  /// the listener unless it runs. The status object, or the French error.
  std::variant<boost::json::object, std::string> demarrer(std::uint16_t port,
                                                          std::string_view snapshotJson);
  /// Clears the running flag and waits for the listener to close its socket.
  void arreter();
  /// {"ok": true, "revision": n}, or the French error when the text does not parse.
  std::variant<boost::json::object, std::string> majSnapshot(std::string_view snapshotJson);
  /// The pull result: pending mutations (then cleared), changed accounts and invitations,
  /// active sessions, revision.
  boost::json::object tirerMutations();
  /// Revokes every session with this token (or, for a session restored from the state file,
  /// its fingerprint); saves the state file.
  void revoquerSession(std::string_view token);
  /// Routes one request under the lock and saves the state file when the route asks for it.
  http::Reponse traiter(const http::Requete& requete);

  /// Runs `operation` on the state with the mutex held for its whole duration, and returns what
  /// it returns. The operation must not keep a reference to the state.
  template <typename Operation>
  decltype(auto) avecEtat(Operation&& operation) {
    const std::lock_guard<std::mutex> garde(verrou_);
    return std::forward<Operation>(operation)(etat_);
  }

 private:
  void sauvegarderSansVerrou();
  void restaurerSansVerrou();
  void ecouter(int ecouteur);
  void servirConnexion(int connexion);

  ConfigurationWifi configuration_;
  std::atomic<bool> actif_{false};
  mutable std::mutex verrou_;
  WifiState etat_;

  std::mutex verrouCycle_;  // serialises start and stop
  std::thread ecouteur_;
  std::mutex verrouConnexions_;
  std::condition_variable finConnexion_;
  std::size_t connexions_ = 0;
};

/// True when the session object is active at `maintenant_ms`: not revoked, not expired, and
/// used within the last five minutes.
[[nodiscard]] bool sessionActive(const boost::json::object& session, std::int64_t maintenant_ms);

/// The active sessions as published to the owner (without the internal fingerprint member).
[[nodiscard]] boost::json::array sessionsActives(const WifiState& etat, std::int64_t maintenant_ms);

}  // namespace riviro
