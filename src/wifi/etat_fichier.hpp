// The state file "wifi_state.json": the idempotence list, the revision and the sessions, so
// that sessions survive a restart. Tokens are never written: each session is stored with the
// SHA-256 of its token ("token_sha256") and matched by it.
#pragma once

#include "wifi/wifi_runtime.hpp"

#include <boost/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace riviro::wifi {

inline constexpr std::string_view NOM_FICHIER_ETAT = "wifi_state.json";

/// The file's `revision` is a ceiling: the revision plus this reserve, rewritten only when the
/// revision passes it. Published snapshots raise the revision every few seconds without a save,
/// and devices compare revisions, so after a restart the server goes on from the ceiling and
/// never hands out a number it already gave.
inline constexpr std::uint64_t RESERVE_REVISIONS = 1000;

/// The compact JSON of the file: `applied_op_uuids`, `revision` (the larger of the revision and
/// its ceiling), `sessions`, in that order, then `port` (the port bound last) when there is one.
[[nodiscard]] std::string serialiserEtatFichier(const WifiState& etat);

/// What a file restores; members absent when the file lacks them or has another type.
struct EtatFichier {
  std::optional<std::vector<std::string>> applied_op_uuids;
  std::optional<std::uint64_t> revision;
  std::optional<boost::json::array> sessions;  // restorable sessions only, ready for memory
  std::optional<std::uint16_t> port;           // the port bound last, 1 to 65535
};

/// Reads a file's text; empty when it is not a JSON object. Only restorable sessions (not
/// revoked, not expired at `maintenant_ms`, with a well-formed token fingerprint or token) are
/// kept, each with `token` set to its fingerprint so the owner can still revoke it.
[[nodiscard]] std::optional<EtatFichier> lireEtatFichier(std::string_view texte,
                                                         std::int64_t maintenant_ms);

/// Restores what the file holds: its sessions and its idempotence list join the state's (which
/// are empty when the server first starts), `revision` becomes the larger of the two (the
/// stored one is also the new ceiling), and its port is remembered when none was bound yet.
void restaurerEtatFichier(WifiState& etat, EtatFichier&& fichier);

/// What the state file at `chemin` gave at start.
struct ExamenFichier {
  /// Its content, when it was read; empty when there is no file or it could not be read.
  std::optional<EtatFichier> contenu;
  /// French text for the owner when the file could not be read; empty otherwise.
  std::string alerte;
  /// False when an unreadable file could not be moved aside: it must never be written over.
  bool remplacable = true;
  /// The revision to go on from when the file was unreadable: the one still legible in it, or
  /// else the time in milliseconds (above any revision a server can have reached).
  std::uint64_t revisionMinimale = 0;
};

/// Reads the state file; one that exists but cannot be read (not a regular file, an I/O error,
/// not a JSON object) is moved aside as "wifi_state.json.illisible-AAAAMMJJTHHMMSSZ" (UTC, a
/// suffix added when the name is taken) before anything is written.
[[nodiscard]] ExamenFichier examinerFichierEtat(const std::filesystem::path& chemin,
                                                std::int64_t maintenant_ms);

/// Writes `contenu` to a temporary file beside `chemin`, flushes it to the disk, then renames
/// it over `chemin`; the missing folders are created. False on any failure, with the system's
/// reason in `erreur` when given.
bool ecrireFichierAtomique(const std::filesystem::path& chemin, std::string_view contenu,
                           std::string* erreur = nullptr);

/// The SHA-256 fingerprint of a session's token: its `token_sha256` member, or the hash of its
/// `token` when it has none.
[[nodiscard]] std::string empreinteSession(const boost::json::object& session);

}  // namespace riviro::wifi
