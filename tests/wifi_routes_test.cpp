// The API routes as pure functions over a state, a request and an injected time: every refusal
// message, the success paths and the edge cases of idempotence, versions and sessions.
#include "wifi/etat_fichier.hpp"
#include "wifi/garde.hpp"
#include "wifi/origines.hpp"
#include "wifi/sessions.hpp"
#include "wifi_fixtures.hpp"

#include "wifi/securite.hpp"

namespace riviro::wifi::essais {
namespace {

// Checks the Wi-Fi API routes by calling them on an in-memory state with a clock and address that
// the tests set, then reading both the answer and the state left behind. The refusal tests run a
// table of cases: reset, prepare, send, compare. The other tests follow one path through several
// calls, such as login, snapshot, mutate and logout, so their steps depend on the sessions,
// revision and failure counts left by earlier ones. The last tests need no state and cover the
// check made before routing, on host name and content type.
struct CasRefus {
  const char* nom;
  std::function<void(EtatEssai&)> preparer;  // may change the state; the token to use in `jeton`
  std::string methode;
  std::string chemin;
  std::string corps;
  // Query text without the question mark, still encoded as it would be in a URL.
  std::string query;
  int code;
  std::string erreur;
};

class Refus : public EtatEssai {
 public:
  void verifier(const CasRefus& cas) {
    jeton.clear();
    if (cas.preparer)
      cas.preparer(*this);
    const std::string avant = json::serialize(json::value{etat.tables}) +
                              json::serialize(json::value{etat.mutations}) +
                              std::to_string(etat.revision);
    auto [code, reponse] = json(cas.methode, cas.chemin, cas.corps, jeton, cas.query);
    EXPECT_EQ(code, cas.code) << cas.nom;
    EXPECT_EQ(reponse.at("ok"), false) << cas.nom;
    EXPECT_EQ(reponse.at("erreur"), cas.erreur.c_str()) << cas.nom;
    const std::string apres = json::serialize(json::value{etat.tables}) +
                              json::serialize(json::value{etat.mutations}) +
                              std::to_string(etat.revision);
    EXPECT_EQ(avant, apres) << cas.nom << " : un refus ne change pas les données";
  }

 public:
  // Token sent with the request. It is public because the preparers are free functions and lambdas
  // that write to it from outside the class.
  std::string jeton;
};

// Logs in and keeps the token for the request that follows. The cast is valid only when `e` really
// is a `Refus`, which holds here because `verifier` passes itself to the preparer. Calling this
// from a plain `EtatEssai` test would be undefined behaviour.
void seConnecter(EtatEssai& e, const std::string& identifiant, const std::string& id) {
  static_cast<Refus&>(e).jeton = static_cast<Refus&>(e).connecter(identifiant, id);
}

// A complete, well-formed upsert. When a case using it is refused, the cause is therefore the
// session, the account or the role and not the body.
const std::string MUTATION_AGENT =
    R"({"op_uuid":"op1","type":"upsert","table":"module1","record":{"id":"f2"}})";

TEST_F(Refus, ChaqueMessageDeLaTable) {
  const auto agent = [](EtatEssai& e) { seConnecter(e, "agent", "o"); };
  const std::vector<CasRefus> cas{
      {"sel, compte révoqué",
       {},
       "GET",
       "/api/wifi/salt",
       "",
       "identifiant=parti",
       403,
       "Ce compte a été révoqué par le Propriétaire."},
      {"sel, inconnu",
       {},
       "GET",
       "/api/wifi/salt",
       "",
       "identifiant=personne",
       404,
       "Identifiant collaborateur introuvable sur l'appareil maître."},
      {"sel, sans paramètre",
       {},
       "GET",
       "/api/wifi/salt",
       "",
       "",
       404,
       "Identifiant collaborateur introuvable sur l'appareil maître."},
      {"sel, paramètre voisin",
       {},
       "GET",
       "/api/wifi/salt",
       "",
       "identifiants=agent",
       404,
       "Identifiant collaborateur introuvable sur l'appareil maître."},
      {"rejoindre, code inconnu",
       {},
       "POST",
       "/api/wifi/rejoindre",
       R"({"code":"999999"})",
       "",
       404,
       "Code d'invitation introuvable sur l'appareil maître."},
      {"rejoindre, corps invalide",
       {},
       "POST",
       "/api/wifi/rejoindre",
       "{pas du json",
       "",
       404,
       "Code d'invitation introuvable sur l'appareil maître."},
      {"rejoindre, consommée",
       {},
       "POST",
       "/api/wifi/rejoindre",
       R"({"code":"222222"})",
       "",
       400,
       "Cette invitation a déjà été utilisée."},
      {"rejoindre, annulée",
       {},
       "POST",
       "/api/wifi/rejoindre",
       R"({"code":"333333"})",
       "",
       400,
       "Cette invitation a été annulée."},
      {"rejoindre, expirée",
       {},
       "POST",
       "/api/wifi/rejoindre",
       R"({"code":" 444444 "})",
       "",
       400,
       "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire."},
      {"rejoindre, compte absent",
       {},
       "POST",
       "/api/wifi/rejoindre",
       R"({"code":"555555"})",
       "",
       404,
       "Compte collaborateur associé introuvable."},
      {"rejoindre, compte révoqué",
       {},
       "POST",
       "/api/wifi/rejoindre",
       R"({"code":"666666"})",
       "",
       403,
       "Ce compte collaborateur a été révoqué."},
      {"login, inconnu",
       {},
       "POST",
       "/api/wifi/login",
       R"({"identifiant":"x","pin_hash_hex":"p"})",
       "",
       401,
       "Identifiant introuvable sur l'appareil maître."},
      {"login, révoqué",
       {},
       "POST",
       "/api/wifi/login",
       R"({"identifiant":"parti","pin_hash_hex":"pin-r","mot_de_passe_hash_hex":"mdp-r"})",
       "",
       403,
       "Ce compte collaborateur a été révoqué par le Propriétaire."},
      {"login, PIN faux",
       {},
       "POST",
       "/api/wifi/login",
       R"({"identifiant":"agent","pin_hash_hex":"pin-x","mot_de_passe_hash_hex":"mdp-o"})",
       "",
       401,
       "Code PIN incorrect."},
      {"login, PIN vide",
       {},
       "POST",
       "/api/wifi/login",
       R"({"identifiant":"agent"})",
       "",
       401,
       "Code PIN incorrect."},
      {"login, compte sans PIN",
       [](EtatEssai& e) { e.etat.comptes[1].as_object().erase("pin_hash_hex"); }, "POST",
       "/api/wifi/login", R"({"identifiant":"gerant","pin_hash_hex":"pin-g"})", "", 401,
       "Code PIN incorrect."},
      {"login, mot de passe faux",
       {},
       "POST",
       "/api/wifi/login",
       R"({"identifiant":"agent","pin_hash_hex":"pin-o","mot_de_passe_hash_hex":"mdp-x"})",
       "",
       401,
       "Mot de passe incorrect."},
      {"login, premier accès sans nouveaux secrets",
       [](EtatEssai& e) { e.etat.comptes[2].as_object()["premier_acces"] = true; }, "POST",
       "/api/wifi/login",
       R"({"identifiant":"agent","pin_hash_hex":"pin-o","mot_de_passe_hash_hex":"mdp-o","nouveau_sel_hex":"s","nouveau_pin_hash_hex":"p"})",
       "", 400,
       "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et "
       "votre nouveau PIN à 6 chiffres."},
      {"snapshot, sans jeton",
       {},
       "GET",
       "/api/wifi/snapshot",
       "",
       "",
       401,
       "Jeton de session manquant."},
      {"mutate, jeton inconnu", [](EtatEssai& e) { static_cast<Refus&>(e).jeton = "abc"; }, "POST",
       "/api/wifi/mutate", MUTATION_AGENT, "", 401, "Session inconnue ou expirée."},
      {"mutate, session révoquée",
       [&](EtatEssai& e) {
         agent(e);
         e.etat.sessions[0].as_object()["revoquee"] = true;
       },
       "POST", "/api/wifi/mutate", MUTATION_AGENT, "", 401,
       "Session révoquée par le Propriétaire."},
      {"snapshot, 24 heures passées",
       [&](EtatEssai& e) {
         agent(e);
         e.etat.sessions[0].as_object()["expire_le_ms"] = T0 - 1;
       },
       "GET", "/api/wifi/snapshot", "", "", 401,
       "Session expirée (durée maximale de 24 heures atteinte)."},
      {"snapshot, inactive 5 min 1 s",
       [&](EtatEssai& e) {
         agent(e);
         e.maintenant = T0 + 301'000;
       },
       "GET", "/api/wifi/snapshot", "", "", 401, "Session expirée après 5 minutes d'inactivité."},
      {"snapshot, compte retiré",
       [&](EtatEssai& e) {
         agent(e);
         e.etat.comptes.erase(e.etat.comptes.begin() + 2);
       },
       "GET", "/api/wifi/snapshot", "", "", 401, "Compte collaborateur introuvable."},
      {"mutate, compte révoqué",
       [&](EtatEssai& e) {
         agent(e);
         e.etat.comptes[2].as_object()["actif"] = false;
       },
       "POST", "/api/wifi/mutate", MUTATION_AGENT, "", 401,
       "Ce compte a été révoqué par le Propriétaire."},
      {"mutate, lecteur", [](EtatEssai& e) { seConnecter(e, "lecteur", "l"); }, "POST",
       "/api/wifi/mutate", MUTATION_AGENT, "", 403,
       "Rôle Lecteur : accès strictement en lecture seule."},
      {"mutate, compte sans rôle",
       [](EtatEssai& e) {
         seConnecter(e, "gerant", "g");
         e.etat.comptes[1].as_object().erase("role");
       },
       "POST", "/api/wifi/mutate", MUTATION_AGENT, "", 403,
       "Rôle Lecteur : accès strictement en lecture seule."},
      {"mutate, opérateur supprime", agent, "POST", "/api/wifi/mutate",
       R"({"op_uuid":"op1","type":"delete","table":"module1","id":"f1"})", "", 403,
       "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
      {"mutate, table vide", agent, "POST", "/api/wifi/mutate",
       R"({"op_uuid":"op1","type":"upsert","table":"","record":{"id":"f2"}})", "", 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {"mutate, sans op_uuid", agent, "POST", "/api/wifi/mutate",
       R"({"type":"upsert","table":"module1","record":{"id":"f2"}})", "", 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {"mutate, type inconnu", agent, "POST", "/api/wifi/mutate",
       R"({"op_uuid":"op1","type":"patch","table":"module1"})", "", 400,
       "Type de mutation inconnu."},
      {"mutate, record absent", agent, "POST", "/api/wifi/mutate",
       R"({"op_uuid":"op1","type":"upsert","table":"module1","record":[1]})", "", 400,
       "Enregistrement manquant."},
      {"mutate, record sans id", agent, "POST", "/api/wifi/mutate",
       R"({"op_uuid":"op1","type":"upsert","table":"module1","record":{"id":""}})", "", 400,
       "Identifiant d'enregistrement manquant."},
      {"mutate, suppression sans id", [](EtatEssai& e) { seConnecter(e, "gerant", "g"); }, "POST",
       "/api/wifi/mutate", R"({"op_uuid":"op1","type":"delete","table":"module1","id":5})", "", 400,
       "Identifiant à supprimer manquant."},
  };
  for (const CasRefus& c : cas) {
    reinitialiser();
    verifier(c);
  }
}

TEST_F(EtatEssai, InfoEtSel) {
  etat.structure = json::object{{"nomOrganisme", "Gardiennage Sud"}};
  auto [code, info] = json("GET", "/api/wifi/info");
  EXPECT_EQ(code, 200);
  // Comparing the serialized text also fixes the order of the keys, not only their values.
  EXPECT_EQ(json::serialize(info),
            R"({"mode_principal":true,"app_nom":"RIVIRO","app_version":"1.2.0",)"
            R"("structure_nom":"Gardiennage Sud","revision":1})");
  // A name of the wrong type is treated as absent: the route answers with the default name and
  // does not fail.
  etat.structure = json::object{{"nomOrganisme", 3}};
  EXPECT_EQ(json("GET", "/api/wifi/info").second.at("structure_nom"), "Mon Entreprise");

  // The value decodes to " AGENT ", as both `+` and `%20` stand for a space. It must still find
  // `agent`, so the route trims it and ignores case, and finds the parameter between two others.
  auto [codeSel, sel] = json("GET", "/api/wifi/salt", "", "", "x=1&identifiant=+AGENT%20&a=b");
  EXPECT_EQ(codeSel, 200);
  EXPECT_EQ(json::serialize(sel),
            R"({"ok":true,"sel_hex":"sel-o","a_mot_de_passe":true,"premier_acces":false})");
  EXPECT_EQ(json("GET", "/api/wifi/salt", "", "", "identifiant=patron").second.at("a_mot_de_passe"),
            false);
}

TEST_F(EtatEssai, RejoindreReserveLInvitationEtMarqueLExpiration) {
  auto [code, reponse] = json("POST", "/api/wifi/rejoindre", R"({"code":"111111"})");
  EXPECT_EQ(code, 200);
  EXPECT_EQ(json::serialize(reponse),
            R"({"ok":true,"identifiant":"agent","nom_complet":"Nom o","role":"operateur",)"
            R"("sel_hex":"sel-o","a_mot_de_passe":true,"premier_acces":false})");
  // Joining only reserves the invitation. It becomes `consommee` at a login that carries its code.
  EXPECT_EQ(etat.invitations[0].at("statut"), "reservee");
  EXPECT_TRUE(etat.invitations_maj);

  // The first call set this flag. It is cleared so that the check below proves that the refused
  // call sets it again.
  etat.invitations_maj = false;
  // This refusal has a side effect: the invitation is found to be past its time, is marked
  // `expiree`, and must be published even though the answer is 400.
  EXPECT_EQ(json("POST", "/api/wifi/rejoindre", R"({"code":"444444"})").first, 400);
  EXPECT_EQ(etat.invitations[3].at("statut"), "expiree");
  EXPECT_TRUE(etat.invitations_maj);
}

TEST_F(EtatEssai, LoginCreeLaSessionEtNeRendJamaisLesSecrets) {
  // The identifier has spaces and capitals around `agent`, and the label is 100 characters long,
  // so one call covers both the normalisation and the cutting of the label.
  const ResultatRoute r =
      appeler("POST", "/api/wifi/login",
              R"({"identifiant":" AGENT ","pin_hash_hex":"pin-o","mot_de_passe_hash_hex":"mdp-o",)"
              R"("code_invite":"222222","device_label":")" +
                  std::string(100, 'x') + R"("})");
  ASSERT_EQ(r.reponse.code, 200);
  EXPECT_TRUE(r.sauvegarder);
  const json::value reponse = json::parse(r.reponse.corpsComplet());
  const std::string jeton(reponse.at("token").as_string());
  EXPECT_EQ(jeton.size(), 64u);
  const json::object& vue = reponse.at("compte").as_object();
  // The account view in the answer must leave out the salt and both hashes. A field added to the
  // account as a secret needs its own check here.
  EXPECT_FALSE(vue.contains("sel_hex") || vue.contains("pin_hash_hex") ||
               vue.contains("mot_de_passe_hash_hex"));
  EXPECT_EQ(vue.at("identifiant"), "agent");
  // a used invitation's code does not stop the login: the code is only marked
  EXPECT_EQ(etat.invitations[1].at("statut"), "consommee");
  EXPECT_TRUE(etat.invitations_maj);

  ASSERT_EQ(etat.sessions.size(), 1u);
  const json::object& session = etat.sessions[0].as_object();
  EXPECT_EQ(session.at("token"), jeton.c_str());
  EXPECT_EQ(session.at("token_sha256"), sha256Hexa(jeton).c_str());
  // The 100 characters sent are cut to 80, which bounds what a device can store in the state
  // through its label.
  EXPECT_EQ(session.at("device_label").as_string().size(), 80u);
  EXPECT_EQ(session.at("role"), "operateur");
  // The end of the session is fixed at login from the injected time, which is still `T0` here.
  EXPECT_EQ(session.at("expire_le_ms"), T0 + DUREE_SESSION_MS);
  // An ordinary login does not touch the account, so there is nothing to publish. Compare with the
  // first access below, which sets this flag.
  EXPECT_FALSE(etat.comptes_maj);

  // A label that is not text does not block the login; the default label is stored. This account
  // has no password, so the PIN alone is enough.
  auto [code, sansLibelle] =
      json("POST", "/api/wifi/login",
           R"({"identifiant":"patron","pin_hash_hex":"pin-p","device_label":7})");
  EXPECT_EQ(code, 200) << sansLibelle;
  EXPECT_EQ(etat.sessions[1].at("device_label"), "Appareil collaborateur");
}

TEST_F(EtatEssai, PremierAccesRemplaceLesSecretsEtMarqueLeCompte) {
  etat.comptes[2].as_object()["premier_acces"] = true;
  // The current secrets prove the identity and the three new ones replace them. The table of
  // refusals holds the opposite case, where the new password hash is left out and the answer is
  // 400.
  auto [code, reponse] =
      json("POST", "/api/wifi/login",
           R"({"identifiant":"agent","pin_hash_hex":"pin-o","mot_de_passe_hash_hex":"mdp-o",)"
           R"("nouveau_sel_hex":"s2","nouveau_pin_hash_hex":"p2","nouveau_mdp_hash_hex":"m2"})");
  EXPECT_EQ(code, 200);
  // The answer already shows the account after the change, so the device does not ask for new
  // secrets a second time.
  EXPECT_EQ(reponse.at("compte").at("premier_acces"), false);
  const json::object& c = etat.comptes[2].as_object();
  EXPECT_EQ(c.at("sel_hex"), "s2");
  EXPECT_EQ(c.at("pin_hash_hex"), "p2");
  EXPECT_EQ(c.at("mot_de_passe_hash_hex"), "m2");
  EXPECT_TRUE(etat.comptes_maj);
}

TEST_F(EtatEssai, IdentifiantsNeDifferantQueParLaCasse) {
  // Inserted right after `agent`, so two accounts now match the same identifier once case is
  // ignored, and their order in the list decides between them.
  etat.comptes.insert(etat.comptes.begin() + 3, compte("o2", "AGENT", "gestionnaire"));
  // the first published account wins for the salt and the login alike
  EXPECT_EQ(json("GET", "/api/wifi/salt", "", "", "identifiant=Agent").second.at("sel_hex"),
            "sel-o");
  // `pin-o2` belongs to the second account. The 401 shows that the login compares with the first
  // match only and does not go on to try the other.
  EXPECT_EQ(
      json("POST", "/api/wifi/login", R"({"identifiant":"agent","pin_hash_hex":"pin-o2"})").first,
      401);
  connecter("Agent", "o");
  EXPECT_EQ(etat.sessions[0].at("compte_id"), "o");
}

TEST_F(EtatEssai, IdentifiantsEnMinusculesUnicode) {
  // The stored name begins with a capital outside ASCII, so lowering only A to Z would not match
  // it. The query below mixes an encoded small letter with capitals to test the same rule on the
  // salt route.
  etat.comptes.push_back(compte("e", "ÉLODIE", "operateur"));
  connecter("élodie", "e");
  EXPECT_EQ(json("GET", "/api/wifi/salt", "", "", "identifiant=%C3%A9LODIE").first, 200);
}

TEST_F(EtatEssai, EchecsDeConnexionFreines) {
  const std::string faux = R"({"identifiant":"agent","pin_hash_hex":"mauvais"})";
  // The failure that reaches the limit still gets the plain PIN message; the wait applies from the
  // next attempt.
  for (int i = 0; i < ECHECS_AVANT_BLOCAGE; ++i)
    EXPECT_EQ(json("POST", "/api/wifi/login", faux).second.at("erreur"), "Code PIN incorrect.");
  // now even the right PIN waits, and the message says how long
  const json::object bon{
      {"identifiant", "agent"}, {"pin_hash_hex", "pin-o"}, {"mot_de_passe_hash_hex", "mdp-o"}};
  auto [code, attente] = json("POST", "/api/wifi/login", json::serialize(bon));
  EXPECT_EQ(code, 401);
  EXPECT_EQ(attente.at("erreur"),
            "Trop de tentatives de connexion échouées pour cet identifiant. Veuillez patienter 30 "
            "secondes avant de réessayer.");
  // The right secrets sent during the wait must not open a session, otherwise the delay would not
  // slow down guessing.
  EXPECT_TRUE(etat.sessions.empty());
  // other identifiers are not affected
  connecter("gerant", "g");

  // each further failure doubles the wait, up to 15 minutes
  std::vector<std::int64_t> attentes;
  for (int i = 0; i < 7; ++i) {
    // Moves the clock to the exact end of the wait, the first moment when an attempt is examined
    // again. An attempt made earlier would be turned away and could not double the delay. `at`
    // throws if the entry is missing, which fails the test.
    maintenant = etat.echecs_connexion.at("\nagent").bloque_jusqua_ms;
    json("POST", "/api/wifi/login", faux);
    attentes.push_back(etat.echecs_connexion.at("\nagent").bloque_jusqua_ms - maintenant);
  }
  // The first wait was 30 seconds, so the next are 60, 120, 240 and 480. The following one would
  // be 960 seconds and is held at 900, that is 15 minutes, where it stays.
  EXPECT_EQ(attentes, (std::vector<std::int64_t>{60'000, 120'000, 240'000, 480'000, 900'000,
                                                 900'000, 900'000}));
  // a success after the wait resets the count
  maintenant = etat.echecs_connexion.at("\nagent").bloque_jusqua_ms;
  connecter("agent", "o");
  // The entry is removed by the success, so the next failure starts from the first step and not
  // from the 15-minute wait.
  EXPECT_FALSE(etat.echecs_connexion.contains("\nagent"));
  EXPECT_EQ(json("POST", "/api/wifi/login", faux).second.at("erreur"), "Code PIN incorrect.");
}

TEST_F(EtatEssai, EchecsComptesParAdresseEtPlafondParAdresse) {
  const std::string faux = R"({"identifiant":"agent","pin_hash_hex":"mauvais"})";
  adresse = "192.168.1.66";  // another device tries the collaborator's PIN
  // One attempt more than the limit, so the wait for this identifier is in force before the
  // message is read.
  for (int i = 0; i < ECHECS_AVANT_BLOCAGE + 1; ++i)
    json("POST", "/api/wifi/login", faux);
  // Looks for the part of the message that names the identifier. The wait for the whole address
  // has a different text, and the two must not be confused here.
  EXPECT_NE(std::string(json("POST", "/api/wifi/login", faux).second.at("erreur").as_string())
                .find("pour cet identifiant"),
            std::string::npos);
  // the collaborator's own phone is not locked out
  adresse = "192.168.1.20";
  // Succeeds although the same identifier is waiting elsewhere: failures are counted per address
  // and identifier together.
  connecter("agent", "o");

  // one address trying many identifiers is stopped across them
  adresse = "192.168.1.66";
  // The address limit needs failures spread over several identifiers, and the fixture has too few
  // accounts for that.
  for (const char* id : {"x1", "x2", "x3"})
    etat.comptes.push_back(compte(id, id, "operateur"));
  std::vector<std::string> erreurs;
  for (const char* identifiant : {"patron", "gerant", "lecteur", "x1", "x2", "x3"}) {
    // One failure short of the limit for each identifier, so none of them starts its own wait. The
    // last refusal can then only come from the total for the address.
    for (int i = 0; i < ECHECS_AVANT_BLOCAGE - 1; ++i) {
      const json::object corps{{"identifiant", identifiant}, {"pin_hash_hex", "mauvais"}};
      erreurs.emplace_back(
          json("POST", "/api/wifi/login", json::serialize(corps)).second.at("erreur").as_string());
    }
  }
  // The clock has not moved during the loops, so the message still gives the full 30 seconds.
  EXPECT_EQ(erreurs.back(),
            "Trop de tentatives de connexion échouées depuis cet appareil. Veuillez patienter 30 "
            "secondes avant de réessayer.");
  maintenant += 30'000;  // the address wait is over; each identifier still has failures left
  EXPECT_EQ(json("POST", "/api/wifi/login", R"({"identifiant":"gerant","pin_hash_hex":"x"})")
                .second.at("erreur"),
            "Code PIN incorrect.");
}

TEST_F(EtatEssai, SessionsEnTropOuTermineesRetireesDeLaListe) {
  std::vector<std::string> jetons;
  for (std::size_t i = 0; i < SESSIONS_PAR_COMPTE_MAX + 5; ++i) {
    // One second between logins gives each session its own time, which makes the order of age
    // clear when the oldest have to go.
    maintenant += 1000;
    jetons.push_back(connecter("agent", "o"));
  }
  // Five logins above the maximum push out the five oldest sessions, so tokens 0 to 4 are refused
  // in the loop below and the later ones still work.
  EXPECT_EQ(etat.sessions.size(), SESSIONS_PAR_COMPTE_MAX);
  for (std::size_t i = 0; i < jetons.size(); ++i) {
    auto [code, reponse] = json("GET", "/api/wifi/snapshot", "", jetons[i]);
    // A replaced session gets its own message and not the one for an unknown token, so the
    // collaborator can learn why the device was disconnected.
    if (i < 5)
      EXPECT_EQ(reponse.at("erreur").as_string(), MESSAGE_SESSION_REMPLACEE) << i;
    else
      EXPECT_EQ(code, 200) << i;
  }

  // logged out, idle and past-24-hour sessions leave the list at the next login, and their
  // tokens keep the refusal they had
  const std::string gerant = connecter("gerant", "g");
  // Token 5 is the oldest one still accepted. Logging it out before the clock moves lets the test
  // tell a revoked session from an idle one afterwards.
  json("POST", "/api/wifi/logout", "", jetons[5]);
  maintenant += INACTIVITE_MAX_MS + 1;  // every agent session is now idle too long
  const std::string lecteur = connecter("lecteur", "l");
  // The manager's session is idle by now as well, so only the reader's new session remains.
  ASSERT_EQ(etat.sessions.size(), 1u);
  // This session is both revoked and idle. The reason that held first is kept, even though the
  // session has left the list.
  EXPECT_EQ(json("GET", "/api/wifi/snapshot", "", jetons[5]).second.at("erreur").as_string(),
            MESSAGE_SESSION_REVOQUEE);
  EXPECT_EQ(json("GET", "/api/wifi/snapshot", "", jetons[6]).second.at("erreur").as_string(),
            MESSAGE_SESSION_INACTIVE);
  // Has the length of a real token but was never issued, so no reason is remembered for it and the
  // general message applies.
  EXPECT_EQ(json("GET", "/api/wifi/snapshot", "", std::string(64, 'f')).second.at("erreur"),
            "Session inconnue ou expirée.");
  EXPECT_EQ(json("GET", "/api/wifi/snapshot", "", lecteur).first, 200);
  // The reader is now past the 24 hours and also idle for far too long. The message expected below
  // shows that the 24-hour limit is tested before the inactivity.
  maintenant += DUREE_SESSION_MS + 1;
  connecter("patron", "p");
  EXPECT_EQ(json("GET", "/api/wifi/snapshot", "", lecteur).second.at("erreur").as_string(),
            MESSAGE_SESSION_24H);

  // so a thousand logins leave a small state file
  for (int i = 0; i < 1000; ++i)
    connecter("agent", "o");
  // The file must hold neither the removed sessions nor an unbounded trace of them. Remembered
  // refusal reasons that were written to it without a limit would break this bound.
  EXPECT_LT(serialiserEtatFichier(etat).size(), 12'000u);
}

TEST_F(EtatEssai, SessionInactiveResteRefusee) {
  const std::string jeton = connecter("agent", "o");
  maintenant += INACTIVITE_MAX_MS;  // exactly 5 minutes: still accepted, and renewed
  EXPECT_EQ(json("GET", "/api/wifi/snapshot", "", jeton).first, 200);
  maintenant += INACTIVITE_MAX_MS + 1'000;
  EXPECT_EQ(json("GET", "/api/wifi/snapshot", "", jeton).second.at("erreur"),
            "Session expirée après 5 minutes d'inactivité.");
  maintenant += 1'000;
  EXPECT_EQ(json("GET", "/api/wifi/snapshot", "", jeton).second.at("erreur"),
            "Session révoquée par le Propriétaire.");
  EXPECT_EQ(etat.sessions[0].at("revoquee"), true);
}

TEST_F(EtatEssai, SnapshotVuePubliqueEtTablesMisesEnCacheParRevision) {
  etat.tombstones = {json::object{{"table", "module2"}, {"id", "z"}}};
  const std::string jeton = connecter("lecteur", "l");
  const ResultatRoute r = appeler("GET", "/api/wifi/snapshot", "", jeton);
  ASSERT_EQ(r.reponse.code, 200);
  const json::value corps = json::parse(r.reponse.corpsComplet());
  EXPECT_EQ(corps.at("tables"), json::value(etat.tables));
  EXPECT_EQ(corps.at("tombstones"), json::value(etat.tombstones));
  EXPECT_EQ(corps.at("revision"), 1);
  EXPECT_FALSE(corps.at("compte").as_object().contains("pin_hash_hex"));
  EXPECT_EQ(corps.at("compte").at("identifiant"), "lecteur");

  // a table's block is shared between answers until that table changes
  const auto cache = r.reponse.blocs.at(3);
  EXPECT_EQ(*cache, json::serialize(etat.tables.at("module1")));
  // Compares the pointers and not the texts: the same block must be reused, not serialized again
  // with equal content.
  EXPECT_EQ(appeler("GET", "/api/wifi/snapshot", "", jeton).reponse.blocs.at(3), cache);
  const std::string gerant = connecter("gerant", "g");
  // Writes to another table, which raises the revision. The block of `module1` must survive this,
  // because it depends on its own table and not on the global revision.
  muter(gerant, {{"op_uuid", "n"}, {"type", "upsert"}, {"table", "t"}, {"record", {{"id", "1"}}}});
  const ResultatRoute apres = appeler("GET", "/api/wifi/snapshot", "", jeton);
  EXPECT_EQ(apres.reponse.blocs.at(3), cache);
  EXPECT_EQ(json::parse(apres.reponse.corpsComplet()).at("tables").at("t").as_array().size(), 1u);
  // Removes `f1` from `module1` itself, so the old text is out of date and a new block has to be
  // built.
  muter(gerant, {{"op_uuid", "m"}, {"type", "delete"}, {"table", "module1"}, {"id", "f1"}});
  EXPECT_NE(appeler("GET", "/api/wifi/snapshot", "", jeton).reponse.blocs.at(3), cache);
}

TEST_F(EtatEssai, UpsertVersionsConflitEtForce) {
  const std::string jeton = connecter("agent", "o");
  const auto upsert = [&](std::string op, std::string id, json::object extra, int attendu) {
    json::object corps{{"op_uuid", op},
                       {"type", "upsert"},
                       {"table", "module1"},
                       {"record", {{"id", id}, {"nom", "B"}, {"cree_le", "ignoré"}}}};
    for (auto& m : extra)
      corps[m.key()] = m.value();
    return json::parse(muter(jeton, corps, attendu));
  };
  // base 3 on a stored version 5: 409 with the stored record, nothing changes
  const json::value conflit = upsert("a", "f1", {{"base_version", 3}}, 409);
  EXPECT_EQ(json::serialize(conflit),
            R"({"ok":false,"conflit":true,"erreur":"Conflit de version : cette fiche a été )"
            R"(modifiée ailleurs.","current":)" +
                json::serialize(etat.tables.at("module1").at(0)) + R"(,"revision":1})");
  EXPECT_TRUE(etat.mutations.empty());
  // the same forced: version 6, creation date kept, server stamps written
  const json::value force = upsert("b", "f1", {{"base_version", 3}, {"force", true}}, 200);
  const json::value& record = force.at("record");
  EXPECT_EQ(record.at("version_enregistrement"), 6);
  EXPECT_EQ(record.at("cree_le"), "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(record.at("modifie_le"), "2026-09-21T14:13:20.000Z");
  EXPECT_EQ(record.at("op_uuid"), "b");
  EXPECT_EQ(record.at("est_formation"), false);
  EXPECT_EQ(force.at("revision"), 2);
  // no base version on version 6: 7; a base newer than the stored one wins
  EXPECT_EQ(upsert("c", "f1", {}, 200).at("record").at("version_enregistrement"), 7);
  EXPECT_EQ(
      upsert("d", "f1", {{"base_version", 10}}, 200).at("record").at("version_enregistrement"), 11);
  // an unknown id: version 1, created now, appended
  const json::value nouveau = upsert("e", "f9", {{"base_version", 4}}, 200);
  EXPECT_EQ(nouveau.at("record").at("version_enregistrement"), 1);
  EXPECT_EQ(nouveau.at("record").at("cree_le"), "2026-09-21T14:13:20.000Z");
  EXPECT_EQ(etat.tables.at("module1").as_array().size(), 2u);
  ASSERT_EQ(etat.mutations.size(), 4u);
  EXPECT_EQ(etat.mutations[3], json::value({{"op_uuid", "e"},
                                            {"type", "upsert"},
                                            {"table", "module1"},
                                            {"record", nouveau.at("record")},
                                            {"utilisateur", "agent"}}));
}

TEST_F(EtatEssai, RepetitionIdempotente) {
  const std::string jeton = connecter("gerant", "g");
  const json::object corps{
      {"op_uuid", "op"}, {"type", "upsert"}, {"table", "module1"}, {"record", {{"id", "f7"}}}};
  muter(jeton, corps);
  const std::string tables = json::serialize(etat.tables);
  // the same op_uuid, whatever the rest says: idempotent, nothing changes
  for (const json::object& repetition :
       {corps,
        json::object{{"op_uuid", "op"}, {"type", "delete"}, {"table", "module1"}, {"id", "f1"}}}) {
    // The second repetition asks for a deletion of `f1` under the same `op_uuid`. The identifier
    // alone decides, so nothing is deleted and the revision stays at 2.
    EXPECT_EQ(muter(jeton, repetition), R"({"ok":true,"idempotent":true,"revision":2})");
  }
  EXPECT_EQ(json::serialize(etat.tables), tables);
  EXPECT_EQ(etat.mutations.size(), 1u);
}

TEST_F(EtatEssai, ListeDIdempotenceGardeLesMilleDernieres) {
  const std::string jeton = connecter("gerant", "g");
  for (int i = 0; i < 1000; ++i)
    etat.applied_op_uuids.push_back("ancien" + std::to_string(i));
  muter(jeton,
        {{"op_uuid", "neuf"}, {"type", "upsert"}, {"table", "t"}, {"record", {{"id", "1"}}}});
  ASSERT_EQ(etat.applied_op_uuids.size(), 1000u);
  // With 1,000 entries present, adding `neuf` makes 1,001, and the oldest, `ancien0`, is dropped
  // from the front.
  EXPECT_EQ(etat.applied_op_uuids.front(), "ancien1");
  EXPECT_EQ(etat.applied_op_uuids.back(), "neuf");
}

TEST_F(EtatEssai, SuppressionDUnIdAbsentEstQuandMemeMarquee) {
  const std::string jeton = connecter("gerant", "g");
  // `x` has a tombstone but no record in the table. The old date lets the test see whether the
  // entry is replaced or kept.
  etat.tombstones = {json::object{{"table", "module1"}, {"id", "x"}, {"deleted_at", "avant"}}};
  EXPECT_EQ(
      muter(jeton, {{"op_uuid", "d1"}, {"type", "delete"}, {"table", "module1"}, {"id", "x"}}),
      R"({"ok":true,"revision":2})");
  // Still one entry: a second deletion replaces the tombstone for the same table and id, and does
  // not add a duplicate.
  ASSERT_EQ(etat.tombstones.size(), 1u);
  EXPECT_EQ(json::serialize(etat.tombstones[0]),
            R"({"table":"module1","id":"x","deleted_at":"2026-09-21T14:13:20.000Z",)"
            R"("deleted_by":"gerant"})");
  EXPECT_EQ(
      json::serialize(etat.mutations[0]),
      R"({"op_uuid":"d1","type":"delete","table":"module1","id":"x","utilisateur":"gerant"})");
  // deleting an existing record removes it; an upsert of it later clears its tombstone
  muter(jeton, {{"op_uuid", "d2"}, {"type", "delete"}, {"table", "module1"}, {"id", "f1"}});
  EXPECT_TRUE(etat.tables.at("module1").as_array().empty());
  muter(jeton,
        {{"op_uuid", "u"}, {"type", "upsert"}, {"table", "module1"}, {"record", {{"id", "x"}}}});
  // There were two tombstones, for `x` and `f1`. Writing `x` again clears only its own, otherwise
  // the snapshot would list a live record as deleted.
  EXPECT_EQ(etat.tombstones.size(), 1u);
  EXPECT_EQ(etat.tombstones[0].at("id"), "f1");
}

TEST_F(EtatEssai, LogoutRevoqueToujoursRepondOk) {
  const std::string jeton = connecter("agent", "o");
  // The valid token comes last, after an unknown one and an empty one. The answer is the same for
  // the three, so a device can log out without knowing whether its session still exists.
  for (const std::string& j : {std::string("inconnu"), std::string(), jeton}) {
    const ResultatRoute r = appeler("POST", "/api/wifi/logout", "", j);
    EXPECT_EQ(r.reponse.corpsComplet(), R"({"ok":true})");
    EXPECT_TRUE(r.sauvegarder);
  }
  // Logout only marks the session. The entry stays in the list until a later login clears it out.
  EXPECT_EQ(etat.sessions[0].at("revoquee"), true);
}

}  // namespace
}  // namespace riviro::wifi::essais

namespace riviro::wifi::essais {
namespace {

TEST(Garde, UnSeulHoteBienFormeEtRepondu) {
  // 0: the request goes on to the routes; 400: not exactly one well-formed host; 421: a host
  // the server does not answer to
  const std::vector<std::string> machine{"bureau-patron"};
  const std::vector<std::pair<std::string_view, int>> cas{
      {"192.168.1.20", 0},
      {"192.168.1.20:47820", 0},
      {"127.0.0.1:1", 0},
      {"127.0.0.1:65535", 0},
      {"[::1]:47820", 0},
      {"[fe80::1]", 0},
      {"localhost", 0},
      {"LOCALHOST:8080", 0},
      {"riviro-maitre.local", 0},
      {"Riviro-Maitre.Local.:47820", 0},
      {"bureau-patron", 0},
      {"Bureau-Patron:47820", 0},
      {"evil.example", 421},
      {"192.168.1.20.evil.example", 421},
      {"localhost.evil.example", 421},
      {".local", 421},
      {"a..local", 421},
      {"bureau-patron.evil", 421},
      {"1.2.3", 421},
      {"", 400},
      {"127.0.0.1:99999", 400},
      {"127.0.0.1:", 400},
      {"192.168.1.20:http", 400},
      {"[::1", 400},
      {"[::1]x", 400},
      {"[zz::1]", 400},
      {"::1", 400},
      {"evil.example/.local", 400},
      {"a b", 400},
      {"user@127.0.0.1", 400},
  };
  for (const auto& [hote, code] : cas) {
    const std::string brut =
        "GET /api/wifi/info HTTP/1.1\r\nHost: " + std::string(hote) + "\r\n\r\n";
    const http::ResultatAnalyse analyse = http::analyserEnTetes(brut);
    ASSERT_EQ(analyse.etat, http::EtatAnalyse::Complet) << hote;
    const auto refus = refusPrealable(analyse.requete, machine);
    EXPECT_EQ(refus ? refus->code : 0, code) << hote;
    EXPECT_EQ(hoteAccepte(hote, machine), code == 0) << hote;
  }
  // none, or two (even when the last one would be answered)
  for (const char* enTetes : {"", "Host: evil.example\r\nHost: 127.0.0.1\r\n",
                              "Host: 127.0.0.1\r\nhost: 127.0.0.1\r\n"}) {
    const std::string brut = "GET / HTTP/1.1\r\n" + std::string(enTetes) + "\r\n";
    const auto refus = refusPrealable(http::analyserEnTetes(brut).requete, machine);
    ASSERT_TRUE(refus) << enTetes;
    EXPECT_EQ(refus->code, 400) << enTetes;
    EXPECT_EQ(json::parse(refus->corpsComplet()).at("erreur"),
              "Requête invalide : un seul en-tête Host, bien formé, est exigé.");
  }
}

TEST(Garde, OriginesDesPagesDesAppareils) {
  const std::vector<std::tuple<std::string_view, std::string_view, bool>> cas{
      {"http://riviro.local:47820", "riviro.local:47821", true},
      {"http://RIVIRO.local:47829", "riviro.local:47820", true},
      {"http://192.168.1.20:47825", "192.168.1.20:47820", true},
      {"http://riviro.local:47830", "riviro.local:47820", false},
      {"http://riviro.local:47819", "riviro.local:47820", false},
      {"http://riviro.local:047820", "riviro.local:47820", false},
      {"http://riviro.local", "riviro.local:47820", false},
      {"https://riviro.local:47821", "riviro.local:47820", false},
      {"http://autre.local:47821", "riviro.local:47820", false},
      {"http://riviro.local.evil:47821", "riviro.local:47820", false},
      {"http://192.168.1.21:47821", "192.168.1.20:47820", false},
      {"null", "riviro.local:47820", false},
      {"http://:47821", ":47820", false},
  };
  for (const auto& [origine, hote, acceptee] : cas)
    EXPECT_EQ(origineAppareil(origine, hote), acceptee) << origine << " " << hote;
}

TEST(Garde, TypeJsonSeulPourLesPostDeLApi) {
  for (const char* type : {"application/json", "application/json; charset=utf-8",
                           "Application/JSON ;charset=UTF-8", " application/json "})
    EXPECT_TRUE(typeJson(type)) << type;
  for (const char* type : {"", "text/plain", "application/jsonp", "application/json-patch+json",
                           "multipart/form-data; boundary=application/json"})
    EXPECT_FALSE(typeJson(type)) << type;

  http::Requete requete;
  requete.methode = "POST";
  requete.hote = "127.0.0.1";
  requete.typeContenu = "text/plain";
  for (const char* chemin :
       {"/api/wifi/rejoindre", "/api/wifi/login", "/api/wifi/mutate", "/api/wifi/logout"}) {
    requete.chemin = chemin;
    const auto refus = refusPrealable(requete, {});
    ASSERT_TRUE(refus) << chemin;
    EXPECT_EQ(refus->code, 415);
  }
  requete.chemin = "/ailleurs";  // not an API route: the router answers 405 as before
  EXPECT_FALSE(refusPrealable(requete, {}));
  requete.methode = "GET";
  requete.chemin = "/api/wifi/info";
  EXPECT_FALSE(refusPrealable(requete, {}));
  requete.hote = "evil.example";
  EXPECT_EQ(refusPrealable(requete, {})->code, 421);
}

}  // namespace
}  // namespace riviro::wifi::essais
