#include "wifi/routes_internes.hpp"

#include "wifi/gzip.hpp"
#include "wifi/valeurs.hpp"

namespace riviro::wifi {

namespace json = boost::json;

http::Reponse reponseJson(int code, const json::object& corps) {
  return http::Reponse{code, std::string(TYPE_JSON), json::serialize(corps), {}};
}

http::Reponse reponseErreur(int code, std::string_view message) {
  return reponseJson(code, json::object{{"ok", false}, {"erreur", message}});
}

// Malformed JSON and JSON that is not an object both give an empty object, never null. Routes
// therefore see missing fields and answer with their own errors, without a separate parsing check.
std::shared_ptr<const json::object> lireCorpsJson(std::string_view corps) {
  boost::system::error_code erreur;
  json::value valeur = json::parse(corps, erreur);
  if (erreur || !valeur.is_object())
    return std::make_shared<const json::object>();
  return std::make_shared<const json::object>(std::move(valeur.get_object()));
}

std::shared_ptr<const json::object> corpsObjet(const http::Requete& requete) {
  // A body already parsed is shared as it is; otherwise the raw text is parsed on this call, so
  // calling twice can mean parsing twice.
  return requete.corpsJson ? requete.corpsJson : lireCorpsJson(requete.corps);
}

// Only the stored side is lowercased here: the caller must pass `identifiant` already in lower
// case, or an account will not be found.
json::object* compteParIdentifiant(WifiState& etat, std::string_view identifiant) {
  for (json::value& compte : etat.comptes) {
    if (compte.is_object() && minuscules(texte(compte.get_object(), "identifiant")) == identifiant)
      return &compte.get_object();
  }
  return nullptr;
}

json::object* compteParId(WifiState& etat, std::string_view id) {
  for (json::value& compte : etat.comptes) {
    if (compte.is_object() && texte(compte.get_object(), "id") == id)
      return &compte.get_object();
  }
  return nullptr;
}

json::object vuePublique(const json::object& compte) {
  // Works on a copy, so the erasures leave the stored account and its hashes intact. A new secret
  // field must be added to this list, or it will be sent out with the view.
  json::object vue = compte;
  vue.erase("sel_hex");
  vue.erase("pin_hash_hex");
  vue.erase("mot_de_passe_hash_hex");
  return vue;
}

// Returns the first match. For "a=1&b", asking for `b` gives an empty string, whereas `c` gives
// `nullopt`, so present without a value and absent stay distinct. Names are compared as sent; only
// the value is URL-decoded.
std::optional<std::string> parametre(std::string_view requete, std::string_view nom) {
  while (true) {
    const std::size_t et = requete.find('&');
    const std::string_view partie = requete.substr(0, et);
    const std::size_t egal = partie.find('=');
    if (partie.substr(0, egal) == nom)
      return egal == std::string_view::npos ? std::string()
                                            : http::decoderUrl(partie.substr(egal + 1));
    if (et == std::string_view::npos)
      return std::nullopt;
    requete.remove_prefix(et + 1);
  }
}

void terminer(ResultatRoute& resultat) {
  if (resultat.completer) {
    // Moved out and cleared before the call, so a second `terminer` on the same result does
    // nothing. The step receives the reply by way of `resultat`, and may act on it where its
    // signature allows.
    auto completer = std::move(resultat.completer);
    resultat.completer = nullptr;
    completer(resultat.reponse);
  }
}

namespace {

/// `sel_hex`, `a_mot_de_passe` and `premier_acces` of an account, as the salt and join routes
/// give them.
void ajouterInfosSel(json::object& reponse, const json::object& compte) {
  reponse["sel_hex"] = texte(compte, "sel_hex");
  // Tells whether a password hash is stored, without giving the hash itself.
  reponse["a_mot_de_passe"] = !texte(compte, "mot_de_passe_hash_hex").empty();
  reponse["premier_acces"] = estVrai(compte, "premier_acces");
}

ResultatRoute routeInfo(const WifiState& etat) {
  // The default name stays when the structure is not an object or `nomOrganisme` is not a string.
  // The view may point into the state, which is fine because the JSON reply is built before
  // returning.
  std::string_view nom = "Mon Entreprise";
  if (etat.structure.is_object()) {
    if (const json::value* n = etat.structure.get_object().if_contains("nomOrganisme");
        n != nullptr && n->is_string())
      nom = n->get_string();
  }
  return {reponseJson(200, {{"mode_principal", true},
                            {"app_nom", etat.app_nom},
                            {"app_version", etat.app_version},
                            {"structure_nom", nom},
                            {"revision", etat.revision}})};
}

ResultatRoute routeSel(WifiState& etat, const http::Requete& requete) {
  // Trimmed and lowercased as `compteParIdentifiant` requires; a missing parameter becomes an
  // empty string.
  const std::string identifiant =
      minuscules(rogner(parametre(requete.requete, "identifiant").value_or(std::string())));
  const json::object* compte = compteParIdentifiant(etat, identifiant);
  if (compte == nullptr)
    return {reponseErreur(404, "Identifiant collaborateur introuvable sur l'appareil maître.")};
  if (!estVrai(*compte, "actif"))
    return {reponseErreur(403, "Ce compte a été révoqué par le Propriétaire.")};
  json::object reponse{{"ok", true}};
  ajouterInfosSel(reponse, *compte);
  return {reponseJson(200, reponse)};
}

json::object* invitationParCode(WifiState& etat, std::string_view code) {
  for (json::value& invitation : etat.invitations) {
    if (invitation.is_object() && texte(invitation.get_object(), "code") == code)
      return &invitation.get_object();
  }
  return nullptr;
}

ResultatRoute routeRejoindre(WifiState& etat, const http::Requete& requete,
                             std::int64_t maintenant_ms) {
  const std::shared_ptr<const json::object> lu = corpsObjet(requete);
  const json::object& corps = *lu;
  json::object* invitation = invitationParCode(etat, rogner(texte(corps, "code")));
  if (invitation == nullptr)
    return {reponseErreur(404, "Code d'invitation introuvable sur l'appareil maître.")};
  const std::string_view statut = texte(*invitation, "statut");
  if (statut == "consommee")
    return {reponseErreur(400, "Cette invitation a déjà été utilisée.")};
  if (statut == "annulee")
    return {reponseErreur(400, "Cette invitation a été annulée.")};
  const auto expire = entier(*invitation, "expire_le_ms");
  if (expire && *expire > 0 && *expire < maintenant_ms) {
    (*invitation)["statut"] = "expiree";
    etat.invitations_maj = true;
    return {reponseErreur(
        400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.")};
  }
  const std::string_view collaborateur = texte(*invitation, "collaborateur_id");
  const std::string identifiant = minuscules(texte(*invitation, "identifiant"));
  const json::object* compte = nullptr;
  for (const json::value& valeur : etat.comptes) {
    if (!valeur.is_object())
      continue;
    const json::object& c = valeur.get_object();
    if (texte(c, "id") == collaborateur || minuscules(texte(c, "identifiant")) == identifiant) {
      compte = &c;
      break;
    }
  }
  if (compte == nullptr)
    return {reponseErreur(404, "Compte collaborateur associé introuvable.")};
  if (!estVrai(*compte, "actif"))
    return {reponseErreur(403, "Ce compte collaborateur a été révoqué.")};

  (*invitation)["statut"] = "reservee";
  etat.invitations_maj = true;
  const std::string_view role = texte(*compte, "role");
  json::object reponse{{"ok", true},
                       {"identifiant", texte(*compte, "identifiant")},
                       {"nom_complet", texte(*compte, "nom_complet")},
                       {"role", role.empty() ? "operateur" : role}};
  ajouterInfosSel(reponse, *compte);
  return {reponseJson(200, reponse)};
}

}  // namespace

bool requeteStatique(const http::Requete& requete) {
  if (requete.methode != "GET" && requete.methode != "HEAD")
    return false;
  if (requete.methode == "HEAD")
    return true;
  const std::string& chemin = requete.chemin;
  return chemin != "/api/wifi/info" && chemin != "/api/wifi/salt" && chemin != "/api/wifi/snapshot";
}

ResultatRoute router(WifiState& etat, const http::Requete& requete, std::int64_t maintenant_ms,
                     const ContexteRoutes& contexte) {
  const std::string& methode = requete.methode;
  const std::string& chemin = requete.chemin;
  if (methode == "OPTIONS")
    return {http::Reponse{204, "text/plain", {}, {}}};
  if (methode == "GET") {
    if (chemin == "/api/wifi/info")
      return routeInfo(etat);
    if (chemin == "/api/wifi/salt")
      return routeSel(etat, requete);
    if (chemin == "/api/wifi/snapshot")
      return routeSnapshot(etat, requete, maintenant_ms);
  } else if (methode == "POST") {
    if (chemin == "/api/wifi/rejoindre")
      return routeRejoindre(etat, requete, maintenant_ms);
    if (chemin == "/api/wifi/login")
      return routeLogin(etat, requete, maintenant_ms, contexte);
    if (chemin == "/api/wifi/mutate")
      return routeMutation(etat, requete, maintenant_ms);
    if (chemin == "/api/wifi/logout")
      return routeLogout(etat, requete);
  }
  if (methode == "GET" || methode == "HEAD")
    return {servirStatique(chemin, contexte,
                           accepteGzip(http::valeurEnTete(requete.enTetes, "accept-encoding")))};
  return {http::Reponse{405, "text/plain", "Method Not Allowed", {}}};
}

}  // namespace riviro::wifi
