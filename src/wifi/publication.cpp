#include "wifi/publication.hpp"

#include "wifi/valeurs.hpp"
#include "wifi/wifi_runtime.hpp"

namespace riviro::wifi {

namespace json = boost::json;

// Key and text are read from the same element in one go and then frozen as const, so lists of
// several revisions can hold the same object without copying it.
ElementPartage publierElement(const json::value& element, LecteurCle cle) {
  return std::make_shared<const ElementPublie>(
      ElementPublie{cle(element), json::serialize(element)});
}

namespace {

// Keeps the iteration order of the JSON object, which `publierApresMutation` later relies on to
// find a table again at the same position.
std::vector<std::pair<std::string, ListePartagee>> publierTables(const json::object& tables) {
  std::vector<std::pair<std::string, ListePartagee>> publiees;
  publiees.reserve(tables.size());
  for (const auto& membre : tables)
    publiees.emplace_back(std::string(membre.key()),
                          std::make_shared<const ListePubliee>(membre.value(), &cleEnregistrement));
  return publiees;
}

}  // namespace

std::string cleEnregistrement(const json::value& element) {
  if (!element.is_object())
    return {};
  return std::string(texte(element.get_object(), "id"));
}

// The line feed keeps the two parts apart: table "a" with id "bc" gives "a\nbc", while "ab" with
// "c" gives "ab\nc". `publierApresMutation` builds the same form by hand, so both must change
// together.
std::string cleTombstone(const json::value& element) {
  if (!element.is_object())
    return {};
  const json::object& objet = element.get_object();
  std::string cle(texte(objet, "table"));
  cle += '\n';
  cle += texte(objet, "id");
  return cle;
}

ListePubliee::ListePubliee(const json::value& valeur, LecteurCle cle) {
  if (!valeur.is_array()) {
    tableau_ = false;
    // The text is stored through the same once-flag that `texte()` uses. A later `texte()`
    // therefore finds the work done and returns this value, instead of joining the empty
    // `elements_` into "[]".
    std::call_once(joint_fait_,
                   [&] { joint_ = std::make_shared<const std::string>(json::serialize(valeur)); });
    return;
  }
  elements_.reserve(valeur.get_array().size());
  for (const json::value& element : valeur.get_array())
    elements_.push_back(publierElement(element, cle));
}

ListePubliee::ListePubliee(const json::array& elements, LecteurCle cle) {
  elements_.reserve(elements.size());
  for (const json::value& element : elements)
    elements_.push_back(publierElement(element, cle));
}

// Nothing is serialised here: the elements arrive with their texts, and the list merely shares
// them. This is what makes a derived list cheap.
ListePubliee::ListePubliee(std::vector<ElementPartage> elements) : elements_(std::move(elements)) {}

// The returned pointer shares ownership, so a caller may keep the text after the list itself is
// gone. Concurrent first callers wait until one of them has finished joining.
std::shared_ptr<const std::string> ListePubliee::texte() const {
  std::call_once(joint_fait_, [this] {
    // Two brackets plus one comma per element, which is one more than needed unless the list is
    // empty. For the texts "1" and "2" this reserves 2 + 2 + 2 = 6 bytes for the 5 of "[1,2]", so
    // the joins below don't reallocate.
    std::size_t taille = 2 + elements_.size();
    for (const ElementPartage& element : elements_)
      taille += element->texte.size();
    std::string joint;
    joint.reserve(taille);
    joint += '[';
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      if (i > 0)
        joint += ',';
      joint += elements_[i]->texte;
    }
    joint += ']';
    joint_ = std::make_shared<const std::string>(std::move(joint));
  });
  return joint_;
}

const MorceauDeflate& ListePubliee::compresse() const {
  // Calls `texte()` inside its own once-block; the two flags are distinct, so the nesting cannot
  // deadlock. The reference returned lives only as long as the list.
  std::call_once(compresse_fait_, [this] { compresse_ = deflaterMorceau(*texte()); });
  return compresse_;
}

const ListePubliee::Index& ListePubliee::index() const {
  std::call_once(index_fait_, [this] {
    // The map's keys are views into the `cle` strings of `elements_`. They stay valid because the
    // elements are immutable, the list keeps them alive and it cannot be copied.
    index_.positions.reserve(elements_.size());
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      const std::string& cle = elements_[i]->cle;
      // A repeated key keeps its first position, since `emplace` does not overwrite. The loop goes
      // on, but one empty or repeated key is enough to make the whole list unaddressable.
      if (cle.empty() || !index_.positions.emplace(cle, i).second)
        index_.adressable = false;
    }
    if (!tableau_)
      index_.adressable = false;
  });
  return index_;
}

// Order counts: the same elements in another order are not equal. Lists derived from one another
// share most pointers, so comparing pointers first avoids most string comparisons.
bool memesElements(const ListePubliee& a, const ListePubliee& b) {
  if (a.estTableau() != b.estTableau())
    return false;
  if (!a.estTableau())
    return *a.texte() == *b.texte();
  if (a.elements().size() != b.elements().size())
    return false;
  for (std::size_t i = 0; i < a.elements().size(); ++i) {
    const ElementPartage& x = a.elements()[i];
    const ElementPartage& y = b.elements()[i];
    if (x != y && (x->cle != y->cle || x->texte != y->texte))
      return false;
  }
  return true;
}

ListePartagee apresChangement(const ListePartagee& avant, const json::value& apres,
                              std::string_view cle, LecteurCle lecteur) {
  if (!apres.is_array())
    return std::make_shared<const ListePubliee>(apres, lecteur);
  return apresChangement(avant, apres.get_array(), cle, lecteur);
}

namespace {

/// The list after a change of the elements whose key `touche` accepts: the others are the same,
/// in the same order, before and after, and keep their texts; any other shape is serialised
/// anew.
template <typename Touche>
ListePartagee apresTouches(const ListePartagee& avant, const json::array& apres, Touche touche,
                           LecteurCle lecteur) {
  // With no earlier list, or one that was not an array, there are no texts to borrow.
  if (!avant || !avant->estTableau())
    return std::make_shared<const ListePubliee>(apres, lecteur);
  const std::vector<ElementPartage>& anciens = avant->elements();
  std::size_t suivant = 0;
  // Cursor over the old elements that should have survived: it skips the touched ones, hands out
  // the next and moves past it. Null means that none is left.
  const auto prochainAncien = [&]() -> const ElementPartage* {
    while (suivant < anciens.size() && touche(anciens[suivant]->cle))
      ++suivant;
    return suivant < anciens.size() ? &anciens[suivant++] : nullptr;
  };
  std::vector<ElementPartage> elements;
  elements.reserve(apres.size());
  // Old and new lists are walked in step. With old keys A, B, C and B touched, a new array A, B, C
  // reuses A, serialises B, then skips the old B and reuses C. If B was removed, the new array A,
  // C reuses both in the same way.
  for (const json::value& element : apres) {
    std::string cleElement = lecteur(element);
    if (touche(cleElement)) {
      elements.push_back(publierElement(element, lecteur));
      continue;
    }
    const ElementPartage* ancien = prochainAncien();
    // An untouched element that is new, missing or moved breaks the pairing, so the partial result
    // is dropped and the array is serialised whole. Only keys are compared: a changed element
    // whose key `touche` rejects would keep its old text.
    if (ancien == nullptr || (*ancien)->cle != cleElement)
      return std::make_shared<const ListePubliee>(apres, lecteur);
    elements.push_back(*ancien);
  }
  // An old untouched element left over means that one vanished without being declared, so the
  // pairing cannot be relied on.
  if (prochainAncien() != nullptr)
    return std::make_shared<const ListePubliee>(apres, lecteur);
  return std::make_shared<const ListePubliee>(std::move(elements));
}

}  // namespace

ListePartagee apresChangement(const ListePartagee& avant, const json::array& apres,
                              std::string_view cle, LecteurCle lecteur) {
  return apresTouches(
      avant, apres, [cle](std::string_view autre) { return autre == cle; }, lecteur);
}

ListePartagee apresChangements(const ListePartagee& avant, const json::value& apres,
                               const ClesTouchees& cles, LecteurCle lecteur) {
  if (!apres.is_array())
    return std::make_shared<const ListePubliee>(apres, lecteur);
  return apresTouches(
      avant, apres.get_array(), [&cles](std::string_view cle) { return cles.contains(cle); },
      lecteur);
}

// Linear search in publication order; the pointer returned shares the list, which outlives the
// publication if the caller keeps it.
ListePartagee Publication::table(std::string_view nom) const {
  for (const auto& [cle, liste] : tables) {
    if (cle == nom)
      return liste;
  }
  return nullptr;
}

// Calls `texte()` on each list just to fill its cache, so that later callers under the lock get
// the joined text without paying for it. A null argument leaves the matching member null, which
// `comparer` reads as not supplied.
PublicationPreparee preparerPublication(const json::value* structure, const json::object* tables,
                                        const json::array* tombstones) {
  PublicationPreparee preparee;
  if (structure != nullptr) {
    preparee.structure = std::make_shared<const ListePubliee>(*structure, &cleEnregistrement);
    (void)preparee.structure->texte();
  }
  if (tables != nullptr) {
    preparee.tables = publierTables(*tables);
    for (const auto& [nom, liste] : *preparee.tables)
      (void)liste->texte();  // joined now, outside the lock
  }
  if (tombstones != nullptr) {
    preparee.tombstones = std::make_shared<const ListePubliee>(*tombstones, &cleTombstone);
    (void)preparee.tombstones->texte();
  }
  return preparee;
}

PublicationPartagee publicationCourante(WifiState& etat) {
  // A matching revision is the sole freshness test, so whoever changes the published data must
  // also change `etat.revision`, or this keeps returning the old lists.
  if (etat.publication && etat.publication->revision == etat.revision)
    return etat.publication;
  auto publication = std::make_shared<Publication>();
  publication->revision = etat.revision;
  publication->structure = std::make_shared<const ListePubliee>(etat.structure, &cleEnregistrement);
  publication->tables = publierTables(etat.tables);
  publication->tombstones = std::make_shared<const ListePubliee>(etat.tombstones, &cleTombstone);
  // Kept in the state, so the next call at this revision returns the same object, and the next
  // mutation can derive from it.
  etat.publication = publication;
  return publication;
}

// Call it after the state has been changed and its revision advanced, with the earlier revision in
// `revisionAvant`. The history is written first, so the change is recorded even when the
// publication has to be dropped.
void publierApresMutation(WifiState& etat, std::string_view table, std::string_view id,
                          std::uint64_t revisionAvant, bool tombstonesChanges) {
  auto changements = std::make_shared<Changements>();
  changements->revision = etat.revision;
  changements->tables[std::string(table)].emplace(id);
  changements->tombstones = tombstonesChanges;
  noterChangements(etat, std::move(changements));

  // Deriving from any other revision would carry over texts that miss the changes in between.
  if (!etat.publication || etat.publication->revision != revisionAvant) {
    etat.publication.reset();
    return;
  }
  // This reference points into the publication that the last statement replaces, so it must not be
  // used after that assignment. Readers holding the old publication keep it unchanged.
  const Publication& avant = *etat.publication;
  auto publication = std::make_shared<Publication>();
  publication->revision = etat.revision;
  publication->structure = avant.structure;
  publication->tables.reserve(etat.tables.size());
  // The tables keep their order; only `table` changed.
  std::size_t i = 0;
  for (const auto& membre : etat.tables) {
    const std::string_view nom = membre.key();
    // Tries the same position first, which avoids a search by name for each table. If a table was
    // inserted ahead, positions shift and `avant.table(nom)` finds the list by name, or null for a
    // new table.
    const bool memePlace = i < avant.tables.size() && avant.tables[i].first == nom;
    ListePartagee liste = memePlace ? avant.tables[i].second : avant.table(nom);
    if (nom == table)
      liste = apresChangement(liste, membre.value(), id, &cleEnregistrement);
    else if (!liste)
      liste = std::make_shared<const ListePubliee>(membre.value(), &cleEnregistrement);
    publication->tables.emplace_back(std::string(nom), std::move(liste));
    ++i;
  }
  if (tombstonesChanges) {
    std::string cle(table);
    cle += '\n';
    cle += id;
    publication->tombstones =
        apresChangement(avant.tombstones, etat.tombstones, cle, &cleTombstone);
  } else {
    publication->tombstones = avant.tombstones;
  }
  etat.publication = std::move(publication);
}

// Merges by union, so a key touched in several revisions appears once, and a flag once raised
// stays raised. `revision` is left as it was.
void Changements::fusionner(const Changements& autre) {
  for (const auto& [table, cles] : autre.tables)
    tables[table].insert(cles.begin(), cles.end());
  structure = structure || autre.structure;
  tombstones = tombstones || autre.tombstones;
  comptes = comptes || autre.comptes;
  complet = complet || autre.complet;
}

namespace {

/// Adds to `cles` the keys whose element differs between the two lists; false when they cannot
/// be compared by key.
bool comparerListes(const ListePubliee& avant, const ListePubliee& apres,
                    std::set<std::string>& cles) {
  const ListePubliee::Index& indexAvant = avant.index();
  const ListePubliee::Index& indexApres = apres.index();
  if (!indexAvant.adressable || !indexApres.adressable)
    return false;
  // Two passes are needed: this one finds added and changed keys, the next finds removed ones.
  // With old keys A, B and new keys B, C, the first gives C (and B if its text differs), the
  // second gives A.
  for (const ElementPartage& element : apres.elements()) {
    const auto trouve = indexAvant.positions.find(element->cle);
    if (trouve == indexAvant.positions.end()) {
      cles.insert(element->cle);
      continue;
    }
    const ElementPartage& ancien = avant.elements()[trouve->second];
    if (ancien != element && ancien->texte != element->texte)
      cles.insert(element->cle);
  }
  for (const ElementPartage& ancien : avant.elements()) {
    if (!indexApres.positions.contains(ancien->cle))
      cles.insert(ancien->cle);
  }
  return true;
}

// Equal pointers, two nulls included, settle it without joining any text; a single null counts as
// different.
bool memeTexte(const ListePartagee& a, const ListePartagee& b) {
  return a == b || (a && b && *a->texte() == *b->texte());
}

}  // namespace

// Flags of members that `apres` lacks stay false, meaning not compared. `revision` is left at 0
// and must be set before the result goes to `noterChangements`, which checks it.
std::shared_ptr<Changements> comparer(const Publication& avant, const PublicationPreparee& apres) {
  auto changements = std::make_shared<Changements>();
  if (apres.structure)
    changements->structure = !memeTexte(avant.structure, apres.structure);
  if (apres.tombstones)
    changements->tombstones = !memeTexte(avant.tombstones, apres.tombstones);
  if (!apres.tables)
    return changements;
  for (const auto& [nom, liste] : *apres.tables) {
    const ListePartagee ancienne = avant.table(nom);
    if (ancienne == liste)
      continue;  // the same list: nothing to compare
    std::set<std::string> cles;
    if (!ancienne) {
      // A new table: every record is new.
      const ListePubliee::Index& index = liste->index();
      if (!index.adressable) {
        changements->complet = true;
        return changements;
      }
      for (const ElementPartage& element : liste->elements())
        cles.insert(element->cle);
    } else if (!comparerListes(*ancienne, *liste, cles)) {
      // Lists that cannot be compared by key still count as unchanged when their whole texts
      // match; otherwise the result becomes `complet`.
      if (memeTexte(ancienne, liste))
        continue;
      changements->complet = true;
      return changements;
    }
    if (!cles.empty())
      changements->tables.emplace(nom, std::move(cles));
  }
  for (const auto& [nom, liste] : avant.tables) {
    bool garde = false;
    for (const auto& nouvelle : *apres.tables)
      garde = garde || nouvelle.first == nom;
    if (!garde) {
      changements->complet = true;  // a table removed
      return changements;
    }
  }
  return changements;
}

void noterChangements(WifiState& etat, std::shared_ptr<const Changements> changements) {
  // The last revision covered: the newest entry's, or the base when there are no entries. The base
  // is the revision after which the first entry applies.
  const std::uint64_t derniere =
      etat.historique.empty() ? etat.historique_base : etat.historique.back()->revision;
  // Entries must follow one another without a gap. With base 10 and entries 11 and 12, revision 13
  // is appended, while 15 clears everything and makes 15 the new base.
  if (changements->complet || !etat.historique_valide || changements->revision != derniere + 1) {
    etat.historique.clear();
    etat.historique_base = changements->revision;
    etat.historique_valide = true;
    return;
  }
  etat.historique.push_back(std::move(changements));
  while (etat.historique.size() > HISTORIQUE_REVISIONS_MAX) {
    // The base moves up to the revision being dropped: with base 10, removing entry 11 makes the
    // base 11, so entry 12 is still base + 1.
    etat.historique_base = etat.historique.front()->revision;
    etat.historique.pop_front();
  }
}

namespace {

/// The entries of a contiguous history (a deque or a vector) after `depuis`.
template <typename Suite>
std::optional<std::vector<std::shared_ptr<const Changements>>>
suiteDepuis(bool valide, std::uint64_t base, std::uint64_t revision, const Suite& historique,
            std::uint64_t depuis) {
  if (!valide || depuis < base || depuis > revision)
    return std::nullopt;
  const std::uint64_t derniere = historique.empty() ? base : historique.back()->revision;
  if (derniere != revision)
    return std::nullopt;  // the revision moved without a record of what changed
  return std::vector<std::shared_ptr<const Changements>>(
      historique.begin() + static_cast<std::ptrdiff_t>(depuis - base), historique.end());
}

}  // namespace

std::optional<std::vector<std::shared_ptr<const Changements>>>
changementsDepuis(const WifiState& etat, std::uint64_t depuis) {
  return suiteDepuis(etat.historique_valide, etat.historique_base, etat.revision, etat.historique,
                     depuis);
}

std::shared_ptr<const HistoriqueFige> historiqueFige(WifiState& etat) {
  const auto& fige = etat.historique_fige;
  const bool courant =
      fige && fige->revision == etat.revision && fige->base == etat.historique_base &&
      fige->valide == etat.historique_valide &&
      fige->changements.size() == etat.historique.size() &&
      (etat.historique.empty() || fige->changements.back() == etat.historique.back());
  if (!courant) {
    auto nouveau = std::make_shared<HistoriqueFige>();
    nouveau->revision = etat.revision;
    nouveau->base = etat.historique_base;
    nouveau->valide = etat.historique_valide;
    nouveau->changements.assign(etat.historique.begin(), etat.historique.end());
    etat.historique_fige = std::move(nouveau);
  }
  return etat.historique_fige;
}

std::optional<std::vector<std::shared_ptr<const Changements>>>
changementsDepuis(const HistoriqueFige& historique, std::uint64_t depuis) {
  return suiteDepuis(historique.valide, historique.base, historique.revision,
                     historique.changements, depuis);
}

}  // namespace riviro::wifi
