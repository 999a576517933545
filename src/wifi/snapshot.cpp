#include "wifi/snapshot.hpp"

#include "wifi/valeurs.hpp"

#include <algorithm>
#include <unordered_map>

namespace riviro::wifi {

namespace json = boost::json;

namespace {

std::optional<std::string> texteSiPresent(const json::object& objet, std::string_view cle) {
  const json::value* valeur = objet.if_contains(cle);
  if (valeur == nullptr || !valeur->is_string())
    return std::nullopt;
  return std::string(valeur->get_string());
}

template <typename T>
std::optional<T> extraire(json::object& objet, std::string_view cle) {
  json::value* valeur = objet.if_contains(cle);
  if (valeur == nullptr)
    return std::nullopt;
  if constexpr (std::is_same_v<T, json::array>) {
    if (valeur->is_array())
      return std::move(valeur->get_array());
  } else {
    if (valeur->is_object())
      return std::move(valeur->get_object());
  }
  return std::nullopt;
}

json::array& tableau(json::object& tables, std::string_view nom) {
  json::value& valeur = tables[nom];
  if (!valeur.is_array())
    valeur = json::array();
  return valeur.get_array();
}

void revoquerSessionsOrphelines(WifiState& etat) {
  // A session stays only when the first account with its `id` is active.
  std::unordered_map<std::string_view, bool> actifs;
  for (const json::value& compte : etat.comptes) {
    if (compte.is_object())
      actifs.try_emplace(texte(compte.get_object(), "id"), estVrai(compte.get_object(), "actif"));
  }
  for (json::value& session : etat.sessions) {
    if (!session.is_object())
      continue;
    json::object& objet = session.get_object();
    const json::value* compteId = objet.if_contains("compte_id");
    const bool trouve = compteId != nullptr && compteId->is_string();
    const auto compte = trouve ? actifs.find(compteId->get_string()) : actifs.end();
    if (compte == actifs.end() || !compte->second)
      objet["revoquee"] = true;
  }
}

}  // namespace

std::string_view idDe(const json::value& enregistrement) {
  if (!enregistrement.is_object())
    return {};
  return texte(enregistrement.get_object(), "id");
}

std::variant<Snapshot, std::string> analyserSnapshot(std::string_view texteSnapshot) {
  boost::system::error_code erreur;
  json::value valeur = json::parse(texteSnapshot, erreur);
  if (erreur)
    return erreur.message();
  if (!valeur.is_object())
    return std::string("un objet JSON est attendu");
  json::object& objet = valeur.get_object();
  Snapshot snapshot;
  snapshot.app_nom = texteSiPresent(objet, "app_nom");
  snapshot.app_version = texteSiPresent(objet, "app_version");
  snapshot.identifiant_paquet = texteSiPresent(objet, "identifiant_paquet");
  snapshot.structure = extraire<json::object>(objet, "structure");
  snapshot.comptes = extraire<json::array>(objet, "comptes");
  snapshot.invitations = extraire<json::array>(objet, "invitations");
  snapshot.tables = extraire<json::object>(objet, "tables");
  snapshot.tombstones = extraire<json::array>(objet, "tombstones");
  return snapshot;
}

void rejouerMutations(json::object& tables, const json::array& mutations) {
  for (const json::value& valeur : mutations) {
    if (!valeur.is_object())
      continue;
    const json::object& mutation = valeur.get_object();
    json::array& elements = tableau(tables, texte(mutation, "table"));
    const std::string_view type = texte(mutation, "type");
    if (type == "upsert") {
      const json::value* record = mutation.if_contains("record");
      if (record == nullptr)
        continue;
      const std::string_view id = idDe(*record);
      auto existant = std::find_if(elements.begin(), elements.end(),
                                   [&](const json::value& e) { return idDe(e) == id; });
      if (existant != elements.end())
        *existant = *record;
      else
        elements.push_back(*record);
    } else if (type == "delete") {
      const std::string id(texte(mutation, "id"));
      elements.erase(std::remove_if(elements.begin(), elements.end(),
                                    [&](const json::value& e) { return idDe(e) == id; }),
                     elements.end());
    }
  }
}

void appliquerSnapshot(WifiState& etat, Snapshot&& snapshot) {
  // Values are swapped, not assigned: the replaced ones go back into `snapshot`, so the caller
  // frees them after releasing the lock.
  if (snapshot.app_nom)
    std::swap(etat.app_nom, *snapshot.app_nom);
  if (snapshot.app_version)
    std::swap(etat.app_version, *snapshot.app_version);
  if (snapshot.identifiant_paquet)
    std::swap(etat.identifiant_paquet, *snapshot.identifiant_paquet);
  if (snapshot.structure) {
    json::value structure(std::move(*snapshot.structure));
    std::swap(etat.structure, structure);
  }
  if (snapshot.comptes && !etat.comptes_maj) {
    std::swap(etat.comptes, *snapshot.comptes);
    revoquerSessionsOrphelines(etat);
  }
  if (snapshot.invitations && !etat.invitations_maj)
    std::swap(etat.invitations, *snapshot.invitations);
  if (snapshot.tables) {
    rejouerMutations(*snapshot.tables, etat.mutations);
    std::swap(etat.tables, *snapshot.tables);
    etat.tables_json.reset();
  }
  if (snapshot.tombstones)
    std::swap(etat.tombstones, *snapshot.tombstones);
  etat.revision += 1;
}

}  // namespace riviro::wifi
