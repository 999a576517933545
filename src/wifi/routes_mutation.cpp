// Changes submitted by secondary devices: roles, idempotence, versions, tombstones, and the
// pending `Mutation` kept for the owner's next pull.
#include "wifi/publication.hpp"
#include "wifi/routes_internes.hpp"
#include "wifi/snapshot.hpp"
#include "wifi/valeurs.hpp"

#include <algorithm>

namespace riviro::wifi {

namespace json = boost::json;

namespace {

// Gives the array of a table, creating it on first use: `tables[nom]` inserts a null for a new
// name, and the test below turns that null, or a value of another kind, into an empty array. The
// reference is good only until another table is added to `tables`.
json::array& tableau(json::object& tables, std::string_view nom) {
  json::value& valeur = tables[nom];
  if (!valeur.is_array())
    valeur = json::array();
  return valeur.get_array();
}

/// True when a tombstone was removed.
bool retirerTombstones(WifiState& etat, std::string_view table, std::string_view id) {
  auto& liste = etat.tombstones;
  const std::size_t avant = liste.size();
  liste.erase(std::remove_if(liste.begin(), liste.end(),
                             [&](const json::value& t) {
                               return t.is_object() && texte(t.get_object(), "table") == table &&
                                      texte(t.get_object(), "id") == id;
                             }),
              liste.end());
  // The size shrinks only when an entry matched, so the comparison tells the caller whether the
  // tombstone list changed.
  return liste.size() != avant;
}

// Searches the operations still remembered. An upsert drops the oldest ones past
// OPERATIONS_APPLIQUEES_MAX, and a dropped operation counts as new again.
bool dejaAppliquee(const WifiState& etat, std::string_view op) {
  return std::find(etat.applied_op_uuids.begin(), etat.applied_op_uuids.end(), op) !=
         etat.applied_op_uuids.end();
}

/// The largest of the stored version and the device's base version, plus one (saturating).
std::uint64_t versionSuivante(std::uint64_t stockee, std::optional<std::uint64_t> base) {
  const std::uint64_t plusGrande = std::max(stockee, base.value_or(0));
  // At the maximum the version stays put, because adding one would wrap it to 0 and no base
  // version could then conflict with it.
  return plusGrande == UINT64_MAX ? plusGrande : plusGrande + 1;
}

ResultatRoute appliquerUpsert(WifiState& etat, const json::object& corps, std::string_view table,
                              std::string_view op, std::string_view utilisateur,
                              std::int64_t maintenant_ms) {
  const json::value* brut = corps.if_contains("record");
  if (brut == nullptr || !brut->is_object())
    return {reponseErreur(400, "Enregistrement manquant.")};
  const std::string id(texte(brut->get_object(), "id"));
  if (id.empty())
    return {reponseErreur(400, "Identifiant d'enregistrement manquant.")};

  json::object* tables = &etat.tables;
  const json::value* existant = nullptr;
  if (const json::value* elements = tables->if_contains(table);
      elements != nullptr && elements->is_array()) {
    const auto& liste = elements->get_array();
    const auto trouve = std::find_if(liste.begin(), liste.end(),
                                     [&](const json::value& e) { return idDe(e) == id; });
    if (trouve != liste.end())
      existant = &*trouve;
  }
  const std::optional<std::uint64_t> base = entierNonSigne(corps, "base_version");
  std::uint64_t version = 1;
  std::string creeLe = horodatageIso(maintenant_ms);
  if (existant != nullptr) {
    const json::object& stocke = existant->get_object();
    const std::uint64_t versionStockee =
        entierNonSigne(stocke, "version_enregistrement").value_or(1);
    if (base && !estVrai(corps, "force") && *base < versionStockee) {
      return {
          reponseJson(409, {{"ok", false},
                            {"conflit", true},
                            {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                            {"current", stocke},
                            {"revision", etat.revision}})};
    }
    version = versionSuivante(versionStockee, base);
    if (const json::value* c = stocke.if_contains("cree_le"); c != nullptr && c->is_string())
      creeLe = c->get_string();
  }

  // Every check passed: apply.
  json::object record = brut->get_object();
  record["version_enregistrement"] = version;
  record["op_uuid"] = op;
  record["cree_le"] = creeLe;
  record["modifie_le"] = horodatageIso(maintenant_ms);
  record["est_formation"] = false;
  json::array& elements = tableau(etat.tables, table);
  const auto place = std::find_if(elements.begin(), elements.end(),
                                  [&](const json::value& e) { return idDe(e) == id; });
  if (place != elements.end())
    *place = record;
  else
    elements.push_back(record);
  const bool tombstoneRetire = retirerTombstones(etat, table, id);
  etat.applied_op_uuids.emplace_back(op);
  if (etat.applied_op_uuids.size() > OPERATIONS_APPLIQUEES_MAX) {
    const auto surplus =
        static_cast<std::ptrdiff_t>(etat.applied_op_uuids.size() - OPERATIONS_APPLIQUEES_MAX);
    etat.applied_op_uuids.erase(etat.applied_op_uuids.begin(),
                                etat.applied_op_uuids.begin() + surplus);
  }
  etat.mutations.emplace_back(json::object{{"op_uuid", op},
                                           {"type", "upsert"},
                                           {"table", table},
                                           {"record", record},
                                           {"utilisateur", utilisateur}});
  etat.revision += 1;
  publierApresMutation(etat, table, id, etat.revision - 1, tombstoneRetire);
  return {
      reponseJson(200, {{"ok", true}, {"record", std::move(record)}, {"revision", etat.revision}}),
      true};
}

// Compares no versions and succeeds even when no record has this id: the tombstone, the pending
// mutation and the new revision are recorded all the same.
ResultatRoute appliquerSuppression(WifiState& etat, const json::object& corps,
                                   std::string_view table, std::string_view op,
                                   std::string_view utilisateur, std::int64_t maintenant_ms) {
  const std::string id(texte(corps, "id"));
  if (id.empty())
    return {reponseErreur(400, "Identifiant à supprimer manquant.")};
  if (json::value* elements = etat.tables.if_contains(table);
      elements != nullptr && elements->is_array()) {
    auto& liste = elements->get_array();
    // Removes every record carrying the id, where the upsert replaces only the first match.
    liste.erase(std::remove_if(liste.begin(), liste.end(),
                               [&](const json::value& e) { return idDe(e) == id; }),
                liste.end());
  }
  // The earlier tombstone goes first, so deleting an id twice leaves one entry with the latest
  // date and user. The result is ignored because the list changes anyway, hence the `true` given
  // to the publication below.
  retirerTombstones(etat, table, id);
  etat.tombstones.emplace_back(json::object{{"table", table},
                                            {"id", id},
                                            {"deleted_at", horodatageIso(maintenant_ms)},
                                            {"deleted_by", utilisateur}});
  etat.applied_op_uuids.emplace_back(op);
  etat.mutations.emplace_back(json::object{{"op_uuid", op},
                                           {"type", "delete"},
                                           {"table", table},
                                           {"id", id},
                                           {"utilisateur", utilisateur}});
  etat.revision += 1;
  publierApresMutation(etat, table, id, etat.revision - 1, true);
  return {reponseJson(200, {{"ok", true}, {"revision", etat.revision}}), true};
}

}  // namespace

ResultatRoute routeMutation(WifiState& etat, const http::Requete& requete,
                            std::int64_t maintenant_ms) {
  SessionVerifiee verifiee = verifierSession(etat, requete, maintenant_ms);
  if (verifiee.refus)
    return {std::move(*verifiee.refus)};
  const json::object& compte = *verifiee.compte;
  const std::string_view roleBrut = texte(compte, "role");
  const std::string role(roleBrut.empty() ? "lecteur" : roleBrut);
  const std::string_view identifiant = texte(compte, "identifiant");
  const std::string utilisateur(identifiant.empty() ? "collab" : identifiant);

  const std::shared_ptr<const json::object> lu = corpsObjet(requete);
  const json::object& corps = *lu;
  const std::string table(texte(corps, "table"));
  const std::string op(texte(corps, "op_uuid"));
  const std::string_view type = texte(corps, "type");
  if (role == "lecteur")
    return {reponseErreur(403, "Rôle Lecteur : accès strictement en lecture seule.")};
  if (type == "delete" && role == "operateur")
    return {reponseErreur(
        403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.")};
  if (table.empty() || op.empty())
    return {reponseErreur(400, "Paramètres de mutation incomplets (table/op_uuid).")};
  if (dejaAppliquee(etat, op))
    return {reponseJson(200, {{"ok", true}, {"idempotent", true}, {"revision", etat.revision}})};
  if (type == "upsert")
    return appliquerUpsert(etat, corps, table, op, utilisateur, maintenant_ms);
  if (type == "delete")
    return appliquerSuppression(etat, corps, table, op, utilisateur, maintenant_ms);
  return {reponseErreur(400, "Type de mutation inconnu.")};
}

}  // namespace riviro::wifi
