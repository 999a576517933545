// The owner's published data (`Snapshot`): parsed without the lock, applied under it.
#pragma once

#include "wifi/publication.hpp"
#include "wifi/wifi_runtime.hpp"

#include <boost/json.hpp>

#include <map>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace riviro::wifi {

/// The members of a snapshot that have the expected type; the others are absent.
struct Snapshot {
  std::optional<std::string> app_nom;
  std::optional<std::string> app_version;
  std::optional<std::string> identifiant_paquet;
  std::optional<boost::json::object> structure;
  std::optional<boost::json::array> comptes;
  std::optional<boost::json::array> invitations;
  std::optional<boost::json::object> tables;
  std::optional<boost::json::array> tombstones;
};

/// Parses a snapshot text: the snapshot, or the parser's error text when the text is not one
/// JSON object.
[[nodiscard]] std::variant<Snapshot, std::string> analyserSnapshot(std::string_view texte);

/// The members of a parsed snapshot object that have the expected type (moved out of `objet`).
[[nodiscard]] Snapshot extraireSnapshot(boost::json::object& objet);

/// The owner's last snapshot the state accepted (whole or by changes), as the owner sent it:
/// before the pending mutations were replayed on it. The owner's next snapshot may be sent as
/// its changes from this one (snapshot_partiel.hpp). Members a snapshot lacked are those of the
/// base before it.
struct BaseProprietaire {
  /// Names this base; a snapshot by changes must quote it.
  std::string jeton;
  std::optional<std::string> app_nom;
  std::optional<std::string> app_version;
  std::optional<std::string> identifiant_paquet;
  std::optional<boost::json::object> structure;
  std::optional<boost::json::array> comptes;
  std::optional<boost::json::array> invitations;
  std::optional<boost::json::array> tombstones;
  /// `structure` and `tombstones` serialised (null when absent).
  ListePartagee listeStructure;
  ListePartagee listeTombstones;
  /// The tables, serialised, in the snapshot's order.
  std::optional<std::vector<std::pair<std::string, ListePartagee>>> tables;
};

/// Applies a parsed snapshot (its members are swapped with the state's, so the replaced values
/// are freed with `snapshot`, outside the lock): names, structure, the
/// accounts unless `comptes_maj` (then sessions of missing or inactive accounts are revoked),
/// the invitations unless `invitations_maj`, the tables with the pending mutations replayed on
/// them, the tombstones; `revision` + 1.
///
/// With `preparee` (see preparerSnapshot), the snapshot's tables already carry the first
/// `preparee->mutationsRejouees` pending mutations and their texts are ready: only the
/// mutations that arrived since are replayed here, and the state's publication moves to the
/// new revision without serialising the unchanged data under the lock.
void appliquerSnapshot(WifiState& etat, Snapshot&& snapshot,
                       PublicationPreparee* preparee = nullptr);

/// Outside the lock: replays `mutations` (a copy of the state's pending ones, taken with
/// `tirages`) on the snapshot's tables, serialises what the snapshot carries and, given the
/// state's current publication `base`, works out what the snapshot changes record by record.
[[nodiscard]] PublicationPreparee preparerSnapshot(Snapshot& snapshot,
                                                   const boost::json::array& mutations,
                                                   std::uint64_t tirages,
                                                   PublicationPartagee base = nullptr);

/// The keys of the records the mutations touch (upserted record's `id`, deleted `id`), by table.
[[nodiscard]] std::map<std::string, ClesTouchees, std::less<>>
clesDesMutations(const boost::json::array& mutations);

/// The published lists of `tables` after `mutations` were replayed on it, given the lists of
/// the tables before (same order, possibly fewer): only the records the mutations touched are
/// serialised again.
[[nodiscard]] std::vector<std::pair<std::string, ListePartagee>>
listesApresRejeu(const std::vector<std::pair<std::string, ListePartagee>>& avant,
                 const boost::json::object& tables, const boost::json::array& mutations);

/// Replays pending mutations on a `tables` object: an upsert replaces the element with the same
/// `id` or goes at the end, a delete removes every element with that `id`.
void rejouerMutations(boost::json::object& tables, const boost::json::array& mutations);

/// The `id` member of a record when it is a text, else empty.
[[nodiscard]] std::string_view idDe(const boost::json::value& enregistrement);

}  // namespace riviro::wifi
