// The collaboration server over real sockets, on the loopback interface only: port search,
// stop and start, requests end to end, malformed and slow clients, the connection cap.
#include "reseau_essai.hpp"
#include "wifi/reseau.hpp"
#include "wifi_fixtures.hpp"

#include <chrono>
#include <filesystem>
#include <thread>

namespace riviro::wifi::essais {
namespace {

using namespace std::chrono_literals;

/// `n` consecutive loopback ports held open, from a base the system suggested.
std::pair<std::uint16_t, std::vector<int>> occuperSuite(int n) {
  for (int essai = 0; essai < 50; ++essai) {
    const int libre = occuper(0);
    const std::uint16_t base = portDe(libre);
    fermer(libre);
    if (base > 65000)
      continue;
    std::vector<int> tenus;
    for (int k = 0; k < n; ++k) {
      const int s = occuper(static_cast<std::uint16_t>(base + k));
      if (s < 0)
        break;
      tenus.push_back(s);
    }
    if (static_cast<int>(tenus.size()) == n)
      return {base, tenus};
    for (int s : tenus)
      fermer(s);
  }
  ADD_FAILURE() << "pas de ports consécutifs libres";
  return {};
}

class Serveur : public testing::Test {
 protected:
  static ConfigurationWifi configuration() {
    ConfigurationWifi c;
    c.adresseEcoute = "127.0.0.1";
    c.candidatsAdresse = {"127.0.0.1:9"};
    c.documents = tableEssai().table();
    return c;
  }
  static std::uint16_t demarrer(WifiRuntime& runtime, std::uint16_t port,
                                const std::string& snapshot = "{}") {
    auto statut = runtime.demarrer(port, snapshot);
    if (auto* erreur = std::get_if<std::string>(&statut)) {
      ADD_FAILURE() << *erreur;
      return 0;
    }
    const json::object& s = std::get<json::object>(statut);
    EXPECT_EQ(s.at("actif"), true);
    EXPECT_EQ(s.at("ip"), "127.0.0.1");
    return static_cast<std::uint16_t>(s.at("port").to_number<std::int64_t>());
  }
};

TEST_F(Serveur, ChercheLePortLibreSuivantPuisUnPortQuelconque) {
  auto [base, tenus] = occuperSuite(10);
  {
    WifiRuntime runtime(configuration());
    fermer(tenus[3]);  // p+3 is the first free one
    EXPECT_EQ(demarrer(runtime, base), base + 3);
    EXPECT_EQ(runtime.statut(0).at("url_base").as_string(),
              "http://127.0.0.1:" + std::to_string(base + 3));
    tenus[3] = occuper(static_cast<std::uint16_t>(base + 10));
  }
  {
    tenus.push_back(occuper(static_cast<std::uint16_t>(base + 3)));
    WifiRuntime runtime(configuration());
    const std::uint16_t choisi = demarrer(runtime, base);
    EXPECT_TRUE(choisi < base || choisi > base + 9) << choisi;
  }
  for (int s : tenus)
    fermer(s);
}

TEST_F(Serveur, RevientSurLeDernierPortQuandIlEstLibre) {
  const std::filesystem::path dossier =
      std::filesystem::temp_directory_path() /
      ("riviro-port-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::remove_all(dossier);
  const auto avecFichier = [&] {
    ConfigurationWifi c = configuration();
    c.dossierEtat = [dossier](std::string_view) { return std::optional(dossier); };
    return c;
  };
  auto [base, tenus] = occuperSuite(2);
  fermer(tenus[1]);
  const auto suivant = static_cast<std::uint16_t>(base + 1);
  {
    WifiRuntime runtime(avecFichier());
    EXPECT_EQ(demarrer(runtime, base), suivant);  // base is taken
    runtime.arreter();
    fermer(tenus[0]);  // base is free again, but devices know the server on base + 1
    EXPECT_EQ(demarrer(runtime, base), suivant);
  }
  {
    WifiRuntime relance(avecFichier());  // a new run of the program reads the port in the file
    EXPECT_EQ(demarrer(relance, base), suivant);
    relance.arreter();
    const int tenu = occuper(suivant);  // taken meanwhile: the usual search
    EXPECT_EQ(demarrer(relance, base), base);
    fermer(tenu);
  }
  std::filesystem::remove_all(dossier);
}

TEST_F(Serveur, OriginesDesAppareilsSeules) {
  WifiRuntime runtime(configuration());
  const std::uint16_t port = demarrer(runtime, 0);
  const std::string hote = "Host: riviro-maitre.local:" + std::to_string(port) + "\r\n";
  const std::string preflight = echanger(port, "OPTIONS /api/wifi/mutate HTTP/1.1\r\n" + hote +
                                                   "Origin: http://riviro-maitre.local:47823\r\n"
                                                   "Access-Control-Request-Method: POST\r\n\r\n");
  EXPECT_TRUE(preflight.starts_with("HTTP/1.1 204 No Content\r\n")) << preflight;
  EXPECT_NE(preflight.find("Access-Control-Allow-Origin: http://riviro-maitre.local:47823\r\n"),
            std::string::npos)
      << preflight;
  EXPECT_NE(preflight.find("Access-Control-Allow-Headers: authorization, content-type"),
            std::string::npos);
  const std::string info = echanger(port, "GET /api/wifi/info HTTP/1.1\r\n" + hote +
                                              "Origin: http://riviro-maitre.local:47829\r\n\r\n");
  EXPECT_NE(info.find("Access-Control-Allow-Origin: http://riviro-maitre.local:47829\r\n"),
            std::string::npos)
      << info;
  for (const char* origine : {"http://evil.example:47823", "http://riviro-maitre.local:47830",
                              "https://riviro-maitre.local:47823", "null"}) {
    const std::string reponse = echanger(port, "GET /api/wifi/info HTTP/1.1\r\n" + hote +
                                                   "Origin: " + origine + "\r\n\r\n");
    EXPECT_TRUE(reponse.starts_with("HTTP/1.1 200 OK\r\n")) << origine;
    EXPECT_EQ(reponse.find("Access-Control"), std::string::npos) << origine;
  }
}

TEST_F(Serveur, RequeteDeboutEnBoutArretEtRedemarrage) {
  WifiRuntime runtime(configuration());
  const std::string snapshot =
      R"({"comptes":[{"id":"o","identifiant":"agent","pin_hash_hex":"p","actif":true}]})";
  const std::uint16_t port = demarrer(runtime, 0, snapshot);
  ASSERT_NE(port, 0);
  const std::string info = echanger(
      port, "GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
  EXPECT_EQ(
      info,
      "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 110"
      "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Security-Policy: " +
          std::string(http::POLITIQUE_CONTENU) +
          "\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n"
          "X-Frame-Options: DENY\r\n\r\n"
          R"({"mode_principal":true,"app_nom":"RIVIRO","app_version":"1.2.0",)"
          R"("structure_nom":"Mon Entreprise","revision":2})");

  const std::string corps = R"({"identifiant":"agent","pin_hash_hex":"p"})";
  // the body arrives in a later write than the headers
  const int s = connecter(port);
  const std::string tete = "POST /api/wifi/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "Content-Type: application/json; charset=utf-8\r\n"
                           "Content-Length: " +
                           std::to_string(corps.size()) + "\r\n\r\n";
  envoyer(s, tete);
  std::this_thread::sleep_for(50ms);
  envoyer(s, corps);
  const std::string login = lireTout(s);
  fermer(s);
  ASSERT_NE(login.find("\r\n\r\n"), std::string::npos);
  const json::value reponse = json::parse(login.substr(login.find("\r\n\r\n") + 4));
  const std::string jeton(reponse.at("token").as_string());

  // a second start while running: no new port, the snapshot applied
  EXPECT_EQ(demarrer(runtime, 0, "{}"), port);
  EXPECT_EQ(runtime.statut(0).at("revision"), 3);

  runtime.arreter();
  EXPECT_EQ(echanger(port, "GET / HTTP/1.1\r\n\r\n"), "(connexion refusée)");
  EXPECT_EQ(runtime.statut(0).at("url_base"), "");
  const std::uint16_t deNouveau = demarrer(runtime, port, "pas du json");
  EXPECT_EQ(deNouveau, port);
  const std::string snap = echanger(
      port, "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + jeton +
                "\r\n\r\n");
  EXPECT_TRUE(snap.starts_with("HTTP/1.1 200 OK\r\n")) << snap;
  EXPECT_NE(snap.find(R"("revision":3)"), std::string::npos) << snap;
}

TEST_F(Serveur, ClientsMalformesLentsOuCoupes) {
  ConfigurationWifi c = configuration();
  c.reglagesServeur.limites.delaiEnTetes = 300ms;
  c.reglagesServeur.limites.delaiRequete = 600ms;
  WifiRuntime runtime(std::move(c));
  const std::uint16_t port = demarrer(runtime, 0);

  // headers over 65,535 bytes, a bad request line: closed without an answer
  EXPECT_EQ(echanger(port, "GET / HTTP/1.1\r\nX: " + std::string(70'000, 'a') + "\r\n\r\n"), "");
  EXPECT_EQ(echanger(port, "GET\r\n\r\n"), "");

  // a connection on which nothing arrives is closed at the header deadline without an answer;
  // one whose header block is late, or whose body is late, gets 408 and never reaches a route
  const auto debut = std::chrono::steady_clock::now();
  const int muette = connecter(port);
  EXPECT_EQ(lireTout(muette), "");
  fermer(muette);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 3s);
  EXPECT_TRUE(echanger(port, "GET / HTTP/1.1\r\n").starts_with("HTTP/1.1 408 Request Timeout\r\n"));
  const std::string entiere = postJson("/api/wifi/rejoindre", R"({"code":"111111"})");
  const std::string coupee = echanger(port, entiere.substr(0, entiere.find("\r\n\r\n") + 7));
  EXPECT_TRUE(coupee.starts_with("HTTP/1.1 408 Request Timeout\r\n")) << coupee;
  EXPECT_EQ(json::parse(corpsDe(coupee)).at("erreur"),
            "Délai dépassé : la requête n'est pas arrivée en entier à temps.");

  // a peer that closes its side before the announced body is complete gets 400
  const int s = connecter(port);
  const std::string debutCorps = postJson("/api/wifi/login", R"({"identifiant":"agent"})");
  envoyer(s, std::string_view(debutCorps).substr(0, debutCorps.size() - 5));
  fermerEcriture(s);
  EXPECT_TRUE(lireTout(s).starts_with("HTTP/1.1 400 Bad Request\r\n"));
  fermer(s);
}

TEST_F(Serveur, AuPlafondLaPlusAncienneConnexionInactiveCedeSaPlace) {
  ConfigurationWifi c = configuration();
  c.reglagesServeur.connexionsMax = 3;
  WifiRuntime runtime(std::move(c));
  const std::uint16_t port = demarrer(runtime, 0);
  const int ancienne = connecter(port);
  std::this_thread::sleep_for(50ms);
  const int enCours = connecter(port);
  envoyer(enCours, "GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1\r\n");  // has begun a request
  const int recente = connecter(port);
  std::this_thread::sleep_for(100ms);

  // a fourth connection is served; the oldest idle one was closed to make room
  EXPECT_TRUE(echanger(port, "GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                  .starts_with("HTTP/1.1 200"));
  EXPECT_EQ(lireTout(ancienne), "");
  envoyer(enCours, "\r\n");
  EXPECT_TRUE(lireTout(enCours).starts_with("HTTP/1.1 200"));
  for (int d : {ancienne, enCours, recente})
    fermer(d);
}

TEST_F(Serveur, AuPlafondUneConnexionQuiAttendSaReponseCedeAussiSaPlace) {
  ConfigurationWifi c = configuration();
  c.reglagesServeur.connexionsMax = 3;
  WifiRuntime runtime(std::move(c));
  const std::uint16_t port = demarrer(runtime, 0);
  std::vector<int> enAttente;
  std::string document;
  runtime.avecEtat([&](WifiState&) {
    // three requests wait for the state, which this thread holds: the table is full of
    // connections waiting for their answers
    for (int i = 0; i < 3; ++i) {
      enAttente.push_back(connecter(port));
      const std::string info = "GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      envoyer(enAttente.back(), info);
      std::this_thread::sleep_for(30ms);
    }
    std::this_thread::sleep_for(100ms);
    // a newcomer still gets in (the oldest waiting one gives way) and its document is served
    document = echanger(port, "GET /assets/index-abc.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(lireTout(enAttente[0]), "");
  });
  EXPECT_TRUE(document.starts_with("HTTP/1.1 200 OK")) << document;
  EXPECT_EQ(corpsDe(document), "console.log(1);");
  for (std::size_t i = 1; i < enAttente.size(); ++i)
    EXPECT_TRUE(lireTout(enAttente[i]).starts_with("HTTP/1.1 200 OK"));
  for (int d : enAttente)
    fermer(d);
}

TEST_F(Serveur, PagesEtrangeresRefusees) {
  ConfigurationWifi c = configuration();
  c.nomsMachine = {"Bureau-Patron"};
  WifiRuntime runtime(std::move(c));
  const std::string snapshot =
      R"({"comptes":[{"id":"o","identifiant":"agent","pin_hash_hex":"p","actif":true}]})";
  const std::uint16_t port = demarrer(runtime, 0, snapshot);
  const std::string corps = R"({"identifiant":"agent","pin_hash_hex":"faux"})";

  // a cross-site "simple" POST (text/plain, a form) never reaches the login check
  for (const char* type : {"text/plain", "application/x-www-form-urlencoded", ""}) {
    std::string brut = postJson("/api/wifi/login", corps);
    brut.replace(brut.find("application/json"), 16, type);
    const std::string reponse = echanger(port, brut);
    EXPECT_TRUE(reponse.starts_with("HTTP/1.1 415 Unsupported Media Type\r\n")) << type;
    EXPECT_EQ(json::parse(corpsDe(reponse)).at("erreur"),
              "Type de contenu refusé : les requêtes POST doivent être envoyées en "
              "application/json.");
  }
  for (int essai = 0; essai < 6; ++essai) {
    std::string brut = postJson("/api/wifi/login", corps);
    brut.replace(brut.find("application/json"), 16, "text/plain;charset=UTF-8");
    echanger(port, brut);
  }
  // so the account is not locked: the wrong PIN is still the answer, not a wait
  EXPECT_NE(echanger(port, postJson("/api/wifi/login", corps)).find("Code PIN incorrect."),
            std::string::npos);

  // a name that resolves to the server through someone else's DNS gets 421
  const std::string etranger =
      echanger(port, "GET /api/wifi/info HTTP/1.1\r\nHost: evil.example:" + std::to_string(port) +
                         "\r\n\r\n");
  EXPECT_TRUE(etranger.starts_with("HTTP/1.1 421 Misdirected Request\r\n")) << etranger;
  EXPECT_NE(corpsDe(etranger).find("Adresse du serveur non reconnue"), std::string::npos);
  for (const char* hote : {"riviro-maitre.local", "BUREAU-PATRON", "localhost:47820", "[::1]:1"}) {
    EXPECT_TRUE(
        echanger(port, std::string("GET /api/wifi/info HTTP/1.1\r\nHost: ") + hote + "\r\n\r\n")
            .starts_with("HTTP/1.1 200"))
        << hote;
  }
}

TEST_F(Serveur, EnTetesDeSecuriteSurToutesLesReponsesEtUnSeulHote) {
  WifiRuntime runtime(configuration());
  const std::uint16_t port = demarrer(runtime, 0);
  const std::string securite =
      "\r\nContent-Security-Policy: " + std::string(http::POLITIQUE_CONTENU) +
      "\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: "
      "no-referrer\r\nX-Frame-Options: DENY\r\n";
  const std::vector<std::pair<std::string, std::string>> cas{
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", "200 OK"},
      {"GET /rejoindre-equipe?invite=1 HTTP/1.1\r\nHost: riviro-maitre.local:47820\r\n", "200 OK"},
      {"GET /assets/index-abc.js HTTP/1.1\r\nHost: 127.0.0.1\r\n", "200 OK"},
      {"GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1\r\n", "200 OK"},
      {"GET /assets/absent.png HTTP/1.1\r\nHost: 127.0.0.1\r\n", "200 OK"},
      {"GET /assets/../secret.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n", "404 Not Found"},
      {"GET /api/wifi/info HTTP/1.1\r\nHost: evil.example\r\n", "421 Misdirected Request"},
      {"GET /api/wifi/info HTTP/1.1\r\n", "400 Bad Request"},
      {"GET /api/wifi/info HTTP/1.1\r\nHost:\r\n", "400 Bad Request"},
      {"GET /api/wifi/info HTTP/1.1\r\nHost: evil.example\r\nHost: 127.0.0.1\r\n",
       "400 Bad Request"},
      {"GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1:99999\r\n", "400 Bad Request"},
  };
  for (const auto& [requete, statut] : cas) {
    const std::string reponse = echanger(port, requete + "\r\n");
    EXPECT_TRUE(reponse.starts_with("HTTP/1.1 " + statut + "\r\n")) << requete;
    EXPECT_NE(reponse.find(securite), std::string::npos) << requete;
  }
}

TEST(Decouverte, BoucleLocaleJamaisAnnoncee) {
  EXPECT_EQ(decouvrirAdresse({}), "127.0.0.1");
  EXPECT_EQ(decouvrirAdresse({"pas une adresse", "127.0.0.1:9"}), "127.0.0.1");
  const std::vector<std::pair<std::uint32_t, bool>> cas{
      {0x00000000, false}, {0x7F000001, false}, {0x7FFFFFFF, false}, {0xA9FE0101, false},
      {0xC0A80114, true},  {0x0A000002, true},  {0xA9FD0101, true},  {0x80000001, true}};
  for (const auto& [adresse, attendu] : cas)
    EXPECT_EQ(adresseAnnoncable(adresse), attendu) << std::hex << adresse;
  const auto production = candidatsAdresseProduction();
  ASSERT_EQ(production.size(), 7u);
  EXPECT_EQ(production.front(), "192.168.1.1:80");
}

}  // namespace
}  // namespace riviro::wifi::essais
