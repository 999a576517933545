// The collaboration state shared by the host commands and the collaboration server's threads.
#pragma once

#include "documents/documents.hpp"
#include "plateforme/horloge.hpp"
#include "wifi/boucle_serveur.hpp"
#include "wifi/http.hpp"

#include <boost/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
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

namespace wifi {
struct Publication;
struct PublicationPreparee;
struct Changements;
struct HistoriqueFige;
struct Snapshot;
struct BaseProprietaire;
class DocumentsServis;
}  // namespace wifi

/// A session lasts 24 hours from its creation.
inline constexpr std::int64_t DUREE_SESSION_MS = 86'400'000;
/// A session idle for longer than 5 minutes is no longer active.
inline constexpr std::int64_t INACTIVITE_MAX_MS = 300'000;
/// The server's default port.
inline constexpr std::uint16_t PORT_DEFAUT = 47820;

/// Failed logins of one identifier from one client address, or of one client address across
/// identifiers, for the login throttle.
struct EchecsConnexion {
  int echecs = 0;
  std::int64_t bloque_jusqua_ms = 0;
  std::int64_t premier_echec_ms = 0;
};

/// A session dropped from the list: its token's fingerprint and the refusal it gets.
struct SessionTerminee {
  std::string empreinte;
  std::string message;
  std::int64_t fin_ms = 0;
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
  /// The port bound last (this run, else the state file's), 0 when none: the next start tries
  /// it first, so that devices holding the server's address find it again.
  std::uint16_t dernier_port = 0;
  bool comptes_maj = false;
  bool invitations_maj = false;

  // Working data, never published nor saved: `structure`, `tables` and `tombstones` serialised
  // for the snapshot route (see publication.hpp; only valid when its revision is `revision`);
  // the number of pulls of the pending mutations; the failed logins per client address and
  // lower-cased identifier (key: address, "\n", identifier) and per client address; the ended
  // sessions' refusals; the revision the state file promises never to go below (see
  // etat_fichier.hpp).
  std::shared_ptr<const wifi::Publication> publication;
  std::uint64_t tirages = 0;
  // What each revision after `historique_base` changed (see publication.hpp), contiguous;
  // nothing is known before the first recorded change of this run.
  std::deque<std::shared_ptr<const wifi::Changements>> historique;
  std::uint64_t historique_base = 0;
  bool historique_valide = false;
  // The history as readers take it, copied from `historique` once per revision.
  std::shared_ptr<const wifi::HistoriqueFige> historique_fige;
  std::map<std::string, EchecsConnexion, std::less<>> echecs_connexion;
  std::map<std::string, EchecsConnexion, std::less<>> echecs_adresse;
  std::deque<SessionTerminee> sessions_terminees;
  std::uint64_t revision_plafond = 0;
  // The owner's last accepted snapshot (see snapshot.hpp), the count of those accepted in this
  // run, and this run's random name, which makes a base of an earlier run unknown.
  std::shared_ptr<const wifi::BaseProprietaire> base_proprietaire;
  std::uint64_t publications_proprietaire = 0;
  std::string instance;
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
  /// The host names, besides IP literals, "localhost" and ".local" names, that requests may
  /// carry in their "host" header.
  std::vector<std::string> nomsMachine;
  /// Deadlines, rates, the connection cap and the workers of the event loop.
  wifi::ReglagesServeur reglagesServeur;

  /// The application's own: system clock, the user's data folder, the production candidate
  /// list, the embedded table, "../dist", tokens from the system's random source, the
  /// machine's host name.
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
  /// Clears the running flag, closes the listener and the connections (answers in progress get
  /// at most DELAI_FIN_ARRET to finish) and saves the state file.
  void arreter();
  /// {"ok": true, "revision": n, "base": the name of this snapshot as a base for the next one
  /// sent by changes}, or the French error when the text does not parse.
  std::variant<boost::json::object, std::string> majSnapshot(std::string_view snapshotJson);
  /// The owner's snapshot sent as its changes from `base` (snapshot_partiel.hpp): the same
  /// answer as majSnapshot, or {"ok": false, "code": "base_differente", "revision": n} with the
  /// state untouched when `base` is not the state's (the owner then sends the whole snapshot),
  /// or the French error when the text is not valid changes.
  std::variant<boost::json::object, std::string>
  majSnapshotPartiel(std::string_view base, std::string_view changementsJson);
  /// The pull result: pending mutations (then cleared), changed accounts and invitations,
  /// active sessions, revision.
  boost::json::object tirerMutations();
  /// Revokes every session with this token (or, for a session restored from the state file,
  /// its fingerprint); saves the state file.
  void revoquerSession(std::string_view token);
  /// Refuses a foreign host or a POST without the JSON type, reads the body, then routes the
  /// request under the lock; the state file, when the route asks for it, is written after the
  /// lock is released.
  http::Reponse traiter(http::Requete requete);

  /// Runs `operation` on the state with the mutex held for its whole duration, and returns what
  /// it returns. The operation must not keep a reference to the state.
  template <typename Operation>
  decltype(auto) avecEtat(Operation&& operation) {
    const std::lock_guard<std::mutex> garde(verrou_);
    return std::forward<Operation>(operation)(etat_);
  }

 private:
  /// The state file's text, built under the lock, written after it is released.
  struct Sauvegarde {
    std::filesystem::path chemin;
    std::string texte;
    std::uint64_t generation = 0;
  };
  [[nodiscard]] std::optional<Sauvegarde> preparerSauvegardeSansVerrou();
  /// A save when the revision has passed the ceiling the file promises.
  [[nodiscard]] std::optional<Sauvegarde> sauvegardeDuPlafondSansVerrou();
  void ecrireSauvegarde(std::optional<Sauvegarde> sauvegarde);
  void restaurerSansVerrou();
  /// Takes the pending mutations under the lock, then replays them on the snapshot's tables and
  /// serialises the snapshot without it.
  [[nodiscard]] wifi::PublicationPreparee preparerSansVerrou(wifi::Snapshot& snapshot);
  static void joindre(const std::shared_ptr<const wifi::Publication>& publication);

  ConfigurationWifi configuration_;
  std::atomic<bool> actif_{false};
  mutable std::mutex verrou_;
  WifiState etat_;
  // Under verrou_: the folder whose state file was read (at the first start or the first save,
  // whichever comes first; never again in the same run, and nothing is written to a folder
  // whose file was not read first), whether that file may be replaced, and the number of the
  // last save prepared.
  std::optional<std::filesystem::path> dossierExamine_;
  bool fichierRemplacable_ = true;
  std::uint64_t generationSauvegarde_ = 0;

  // What the owner is told about the state file ("alerte_etat" of the status).
  mutable std::mutex verrouAlerte_;
  std::string alerteLecture_;
  std::string alerteEcriture_;

  std::mutex verrouFichier_;  // one writer of the state file at a time
  std::uint64_t generationEcrite_ = 0;

  // The documents served to phones, prepared once and read without the state's lock.
  std::unique_ptr<const wifi::DocumentsServis> documentsServis_;

  std::mutex verrouCycle_;  // serialises start and stop
  std::unique_ptr<wifi::ServeurConnexions> serveur_;
};

/// True when the session object is active at `maintenant_ms`: not revoked, not expired, and
/// used within the last five minutes.
[[nodiscard]] bool sessionActive(const boost::json::object& session, std::int64_t maintenant_ms);

/// The active sessions as published to the owner (without the internal fingerprint member).
[[nodiscard]] boost::json::array sessionsActives(const WifiState& etat, std::int64_t maintenant_ms);

}  // namespace riviro
