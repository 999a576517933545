// The collaboration server over real sockets, on the loopback interface only: port search,
// stop and start, requests end to end, malformed and slow clients, the connection cap.
#include "wifi/reseau.hpp"
#include "wifi_fixtures.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace riviro::wifi::essais {
namespace {

using namespace std::chrono_literals;

/// A listening socket on 127.0.0.1:port, or -1 when the port is taken.
int occuper(std::uint16_t port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 4) != 0) {
    close(s);
    return -1;
  }
  return s;
}

/// `n` consecutive loopback ports held open, from a base the system suggested.
std::pair<std::uint16_t, std::vector<int>> occuperSuite(int n) {
  for (int essai = 0; essai < 50; ++essai) {
    const int libre = occuper(0);
    sockaddr_in a{};
    socklen_t taille = sizeof a;
    getsockname(libre, reinterpret_cast<sockaddr*>(&a), &taille);
    close(libre);
    const std::uint16_t base = ntohs(a.sin_port);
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
      close(s);
  }
  ADD_FAILURE() << "pas de ports consécutifs libres";
  return {};
}

int connecter(std::uint16_t port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  timeval delai{5, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

std::string lireTout(int s) {
  std::string recu;
  char tampon[4096];
  for (ssize_t n; (n = recv(s, tampon, sizeof tampon, 0)) > 0;)
    recu.append(tampon, static_cast<std::size_t>(n));
  return recu;
}

/// Sends a raw request and returns everything the server answered before closing.
std::string echanger(std::uint16_t port, std::string_view brut) {
  const int s = connecter(port);
  if (s < 0)
    return "(connexion refusée)";
  send(s, brut.data(), brut.size(), MSG_NOSIGNAL);
  std::string reponse = lireTout(s);
  close(s);
  return reponse;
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
    close(tenus[3]);  // p+3 is the first free one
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
    close(s);
}

TEST_F(Serveur, RequeteDeboutEnBoutArretEtRedemarrage) {
  WifiRuntime runtime(configuration());
  const std::string snapshot =
      R"({"comptes":[{"id":"o","identifiant":"agent","pin_hash_hex":"p","actif":true}]})";
  const std::uint16_t port = demarrer(runtime, 0, snapshot);
  ASSERT_NE(port, 0);
  const std::string info = echanger(port, "GET /api/wifi/info HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(
      info,
      "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 110"
      "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
      R"({"mode_principal":true,"app_nom":"RIVIRO","app_version":"1.2.0",)"
      R"("structure_nom":"Mon Entreprise","revision":2})");

  const std::string corps = R"({"identifiant":"agent","pin_hash_hex":"p"})";
  // the body arrives in a later write than the headers
  const int s = connecter(port);
  const std::string tete =
      "POST /api/wifi/login HTTP/1.1\r\nContent-Length: " + std::to_string(corps.size()) +
      "\r\n\r\n";
  send(s, tete.data(), tete.size(), MSG_NOSIGNAL);
  std::this_thread::sleep_for(50ms);
  send(s, corps.data(), corps.size(), MSG_NOSIGNAL);
  const std::string login = lireTout(s);
  close(s);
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
      port, "GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: Bearer " + jeton + "\r\n\r\n");
  EXPECT_TRUE(snap.starts_with("HTTP/1.1 200 OK\r\n")) << snap;
  EXPECT_NE(snap.find(R"("revision":3)"), std::string::npos) << snap;
}

TEST_F(Serveur, ClientsMalformesLentsOuEnTrop) {
  ConfigurationWifi c = configuration();
  c.delaiRequete = 300ms;
  c.connexionsMax = 2;
  WifiRuntime runtime(std::move(c));
  const std::uint16_t port = demarrer(runtime, 0);

  // headers over 65,535 bytes, a bad request line: closed without an answer
  EXPECT_EQ(echanger(port, "GET / HTTP/1.1\r\nX: " + std::string(70'000, 'a') + "\r\n\r\n"), "");
  EXPECT_EQ(echanger(port, "GET\r\n\r\n"), "");

  // a client that never finishes is cut at the deadline
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(echanger(port, "GET / HTTP/1.1\r\n"), "");
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 3s);

  // two idle connections fill the cap: a third one is closed at once
  const int a = connecter(port);
  const int b = connecter(port);
  std::this_thread::sleep_for(100ms);
  const auto avant = std::chrono::steady_clock::now();
  EXPECT_EQ(echanger(port, "GET /api/wifi/info HTTP/1.1\r\n\r\n"), "");
  EXPECT_LT(std::chrono::steady_clock::now() - avant, 250ms);
  close(a);
  close(b);
  std::this_thread::sleep_for(400ms);
  EXPECT_TRUE(echanger(port, "GET /api/wifi/info HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 200"));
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
