#include "wifi/snapshot_partiel.hpp"

#include "wifi/valeurs.hpp"

#include <map>
#include <unordered_map>
#include <unordered_set>

namespace riviro::wifi {

namespace json = boost::json;

namespace {

std::variant<ChangementsTable, std::string> lireChangementsTable(std::string_view nom,
                                                                 json::value& valeur) {
  const std::string table = "table « " + std::string(nom) + " » : ";
  if (!valeur.is_object())
    return table + "un objet est attendu";
  json::object& objet = valeur.get_object();
  ChangementsTable changements;
  std::unordered_set<std::string> ids;
  if (json::value* maj = objet.if_contains("maj")) {
    if (!maj->is_array())
      return table + "« maj » doit être une liste";
    for (json::value& enregistrement : maj->get_array()) {
      if (!enregistrement.is_object())
        return table + "chaque fiche de « maj » doit être un objet";
      const std::string_view id = texte(enregistrement.get_object(), "id");
      if (id.empty() || !ids.emplace(id).second)
        return table + "identifiant de fiche manquant ou répété";
      changements.maj.push_back(std::move(enregistrement.get_object()));
    }
  }
  const auto lireIds = [&](std::string_view cle,
                           std::vector<std::string>& liste) -> std::optional<std::string> {
    json::value* valeurs = objet.if_contains(cle);
    if (valeurs == nullptr)
      return std::nullopt;
    if (!valeurs->is_array())
      return table + "« " + std::string(cle) + " » doit être une liste";
    for (const json::value& id : valeurs->get_array()) {
      if (!id.is_string() || id.get_string().empty())
        return table + "« " + std::string(cle) + " » ne doit contenir que des identifiants";
      liste.emplace_back(id.get_string());
    }
    return std::nullopt;
  };
  if (auto erreur = lireIds("supprimes", changements.supprimes))
    return *erreur;
  for (const std::string& id : changements.supprimes) {
    if (ids.contains(id))
      return table + "une fiche ne peut être à la fois modifiée et supprimée";
  }
  if (objet.contains("ordre")) {
    changements.ordre.emplace();
    if (auto erreur = lireIds("ordre", *changements.ordre))
      return *erreur;
  }
  return changements;
}

/// True when `ordre` lists, once each, exactly the ids the table holds after the changes
/// (`base`: the base table's index, null for a table the base lacks).
bool ordreValide(const ChangementsTable& changements, const ListePubliee::Index* base) {
  // The caller must have checked that `ordre` is present.
  const std::vector<std::string>& ordre = *changements.ordre;
  std::unordered_set<std::string_view> maj;
  for (const json::object& enregistrement : changements.maj)
    maj.insert(texte(enregistrement, "id"));
  // As a set, an id removed twice is subtracted only once from the expected count.
  const std::unordered_set<std::string_view> supprimes(changements.supprimes.begin(),
                                                       changements.supprimes.end());
  // Counts the records after the changes. With base a, b, c, removed b and x, and upserted c and
  // d: 3, minus 1 for b (x is unknown), plus 1 for d (c already counts), so `ordre` must hold 3
  // ids.
  std::size_t attendus = 0;
  if (base != nullptr) {
    attendus = base->positions.size();
    for (const std::string_view id : supprimes)
      attendus -= base->positions.contains(id) ? 1 : 0;
  }
  for (const std::string_view id : maj)
    attendus += base != nullptr && base->positions.contains(id) ? 0 : 1;
  if (ordre.size() != attendus)
    return false;
  // With the size already right, refusing unknown and repeated ids is enough to prove that none is
  // missing.
  std::unordered_set<std::string_view> vus;
  for (const std::string& id : ordre) {
    const bool connu = maj.contains(id) ||
                       (base != nullptr && base->positions.contains(id) && !supprimes.contains(id));
    if (!connu || !vus.insert(id).second)
      return false;
  }
  return true;
}

/// Adds to `cles` the keys whose elements differ between the base's list and the published one
/// (the mutations applied since the base).
void ajouterDifferences(const ListePubliee& base, const ListePubliee& publiee, ClesTouchees& cles) {
  const auto& positionsBase = base.index().positions;
  const auto& positionsPubliee = publiee.index().positions;
  for (const ElementPartage& element : publiee.elements()) {
    const auto trouve = positionsBase.find(element->cle);
    if (trouve == positionsBase.end()) {
      // Added by a mutation since the base.
      cles.insert(element->cle);
      continue;
    }
    const ElementPartage& ancien = base.elements()[trouve->second];
    // Comparing the pointers first avoids comparing the texts of elements both lists share.
    if (ancien != element && ancien->texte != element->texte)
      cles.insert(element->cle);
  }
  // The first pass walks the published list only, so records a mutation deleted have to be found
  // from the base's side.
  for (const ElementPartage& element : base.elements()) {
    if (!positionsPubliee.contains(element->cle))
      cles.insert(element->cle);
  }
}

/// One table of the owner's snapshot rebuilt from its base list and its changes: the records
/// (those left alone moved out of the state's current table when it holds them unchanged) and
/// their texts. `base`, `publiee` and `courante` are null for a table the base lacks.
std::pair<json::array, ListePartagee>
reconstruire(const ListePubliee* base, const ListePubliee* publiee, json::array* courante,
             ChangementsTable* changements, ClesTouchees& cles) {
  // The views in `maj` point into these strings, so the vector is filled completely before the map
  // is built. They are copies because the records themselves are moved out further down.
  std::vector<std::string> idsMaj;
  std::unordered_map<std::string_view, std::size_t> maj;
  std::unordered_set<std::string_view> supprimes;
  if (changements != nullptr) {
    idsMaj.reserve(changements->maj.size());
    for (const json::object& enregistrement : changements->maj)
      idsMaj.emplace_back(texte(enregistrement, "id"));
    for (std::size_t i = 0; i < idsMaj.size(); ++i) {
      maj.emplace(idsMaj[i], i);
      // An upserted id counts as touched even when its record is the same as before.
      cles.insert(idsMaj[i]);
    }
    for (const std::string& id : changements->supprimes) {
      supprimes.insert(id);
      cles.insert(id);
    }
  }
  // Without an explicit order a replaced record keeps its place. Base a, b, c with a removed and
  // b, d upserted gives b, c, d.
  std::vector<std::string_view> ordre;
  if (changements != nullptr && changements->ordre) {
    ordre.assign(changements->ordre->begin(), changements->ordre->end());
  } else {
    if (base != nullptr) {
      for (const ElementPartage& element : base->elements()) {
        if (!supprimes.contains(element->cle))
          ordre.push_back(element->cle);
      }
    }
    for (const std::string& id : idsMaj) {
      if (base == nullptr || !base->index().positions.contains(id))
        ordre.push_back(id);
    }
  }
  json::array tableau;
  tableau.reserve(ordre.size());
  std::vector<ElementPartage> elements;
  elements.reserve(ordre.size());
  for (const std::string_view id : ordre) {
    if (const auto m = maj.find(id); m != maj.end()) {
      json::object& enregistrement = changements->maj[m->second];
      // The text is made before the record is moved into the table.
      elements.push_back(std::make_shared<const ElementPublie>(
          ElementPublie{std::string(id), json::serialize(enregistrement)}));
      tableau.emplace_back(std::move(enregistrement));
      continue;
    }
    // An id outside `maj` comes from the base, either copied from it above or checked by
    // ordreValide. For a table the base lacks every id is in `maj`, so the null `base` and
    // `publiee` are not read here.
    const ElementPartage& element = base->elements()[base->index().positions.at(id)];
    elements.push_back(element);
    const auto p = publiee->index().positions.find(id);
    // The state's record equals the owner's only if its published text is still the base's.
    // Otherwise a mutation replaced or deleted it, and the owner's record must be parsed again
    // from the base's text.
    if (p != publiee->index().positions.end() &&
        (publiee->elements()[p->second] == element ||
         publiee->elements()[p->second]->texte == element->texte)) {
      // The published position serves as index into the current array, which is why
      // appliquerSnapshotPartiel compares their sizes. The slot is emptied by the move, so an id
      // listed twice would read a hollow record; ordreValide refuses such an order.
      tableau.push_back(std::move((*courante)[p->second]));
    } else {
      tableau.push_back(json::parse(element->texte));  // changed by a mutation since the base
    }
  }
  return {std::move(tableau), std::make_shared<const ListePubliee>(std::move(elements))};
}

/// One table of the base and what becomes of it.
struct PlanTable {
  // Points into the base, which appliquerSnapshotPartiel keeps alive through its shared pointer.
  const std::string* nom = nullptr;
  ListePartagee base;
  ListePartagee publiee;
  // Set only for a table to rebuild. It points into the state's tables, so these must not gain or
  // lose members until the rebuild is done.
  json::array* courante = nullptr;
  // Null when the changes do not mention the table.
  ChangementsTable* changements = nullptr;
  bool telleQuelle = false;  // no change, no mutation since the base: kept as it is
};

}  // namespace

std::variant<SnapshotPartiel, std::string> analyserSnapshotPartiel(std::string_view base,
                                                                   std::string_view texteJson) {
  boost::system::error_code erreur;
  json::value valeur = json::parse(texteJson, erreur);
  if (erreur)
    return erreur.message();
  if (!valeur.is_object())
    return std::string("un objet JSON est attendu");
  json::object& objet = valeur.get_object();
  SnapshotPartiel partiel;
  partiel.base = std::string(base);
  json::value tables;
  if (json::value* membre = objet.if_contains("tables")) {
    tables = std::move(*membre);
    objet.erase("tables");
  }
  partiel.membres = extraireSnapshot(objet);
  if (tables.is_null())
    return partiel;
  if (!tables.is_object())
    return std::string("« tables » doit être un objet");
  for (auto& membre : tables.get_object()) {
    auto lu = lireChangementsTable(membre.key(), membre.value());
    if (auto* raison = std::get_if<std::string>(&lu))
      return std::move(*raison);
    partiel.tables.emplace_back(std::string(membre.key()),
                                std::move(std::get<ChangementsTable>(lu)));
  }
  return partiel;
}

bool appliquerSnapshotPartiel(WifiState& etat, SnapshotPartiel&& partiel) {
  // This copy of the pointer keeps the base alive to the end, whatever happens to the state's own
  // pointer; the plans refer to its names.
  const std::shared_ptr<const BaseProprietaire> base = etat.base_proprietaire;
  if (!base || base->jeton != partiel.base || !base->tables)
    return false;
  // A publication of another revision would not describe the state's current tables, and the
  // rebuild relies on its texts and positions.
  const PublicationPartagee publication =
      etat.publication && etat.publication->revision == etat.revision ? etat.publication : nullptr;
  if (!publication)
    return false;
  // Points into `partiel.tables`, which must not be resized meanwhile. The loop over the base
  // erases the entries it finds, so those left are the tables the base lacks.
  std::map<std::string_view, ChangementsTable*> changees;
  for (auto& [nom, changements] : partiel.tables)
    changees.emplace(nom, &changements);

  // First every check, so that a refusal leaves the state as it was.
  std::vector<PlanTable> plans;
  plans.reserve(base->tables->size());
  for (const auto& [nom, liste] : *base->tables) {
    PlanTable plan;
    plan.nom = &nom;
    plan.base = liste;
    plan.publiee = publication->table(nom);
    json::value* courante = etat.tables.if_contains(nom);
    if (!plan.publiee || courante == nullptr)
      return false;
    if (const auto trouve = changees.find(nom); trouve != changees.end()) {
      plan.changements = trouve->second;
      changees.erase(trouve);
    }
    // An untouched table is kept whole whatever its shape; only a table to rebuild must be a list
    // of addressable records and pass the checks below.
    plan.telleQuelle = plan.changements == nullptr &&
                       (plan.publiee == liste || memesElements(*plan.publiee, *liste));
    if (!plan.telleQuelle) {
      if (!liste->estTableau() || !liste->index().adressable || !plan.publiee->estTableau() ||
          !plan.publiee->index().adressable || !courante->is_array() ||
          courante->get_array().size() != plan.publiee->elements().size())
        return false;
      plan.courante = &courante->get_array();
      if (plan.changements != nullptr && plan.changements->ordre &&
          !ordreValide(*plan.changements, &liste->index()))
        return false;
    }
    plans.push_back(plan);
  }
  // With no base, `ordre` can list only the upserted ids, and removals have no effect.
  for (const auto& [nom, changements] : changees) {
    if (changements->ordre && !ordreValide(*changements, nullptr))
      return false;
  }

  // The owner's tables as the whole snapshot would carry them, and their texts.
  json::object tables;
  // The lists as the owner sent them, without the pending mutations; they become the tables of the
  // next base.
  std::vector<std::pair<std::string, ListePartagee>> listesProprietaire;
  std::map<std::string, ClesTouchees, std::less<>> touchees;
  for (PlanTable& plan : plans) {
    if (plan.telleQuelle) {
      // (looked up, never through operator[], which may grow the object and move its members)
      tables[*plan.nom] = std::move(*etat.tables.if_contains(*plan.nom));
      listesProprietaire.emplace_back(*plan.nom, plan.base);
      continue;
    }
    ClesTouchees& cles = touchees[*plan.nom];
    // The touched keys are relative to the published list, so older mutations count too. If the
    // base has a=1 and a mutation published a=2, the rebuilt table holds a=1 again, and without
    // this key the published text of a would pass for current.
    ajouterDifferences(*plan.base, *plan.publiee, cles);
    auto [tableau, liste] =
        reconstruire(plan.base.get(), plan.publiee.get(), plan.courante, plan.changements, cles);
    tables[*plan.nom] = std::move(tableau);
    listesProprietaire.emplace_back(*plan.nom, std::move(liste));
  }
  for (auto& [nom, changements] : partiel.tables) {
    if (tables.contains(nom))
      continue;
    // A table the base lacks is made of its upserted records alone.
    auto [tableau, liste] = reconstruire(nullptr, nullptr, nullptr, &changements, touchees[nom]);
    tables[nom] = std::move(tableau);
    listesProprietaire.emplace_back(nom, std::move(liste));
  }
  // The pending mutations replayed on them, as on a whole snapshot.
  rejouerMutations(tables, etat.mutations);
  // The replay can change records the owner did not mention, and those need new texts as well.
  for (auto& [nom, cles] : clesDesMutations(etat.mutations))
    touchees[nom].insert(cles.begin(), cles.end());

  PublicationPreparee preparee;
  preparee.tables.emplace();
  for (const auto& membre : tables) {
    const ListePartagee ancienne = publication->table(membre.key());
    const auto cles = touchees.find(membre.key());
    // A published list is reused as it stands only when no key set was recorded for the table.
    ListePartagee liste =
        cles == touchees.end() && ancienne
            ? ancienne
            : apresChangements(ancienne, membre.value(),
                               cles != touchees.end() ? cles->second : ClesTouchees{},
                               &cleEnregistrement);
    preparee.tables->emplace_back(std::string(membre.key()), std::move(liste));
  }

  // The other members: the changed ones from the changes, the others as in the base.
  auto proprietaire = std::make_shared<BaseProprietaire>();
  Snapshot& membres = partiel.membres;
  Snapshot snapshot;
  // Fills the new base and the snapshot with separate copies, as the snapshot's values are swapped
  // into the state. A member that extraireSnapshot left absent keeps the base's value.
  const auto choisir = [](auto& nouveau, const auto& ancien, auto& dansBase, auto& dansSnapshot) {
    if (nouveau)
      dansBase = nouveau;
    else
      dansBase = ancien;
    dansSnapshot = dansBase;
  };
  choisir(membres.app_nom, base->app_nom, proprietaire->app_nom, snapshot.app_nom);
  choisir(membres.app_version, base->app_version, proprietaire->app_version, snapshot.app_version);
  choisir(membres.identifiant_paquet, base->identifiant_paquet, proprietaire->identifiant_paquet,
          snapshot.identifiant_paquet);
  choisir(membres.comptes, base->comptes, proprietaire->comptes, snapshot.comptes);
  choisir(membres.invitations, base->invitations, proprietaire->invitations, snapshot.invitations);
  if (membres.structure) {
    preparee.structure =
        std::make_shared<const ListePubliee>(json::value(*membres.structure), &cleEnregistrement);
    proprietaire->structure = membres.structure;
    // The move comes last, after the serialised list and the new base have taken their copies.
    snapshot.structure = std::move(membres.structure);
  } else if (base->structure) {
    preparee.structure = base->listeStructure;
    proprietaire->structure = base->structure;
    snapshot.structure = base->structure;
  }
  if (membres.tombstones) {
    preparee.tombstones = std::make_shared<const ListePubliee>(*membres.tombstones, &cleTombstone);
    proprietaire->tombstones = membres.tombstones;
    snapshot.tombstones = std::move(membres.tombstones);
  } else if (base->tombstones) {
    preparee.tombstones = base->listeTombstones;
    proprietaire->tombstones = base->tombstones;
    // Comparing pointers is enough: if equal lists had different pointers, the only cost would be
    // a copy of the base's tombstones.
    if (publication->tombstones == base->listeTombstones)
      snapshot.tombstones = std::move(etat.tombstones);  // the same, as no device changed them
    else
      snapshot.tombstones = base->tombstones;
  }
  snapshot.tables = std::move(tables);

  // The whole list was replayed above under the same lock, so appliquerSnapshot has no mutation
  // left to replay.
  preparee.mutationsRejouees = etat.mutations.size();
  preparee.tirages = etat.tirages;
  preparee.changements = comparer(*publication, preparee);
  // Puts the published list back in place of an equal new one, so that later comparisons by
  // pointer succeed at once.
  const auto reprendre = [](ListePartagee& nouvelle, const ListePartagee& ancienne) {
    if (nouvelle && ancienne && nouvelle != ancienne && memesElements(*nouvelle, *ancienne))
      nouvelle = ancienne;
  };
  reprendre(preparee.structure, publication->structure);
  reprendre(preparee.tombstones, publication->tombstones);
  for (auto& [nom, liste] : *preparee.tables)
    reprendre(liste, publication->table(nom));
  preparee.base = publication;
  // Must follow the `reprendre` calls: the new base then holds the same pointers as the
  // publication, which the tombstones test above relies on at the next snapshot by changes.
  proprietaire->listeStructure = preparee.structure;
  proprietaire->listeTombstones = preparee.tombstones;
  proprietaire->tables = std::move(listesProprietaire);
  preparee.proprietaire = std::move(proprietaire);
  // Until this call the state's tables contain emptied values, so nothing between the rebuild and
  // here may return early.
  appliquerSnapshot(etat, std::move(snapshot), &preparee);
  return true;
}

}  // namespace riviro::wifi
