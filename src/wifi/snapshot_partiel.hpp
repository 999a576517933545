// The owner's snapshot sent as its changes from the last one the state accepted (its base): the
// records upserted and removed in the tables that changed, and the other members only when they
// changed. Applied, it leaves the state exactly as the whole snapshot it stands for would.
#pragma once

#include "wifi/snapshot.hpp"

#include <boost/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace riviro::wifi {

/// The changes of one table: records added or replaced (each with a text `id`, no id twice),
/// ids removed, and, when the records do not keep the base's order with the new ones at the
/// end, the ids of the whole table in their order.
struct ChangementsTable {
  std::vector<boost::json::object> maj;
  std::vector<std::string> supprimes;
  std::optional<std::vector<std::string>> ordre;
};

struct SnapshotPartiel {
  /// The base it was computed from (BaseProprietaire::jeton).
  std::string base;
  /// The members other than `tables`, present when they changed (as in a whole snapshot).
  Snapshot membres;
  std::vector<std::pair<std::string, ChangementsTable>> tables;
};

/// The refusal when the state's base is not the one quoted (or cannot take changes): the owner
/// then sends the whole snapshot.
inline constexpr std::string_view REFUS_BASE_DIFFERENTE = "base_differente";

/// Parses the changes' text, e.g.
///   {"tables":{"module1":{"maj":[{"id":"a",…}],"supprimes":["b"],"ordre":["a",…]}},
///    "structure":{…},"comptes":[…],"invitations":[…],"tombstones":[…]}
/// ("ordre" optional, like every member but "tables"): the changes, or the French reason of the
/// refusal.
[[nodiscard]] std::variant<SnapshotPartiel, std::string>
analyserSnapshotPartiel(std::string_view base, std::string_view texte);

/// Under the lock: rebuilds the owner's snapshot from the base and the changes and applies it
/// as appliquerSnapshot does a whole one (same tables, texts, revision, history of changes,
/// sessions and accounts), re-serialising only what changed. False, with the state untouched,
/// when the base is not the state's or the state's published texts are not current.
[[nodiscard]] bool appliquerSnapshotPartiel(WifiState& etat, SnapshotPartiel&& partiel);

}  // namespace riviro::wifi
