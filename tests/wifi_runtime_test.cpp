// The collaboration status object and the session activity rule.
#include "main/commandes_application.hpp"
#include "wifi/wifi_runtime.hpp"

#include <gtest/gtest.h>

namespace riviro {
namespace {

namespace json = boost::json;

constexpr std::int64_t MAINTENANT = 1'700'000'000'000;

// Each case varies only the token, last activity, expiry and revocation. The creation time is
// worked back from the expiry by DUREE_SESSION_MS, so moving the expiry moves it too.
json::object session(std::string token, std::int64_t derniere, std::int64_t expire,
                     bool revoquee = false) {
  return json::object{{"token", std::move(token)},
                      {"compte_id", "c1"},
                      {"identifiant", "agent"},
                      {"nom_complet", "Agent Un"},
                      {"role", "operateur"},
                      {"device_label", "Téléphone"},
                      {"cree_le_ms", expire - DUREE_SESSION_MS},
                      {"derniere_activite_ms", derniere},
                      {"expire_le_ms", expire},
                      {"revoquee", revoquee}};
}

TEST(SessionActive, Limites) {
  const std::int64_t plusTard = MAINTENANT + 1000;
  struct Cas {
    const char* nom;
    json::object session;
    bool active;
  };
  const std::vector<Cas> cas{
      {"à l'instant", session("t", MAINTENANT, plusTard), true},
      {"inactive depuis 300000 ms", session("t", MAINTENANT - INACTIVITE_MAX_MS, plusTard), true},
      {"inactive depuis 300001 ms", session("t", MAINTENANT - INACTIVITE_MAX_MS - 1, plusTard),
       false},
      {"activité dans le futur", session("t", MAINTENANT + 60'000, plusTard), true},
      {"expire maintenant", session("t", MAINTENANT, MAINTENANT), false},
      {"expire dans 1 ms", session("t", MAINTENANT, MAINTENANT + 1), true},
      {"révoquée", session("t", MAINTENANT, plusTard, true), false},
      {"activité très ancienne", session("t", INT64_MIN, plusTard), false},
      {"sans champ revoquee",
       [] {
         auto s = session("t", MAINTENANT, MAINTENANT + 1000);
         s.erase("revoquee");
         return s;
       }(),
       false},
      {"expiration en texte",
       [] {
         auto s = session("t", MAINTENANT, MAINTENANT + 1000);
         s["expire_le_ms"] = "demain";
         return s;
       }(),
       false},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(sessionActive(c.session, MAINTENANT), c.active) << c.nom;
  }
}

TEST(WifiRuntime, StatutDeLEtatInitial) {
  const WifiRuntime runtime;
  EXPECT_FALSE(runtime.actif());
  // The text is compared whole, so the order of the members counts as well as their values.
  // url_base stays empty while the runtime is not active, although an address and a port are set.
  EXPECT_EQ(json::serialize(runtime.statut(MAINTENANT)),
            R"({"actif":false,"ip":"127.0.0.1","port":47820,"url_base":"","sessions":[],)"
            R"("revision":1,"alerte_etat":""})");
}

TEST(WifiRuntime, StatutEnMarcheAvecLesSeulesSessionsActives) {
  WifiRuntime runtime;
  runtime.definirActif(true);
  runtime.avecEtat([](WifiState& etat) {
    etat.ip = "192.168.1.20";
    etat.port = 47821;
    etat.revision = 9;
    // One session passes and each of the others fails for a single reason: the second has good
    // times but is revoked, the third expires at the very instant asked about.
    etat.sessions = {session("active", MAINTENANT, MAINTENANT + 1000),
                     session("revoquee", MAINTENANT, MAINTENANT + 1000, true),
                     session("expiree", MAINTENANT, MAINTENANT)};
  });
  const json::object statut = runtime.statut(MAINTENANT);
  EXPECT_EQ(statut.at("actif"), true);
  EXPECT_EQ(statut.at("url_base"), "http://192.168.1.20:47821");
  EXPECT_EQ(statut.at("revision"), 9u);
  ASSERT_EQ(statut.at("sessions").as_array().size(), 1u);
  // Compared as a whole object, so the status must hand out the session with its fields unchanged.
  EXPECT_EQ(statut.at("sessions").as_array()[0], session("active", MAINTENANT, MAINTENANT + 1000));
}

TEST(CommandesApplication, EtatServeurWifiRendLeStatutEnTexteJson) {
  auto runtime = std::make_shared<WifiRuntime>();
  runtime->avecEtat([](WifiState& etat) {
    // Idle for exactly the permitted time, so the first call still lists it and one more
    // millisecond is enough to drop it.
    etat.sessions = {session("t", MAINTENANT - INACTIVITE_MAX_MS, MAINTENANT + 1000)};
  });
  TableCommandes table;
  std::int64_t horloge = MAINTENANT;
  // The clock is captured by reference: changing horloge moves the command's time without
  // registering again, and horloge must live as long as the table is called.
  enregistrerCommandesApplication(table, runtime, [&] { return horloge; });

  ResultatCommande resultat = table.appeler("etat_serveur_wifi", json::object{});
  ASSERT_TRUE(resultat.ok) << resultat.erreur;
  // The value is a string holding JSON, not an object, hence the parse before each comparison.
  ASSERT_TRUE(resultat.valeur.is_string());
  EXPECT_EQ(json::parse(resultat.valeur.as_string()), json::value(runtime->statut(MAINTENANT)));
  EXPECT_EQ(json::parse(resultat.valeur.as_string()).at("sessions").as_array().size(), 1u);

  horloge += 1;  // the session is now idle one millisecond too long
  // The unknown argument must not make the command fail.
  resultat = table.appeler("etat_serveur_wifi", json::object{{"ignore", 1}});
  ASSERT_TRUE(resultat.ok);
  EXPECT_TRUE(json::parse(resultat.valeur.as_string()).at("sessions").as_array().empty());
}

}  // namespace
}  // namespace riviro
