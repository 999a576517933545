// Login, the session check and logout.
#include "wifi/etat_fichier.hpp"
#include "wifi/routes_internes.hpp"
#include "wifi/securite.hpp"
#include "wifi/sessions.hpp"
#include "wifi/valeurs.hpp"

namespace riviro::wifi {

namespace json = boost::json;

namespace {

// Limit given to premiersCaracteres for the device label sent at login.
constexpr std::size_t LONGUEUR_LIBELLE_MAX = 80;

/// The wait left on an entry of the throttle, in whole seconds; nothing when it is not blocked.
std::optional<std::int64_t>
attenteRestante(const std::map<std::string, EchecsConnexion, std::less<>>& echecs,
                std::string_view cle, std::int64_t maintenant_ms) {
  const auto trouve = echecs.find(cle);
  // A period that ends exactly now no longer blocks.
  if (trouve == echecs.end() || trouve->second.bloque_jusqua_ms <= maintenant_ms)
    return std::nullopt;
  // Rounded up so that the message never announces 0 seconds: 1 ms left gives (1 + 999) / 1000 =
  // 1, and 29001 ms gives 30.
  return (trouve->second.bloque_jusqua_ms - maintenant_ms + 999) / 1000;
}

/// Refuses an identifier from this address, or this address whatever the identifier, during
/// its blocking period: the French wait message, else nothing.
std::optional<std::string> blocage(const WifiState& etat, std::string_view cle,
                                   std::string_view adresse, std::int64_t maintenant_ms) {
  // The address is looked up first, so its message is the one shown when both entries are blocked.
  if (const auto secondes = attenteRestante(etat.echecs_adresse, adresse, maintenant_ms))
    return "Trop de tentatives de connexion échouées depuis cet appareil. Veuillez patienter " +
           std::to_string(*secondes) + " secondes avant de réessayer.";
  if (const auto secondes = attenteRestante(etat.echecs_connexion, cle, maintenant_ms))
    return "Trop de tentatives de connexion échouées pour cet identifiant. Veuillez patienter " +
           std::to_string(*secondes) + " secondes avant de réessayer.";
  return std::nullopt;
}

/// One more failure on an entry: blocked from the `seuil`-th one for BLOCAGE_INITIAL_MS, each
/// further failure doubling the wait up to BLOCAGE_MAX_MS.
void compterEchec(EchecsConnexion& echecs, int seuil, std::int64_t maintenant_ms) {
  // Only the first failure of a series sets this time; the address window and oublierAnciens both
  // measure from it.
  if (echecs.echecs == 0)
    echecs.premier_echec_ms = maintenant_ms;
  echecs.echecs += 1;
  if (echecs.echecs < seuil)
    return;
  std::int64_t delai = BLOCAGE_INITIAL_MS;
  // With a threshold of 5, the 5th failure waits 30 s, the 6th 60 s and the 9th 480 s; the 10th
  // reaches 960 s and is cut to 900 s. Stopping once the maximum is reached also keeps a long
  // series from overflowing `delai`.
  for (int k = seuil; k < echecs.echecs && delai < BLOCAGE_MAX_MS; ++k)
    delai *= 2;
  echecs.bloque_jusqua_ms = maintenant_ms + std::min(delai, BLOCAGE_MAX_MS);
}

/// Forgets entries that block nothing and are older than the address window, once a map grows
/// past ECHECS_SUIVIS_MAX.
void oublierAnciens(std::map<std::string, EchecsConnexion, std::less<>>& echecs,
                    std::int64_t maintenant_ms) {
  if (echecs.size() <= ECHECS_SUIVIS_MAX)
    return;
  // Both conditions are needed: a blocked entry must survive until its period ends, and a recent
  // one still counts towards a threshold. The map can therefore stay above the limit when its
  // entries are all recent.
  std::erase_if(echecs, [&](const auto& entree) {
    return entree.second.bloque_jusqua_ms <= maintenant_ms &&
           maintenant_ms - entree.second.premier_echec_ms > FENETRE_ECHECS_ADRESSE_MS;
  });
}

// Counts one failure twice, for the pair and for the address. The pair has no time window: its
// count lasts until a successful login erases it or oublierAnciens drops it.
void noterEchec(WifiState& etat, const std::string& cle, const std::string& adresse,
                std::int64_t maintenant_ms) {
  compterEchec(etat.echecs_connexion[cle], ECHECS_AVANT_BLOCAGE, maintenant_ms);
  EchecsConnexion& parAdresse = etat.echecs_adresse[adresse];
  // The reset comes before the count, so this failure opens the new window: after 19 failures
  // since time 0, one at 900001 ms counts as the first, not the twentieth. While the address is
  // blocked its count is kept.
  if (parAdresse.echecs > 0 &&
      maintenant_ms - parAdresse.premier_echec_ms > FENETRE_ECHECS_ADRESSE_MS &&
      parAdresse.bloque_jusqua_ms <= maintenant_ms)
    parAdresse = EchecsConnexion{};  // the window is over: count afresh
  compterEchec(parAdresse, ECHECS_PAR_ADRESSE_AVANT_BLOCAGE, maintenant_ms);
  oublierAnciens(etat.echecs_connexion, maintenant_ms);
  oublierAnciens(etat.echecs_adresse, maintenant_ms);
}

ResultatRoute refusIdentifiants(WifiState& etat, const std::string& cle, const std::string& adresse,
                                std::int64_t maintenant_ms, std::string_view message) {
  noterEchec(etat, cle, adresse, maintenant_ms);
  return {reponseErreur(401, message)};
}

json::object nouvelleSession(const json::object& compte, std::string jeton, std::string libelle,
                             std::int64_t maintenant_ms) {
  const std::string_view role = texte(compte, "role");
  // The digest is taken before `jeton` is moved into the object below, after which its content can
  // no longer be relied on.
  std::string empreinte = sha256Hexa(jeton);
  return json::object{{"token", std::move(jeton)},
                      {"compte_id", texte(compte, "id")},
                      {"identifiant", texte(compte, "identifiant")},
                      {"nom_complet", texte(compte, "nom_complet")},
                      {"role", role.empty() ? "operateur" : role},
                      {"device_label", std::move(libelle)},
                      {"cree_le_ms", maintenant_ms},
                      {"derniere_activite_ms", maintenant_ms},
                      {"expire_le_ms", maintenant_ms + DUREE_SESSION_MS},
                      {"revoquee", false},
                      {"token_sha256", std::move(empreinte)}};
}

}  // namespace

ResultatRoute routeLogin(WifiState& etat, const http::Requete& requete, std::int64_t maintenant_ms,
                         const ContexteRoutes& contexte) {
  const std::shared_ptr<const json::object> lu = corpsObjet(requete);
  const json::object& corps = *lu;
  const std::string identifiant = minuscules(rogner(texte(corps, "identifiant")));
  const std::string_view pin = texte(corps, "pin_hash_hex");
  const std::string_view motDePasse = texte(corps, "mot_de_passe_hash_hex");
  const std::string_view codeInvite = rogner(texte(corps, "code_invite"));
  const std::string_view nouveauSel = texte(corps, "nouveau_sel_hex");
  const std::string_view nouveauPin = texte(corps, "nouveau_pin_hash_hex");
  const std::string_view nouveauMdp = texte(corps, "nouveau_mdp_hash_hex");
  const json::value* libelleBrut = corps.if_contains("device_label");
  std::string libelle = libelleBrut != nullptr && libelleBrut->is_string()
                            ? premiersCaracteres(libelleBrut->get_string(), LONGUEUR_LIBELLE_MAX)
                            : std::string("Appareil collaborateur");

  json::object* compte = compteParIdentifiant(etat, identifiant);
  if (compte == nullptr)
    return {reponseErreur(401, "Identifiant introuvable sur l'appareil maître.")};
  if (!estVrai(*compte, "actif"))
    return {reponseErreur(403, "Ce compte collaborateur a été révoqué par le Propriétaire.")};
  const std::string& adresse = requete.adresseClient;
  const std::string cle = adresse + '\n' + identifiant;
  if (auto attente = blocage(etat, cle, adresse, maintenant_ms))
    return {reponseErreur(401, *attente)};
  if (pin.empty() || !egaliteConstante(pin, texte(*compte, "pin_hash_hex")))
    return refusIdentifiants(etat, cle, adresse, maintenant_ms, "Code PIN incorrect.");
  const std::string_view attendu = texte(*compte, "mot_de_passe_hash_hex");
  if (!attendu.empty() && !egaliteConstante(motDePasse, attendu))
    return refusIdentifiants(etat, cle, adresse, maintenant_ms, "Mot de passe incorrect.");
  const bool premierAcces = estVrai(*compte, "premier_acces");
  if (premierAcces && (nouveauSel.empty() || nouveauPin.empty() || nouveauMdp.empty()))
    return {reponseErreur(400, "Premier accès : vous devez définir votre nouveau mot de passe "
                               "personnel (6+ caractères) et votre nouveau PIN à 6 chiffres.")};

  // Every check passed: from here on the login succeeds.
  etat.echecs_connexion.erase(cle);
  if (premierAcces) {
    (*compte)["sel_hex"] = nouveauSel;
    (*compte)["pin_hash_hex"] = nouveauPin;
    (*compte)["mot_de_passe_hash_hex"] = nouveauMdp;
    (*compte)["premier_acces"] = false;
    etat.comptes_maj = true;
  }
  if (!codeInvite.empty()) {
    for (json::value& invitation : etat.invitations) {
      if (invitation.is_object() && texte(invitation.get_object(), "code") == codeInvite) {
        invitation.get_object()["statut"] = "consommee";
        etat.invitations_maj = true;
      }
    }
  }
  elaguerSessions(etat, maintenant_ms);
  fairePlaceSessionCompte(etat, texte(*compte, "id"), maintenant_ms);
  json::object session =
      nouvelleSession(*compte, contexte.nouveauJeton(), std::move(libelle), maintenant_ms);
  const std::string jeton(session.at("token").get_string());
  etat.sessions.emplace_back(std::move(session));
  return {reponseJson(200, {{"ok", true},
                            {"token", jeton},
                            {"compte", vuePublique(*compte)},
                            {"structure", etat.structure},
                            {"revision", etat.revision}}),
          true};
}

SessionVerifiee verifierSession(WifiState& etat, const http::Requete& requete,
                                std::int64_t maintenant_ms) {
  SessionVerifiee resultat;
  if (requete.jeton.empty()) {
    resultat.refus = reponseErreur(401, "Jeton de session manquant.");
    return resultat;
  }
  const std::string empreinte = sha256Hexa(requete.jeton);
  json::object* session = nullptr;
  // Sessions are compared by the SHA-256 digest of the token, and the first match is used.
  for (json::value& valeur : etat.sessions) {
    if (valeur.is_object() && egaliteConstante(empreinteSession(valeur.get_object()), empreinte)) {
      session = &valeur.get_object();
      break;
    }
  }
  // Builds a 401 and, with `marquer`, also revokes the session so that later requests stop at the
  // `revoquee` test. It dereferences `session`, so it may be called only after the null check
  // below.
  const auto refuser = [&](std::string_view message, bool marquer) {
    if (marquer)
      (*session)["revoquee"] = true;
    resultat.refus = reponseErreur(401, message);
    return resultat;
  };
  if (session == nullptr) {
    const auto terminee = messageSessionTerminee(etat, empreinte);
    resultat.refus = reponseErreur(401, terminee ? *terminee : "Session inconnue ou expirée.");
    return resultat;
  }
  if (estVrai(*session, "revoquee"))
    return refuser(MESSAGE_SESSION_REVOQUEE, false);
  // A session without an expiry reads as 0 and is refused as expired; one that expires exactly now
  // still passes.
  if (entier(*session, "expire_le_ms").value_or(0) < maintenant_ms)
    return refuser(MESSAGE_SESSION_24H, true);
  const auto derniere = entier(*session, "derniere_activite_ms");
  std::int64_t inactivite = maintenant_ms;
  // Without a recorded activity the idle time is counted from time 0, which is far beyond the
  // limit for a real clock. When the subtraction overflows its result is meaningless: a negative
  // stored time then counts as idle forever, a positive one as just active.
  if (derniere && __builtin_sub_overflow(maintenant_ms, *derniere, &inactivite))
    inactivite = *derniere < 0 ? INT64_MAX : 0;
  if (inactivite > INACTIVITE_MAX_MS)
    return refuser(MESSAGE_SESSION_INACTIVE, true);
  // The account is looked up at each request, so switching off `actif` takes effect on the next
  // one.
  json::object* compte = compteParId(etat, texte(*session, "compte_id"));
  if (compte == nullptr)
    return refuser("Compte collaborateur introuvable.", false);
  if (!estVrai(*compte, "actif"))
    return refuser("Ce compte a été révoqué par le Propriétaire.", true);
  (*session)["derniere_activite_ms"] = maintenant_ms;
  // Both pointers lead into `etat`: they hold only under its lock and until sessions or accounts
  // are added or removed.
  resultat.session = session;
  resultat.compte = compte;
  return resultat;
}

// Answers 200 whether or not a session matched, so repeating a logout is harmless. It skips
// verifierSession, so an expired session can be closed too, and it marks every match rather than
// stopping at the first.
ResultatRoute routeLogout(WifiState& etat, const http::Requete& requete) {
  if (!requete.jeton.empty()) {
    const std::string empreinte = sha256Hexa(requete.jeton);
    for (json::value& session : etat.sessions) {
      if (session.is_object() &&
          egaliteConstante(empreinteSession(session.get_object()), empreinte))
        session.get_object()["revoquee"] = true;
    }
  }
  return {reponseJson(200, {{"ok", true}}), true};
}

}  // namespace riviro::wifi
