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

/// The compact JSON of the file: `applied_op_uuids`, `revision`, `sessions`, in that order.
[[nodiscard]] std::string serialiserEtatFichier(const WifiState& etat);

/// What a file restores; members absent when the file lacks them or has another type.
struct EtatFichier {
  std::optional<std::vector<std::string>> applied_op_uuids;
  std::optional<std::uint64_t> revision;
  std::optional<boost::json::array> sessions;  // restorable sessions only, ready for memory
};

/// Reads a file's text; empty when it is not a JSON object. Only restorable sessions (not
/// revoked, not expired at `maintenant_ms`, with a well-formed token fingerprint or token) are
/// kept, each with `token` set to its fingerprint so the owner can still revoke it.
[[nodiscard]] std::optional<EtatFichier> lireEtatFichier(std::string_view texte,
                                                         std::int64_t maintenant_ms);

/// Restores what the file holds: its sessions and its idempotence list replace the state's,
/// and `revision` becomes the larger of the two.
void restaurerEtatFichier(WifiState& etat, EtatFichier&& fichier);

/// Writes `contenu` to a temporary file beside `chemin`, flushes it to the disk, then renames
/// it over `chemin`; the missing folders are created. False on any failure.
bool ecrireFichierAtomique(const std::filesystem::path& chemin, std::string_view contenu);

/// The SHA-256 fingerprint of a session's token: its `token_sha256` member, or the hash of its
/// `token` when it has none.
[[nodiscard]] std::string empreinteSession(const boost::json::object& session);

}  // namespace riviro::wifi
