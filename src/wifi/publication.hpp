// The published data as the snapshot route sends it: every record, the structure and the
// tombstones already serialised, in immutable pieces shared by every answer of a revision.
//
// A publication is built outside the state's lock (from the owner's parsed snapshot) or derived
// under it from the previous one by re-serialising only the records a change touched, so a
// reader never waits on serialising the whole data set. Texts are joined per table on first
// use and kept.
#pragma once

#include "wifi/gzip.hpp"

#include <boost/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace riviro {
struct WifiState;
}

namespace riviro::wifi {

/// One element of a published list: its key (a record's `id`, a tombstone's table and id) and
/// its JSON text.
struct ElementPublie {
  std::string cle;
  std::string texte;
};
using ElementPartage = std::shared_ptr<const ElementPublie>;

/// How the key of an element is read.
using LecteurCle = std::string (*)(const boost::json::value& element);
/// A record's `id` (empty when it has none).
[[nodiscard]] std::string cleEnregistrement(const boost::json::value& element);
/// A tombstone's `table` and `id` joined by a line feed.
[[nodiscard]] std::string cleTombstone(const boost::json::value& element);
/// One element serialised with its key.
[[nodiscard]] ElementPartage publierElement(const boost::json::value& element, LecteurCle cle);

/// One published list (a table's records, or the tombstones), or the text of a value that is
/// not an array.
class ListePubliee {
 public:
  /// Serialises every element of `valeur` (one text when it is not an array).
  ListePubliee(const boost::json::value& valeur, LecteurCle cle);
  ListePubliee(const boost::json::array& elements, LecteurCle cle);
  explicit ListePubliee(std::vector<ElementPartage> elements);
  ListePubliee(const ListePubliee&) = delete;
  ListePubliee& operator=(const ListePubliee&) = delete;

  [[nodiscard]] bool estTableau() const { return tableau_; }
  [[nodiscard]] const std::vector<ElementPartage>& elements() const { return elements_; }
  /// The whole list's text ("[a,b]"), joined once on first use (any thread) and then shared.
  [[nodiscard]] std::shared_ptr<const std::string> texte() const;
  /// That text compressed as one gzip piece, once on first use.
  [[nodiscard]] const MorceauDeflate& compresse() const;

  /// The position of each element by key, built once on first use; `adressable` is false when
  /// a key is empty or repeated (the list can then only be sent whole).
  struct Index {
    std::unordered_map<std::string_view, std::size_t> positions;
    bool adressable = true;
  };
  [[nodiscard]] const Index& index() const;

 private:
  bool tableau_ = true;
  std::vector<ElementPartage> elements_;
  mutable std::once_flag joint_fait_;
  mutable std::shared_ptr<const std::string> joint_;
  mutable std::once_flag compresse_fait_;
  mutable MorceauDeflate compresse_;
  mutable std::once_flag index_fait_;
  mutable Index index_;
};
using ListePartagee = std::shared_ptr<const ListePubliee>;

/// Same texts in the same order (then either list can stand for the other).
[[nodiscard]] bool memesElements(const ListePubliee& a, const ListePubliee& b);

/// The list after a change of the elements keyed `cle`: `apres` is the array now held; its
/// other elements reuse the texts of `avant` (same keys in the same order), the ones keyed
/// `cle` are serialised again. The whole array is serialised again when `avant` does not match.
[[nodiscard]] ListePartagee apresChangement(const ListePartagee& avant,
                                            const boost::json::value& apres, std::string_view cle,
                                            LecteurCle lecteur);
[[nodiscard]] ListePartagee apresChangement(const ListePartagee& avant,
                                            const boost::json::array& apres, std::string_view cle,
                                            LecteurCle lecteur);

/// Keys of the elements a set of changes touched.
using ClesTouchees = std::set<std::string, std::less<>>;

/// The list after changes of the elements keyed in `cles` (replaced, added or removed, anywhere):
/// the other elements of `apres` reuse the texts of `avant`, which must hold them in the same
/// order; the whole array is serialised again when it does not.
[[nodiscard]] ListePartagee apresChangements(const ListePartagee& avant,
                                             const boost::json::value& apres,
                                             const ClesTouchees& cles, LecteurCle lecteur);

/// Everything the snapshot route sends that is the same for every account.
struct Publication {
  std::uint64_t revision = 0;
  ListePartagee structure;                                    // not an array: one text
  std::vector<std::pair<std::string, ListePartagee>> tables;  // in the order of `tables`
  ListePartagee tombstones;

  /// The list of the table `nom`, null when absent.
  [[nodiscard]] ListePartagee table(std::string_view nom) const;
};
using PublicationPartagee = std::shared_ptr<const Publication>;

struct Changements;
struct BaseProprietaire;

/// The serialised pieces of an owner's snapshot, prepared before the lock is taken; the members
/// the snapshot lacks stay null and are taken from the state when it is applied.
struct PublicationPreparee {
  ListePartagee structure;
  std::optional<std::vector<std::pair<std::string, ListePartagee>>> tables;
  ListePartagee tombstones;
  /// The pending mutations replayed on the snapshot's tables before they were serialised: how
  /// many, and the number of pulls of the state at that time (see WifiState).
  std::size_t mutationsRejouees = 0;
  std::uint64_t tirages = 0;
  /// The publication it was compared with, and what differs from it (null: not compared).
  PublicationPartagee base;
  std::shared_ptr<const Changements> changements;
  /// The owner's data as sent, before the pending mutations were replayed on it: installed as
  /// the base of the next snapshot sent by changes (see snapshot.hpp).
  std::shared_ptr<BaseProprietaire> proprietaire;
};

/// What one revision changed, by record: the keys of the records added, changed or removed per
/// table, and whether the structure, the tombstones or the accounts changed. `complet`: the
/// change cannot be told by record (a table removed or not an array, a repeated or empty
/// id, an unknown previous state): answers across it are whole snapshots.
struct Changements {
  std::uint64_t revision = 0;  // the revision it leads to
  std::map<std::string, std::set<std::string>, std::less<>> tables;
  bool structure = false;
  bool tombstones = false;
  bool comptes = false;
  bool complet = false;

  [[nodiscard]] bool vide() const {
    return tables.empty() && !structure && !tombstones && !comptes && !complet;
  }
  /// Adds `autre`'s changes to these.
  void fusionner(const Changements& autre);
};

/// Revisions whose changes are kept (the owner publishes every 2 s: about 17 minutes).
inline constexpr std::size_t HISTORIQUE_REVISIONS_MAX = 512;

/// What differs between a publication and a prepared one (outside the lock).
[[nodiscard]] std::shared_ptr<Changements> comparer(const Publication& avant,
                                                    const PublicationPreparee& apres);

/// Records the changes leading to `changements->revision`; the history starts again from that
/// revision when they are `complet` or do not follow the last recorded revision.
void noterChangements(WifiState& etat, std::shared_ptr<const Changements> changements);

/// The recorded changes after `depuis` up to the current revision, oldest first; nothing when
/// the history does not reach back to `depuis` (too old, from before a restart, or ahead).
[[nodiscard]] std::optional<std::vector<std::shared_ptr<const Changements>>>
changementsDepuis(const WifiState& etat, std::uint64_t depuis);

/// The history as it stood at one revision: readers take it under the state's lock (one shared
/// pointer, copied from the state once per revision) and work on it after the lock is released.
struct HistoriqueFige {
  std::uint64_t revision = 0;  // the state's revision when it was taken
  std::uint64_t base = 0;
  bool valide = false;
  std::vector<std::shared_ptr<const Changements>> changements;
};

/// The state's history at its current revision (kept in the state until the history moves).
[[nodiscard]] std::shared_ptr<const HistoriqueFige> historiqueFige(WifiState& etat);

/// changementsDepuis over a history taken earlier, up to the revision it was taken at.
[[nodiscard]] std::optional<std::vector<std::shared_ptr<const Changements>>>
changementsDepuis(const HistoriqueFige& historique, std::uint64_t depuis);

/// Serialises the members an owner's snapshot carries.
[[nodiscard]] PublicationPreparee preparerPublication(const boost::json::value* structure,
                                                      const boost::json::object* tables,
                                                      const boost::json::array* tombstones);

/// The publication of the state's current revision: the kept one, or (when a change could not
/// derive it) one built now from the state.
[[nodiscard]] PublicationPartagee publicationCourante(WifiState& etat);

/// After a mutation changed the records keyed `id` of `table` (and the tombstones): the state's
/// publication moves to the new revision, re-serialising only what that change touched; it is
/// dropped (built again on the next read) when it was not the one of `revisionAvant`.
/// The change is also recorded in the history (`tombstonesChanges`: the change added or removed
/// a tombstone).
void publierApresMutation(WifiState& etat, std::string_view table, std::string_view id,
                          std::uint64_t revisionAvant, bool tombstonesChanges);

}  // namespace riviro::wifi
