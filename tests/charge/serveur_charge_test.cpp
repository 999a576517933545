// The collaboration server on loopback while hostile clients hold connections open, about 20 s
// per case (ctest label "charge"): 1,000 idle connections, 300 slowloris clients, 20 slow
// readers of a 5 MB snapshot. Every second a normal request must be answered within a second,
// and the server must not grow threads for the clients it holds. Every client runs on this
// test's one thread, so the process's thread count is the server's plus one. In the last case
// the owner also publishes the snapshot every 2 s.
//
// Then floods of requests, about 6 s each: the largest document asked 400 times a second and
// dropped at once, the same read to the end by 16 clients at full speed, and 16 sessions
// sending 65 KB "If-None-Match" lists. Throughout, every 100 ms, a normal request must be
// answered and the owner's pull and publish must return: a bound of seconds that only a server
// frozen by the flood would miss (the latencies themselves are measured in bench/wifi).
#include "charge/attaques.hpp"
#include "reseau_essai.hpp"
#include "wifi_fixtures.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace riviro::wifi::essais {
namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

constexpr auto DUREE_ESSAI = 20s;

std::size_t filsDuProcessus() {
  std::size_t nombre = 0;
  for ([[maybe_unused]] const auto& fil : std::filesystem::directory_iterator("/proc/self/task"))
    ++nombre;
  return nombre;
}

/// A snapshot of about 5 MB: one manager account and 5,000 records of about 1 KB.
std::string snapshotVolumineux() {
  json::array fiches;
  for (int i = 0; i < 5000; ++i) {
    fiches.push_back(json::object{{"id", "fiche-" + std::to_string(i)},
                                  {"version_enregistrement", 1},
                                  {"observations", std::string(1000, 'a' + i % 26)}});
  }
  return json::serialize(
      json::object{{"comptes", json::array{json::object{{"id", "g"},
                                                        {"identifiant", "gerant"},
                                                        {"role", "lecteur"},
                                                        {"pin_hash_hex", "p"},
                                                        {"actif", true}}}},
                   {"tables", json::object{{"module1", std::move(fiches)}}}});
}

/// Hostile connections kept open: each one is opened with `ouverture` sent, then `entretenir`
/// runs on it once a second; one the server closes is opened again at once.
struct Hostiles {
  std::uint16_t port = 0;
  std::string ouverture;
  int tampon = 0;  // the receive buffer asked for, 0 for the system's
  std::function<void(int)> entretenir = [](int) {};
  std::size_t lectureParSeconde = 0;  // bytes read per second and connection (slow readers)
  std::vector<int> sockets;
  std::size_t reouvertures = 0;

  void ouvrir(std::size_t nombre) {
    for (std::size_t i = 0; i < nombre; ++i)
      sockets.push_back(nouvelle());
  }
  int nouvelle() const {
    const int s = connecter(port, tampon);
    if (s >= 0 && !ouverture.empty())
      send(s, ouverture.data(), ouverture.size(), MSG_NOSIGNAL);
    return s;
  }
  /// Reads what is waiting on every socket (within the per-second allowance for slow readers)
  /// and replaces the ones the server closed.
  void tour(bool nouvelleSeconde) {
    std::vector<pollfd> attente;
    for (int s : sockets)
      attente.push_back({s, POLLIN, 0});
    poll(attente.data(), attente.size(), 0);
    char tampon[65536];
    for (std::size_t i = 0; i < sockets.size(); ++i) {
      const bool pret = (attente[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      if (sockets[i] >= 0 && pret && (lectureParSeconde == 0 || nouvelleSeconde)) {
        const std::size_t voulu = lectureParSeconde == 0 ? sizeof tampon : lectureParSeconde;
        const ssize_t n = recv(sockets[i], tampon, voulu, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EAGAIN))
          continue;
      } else if (sockets[i] >= 0) {
        if (nouvelleSeconde)
          entretenir(sockets[i]);
        continue;
      }
      if (sockets[i] >= 0)
        close(sockets[i]);
      sockets[i] = nouvelle();
      ++reouvertures;
    }
  }
  ~Hostiles() {
    for (int s : sockets) {
      if (s >= 0)
        close(s);
    }
  }
};

class Charge : public testing::Test {
 protected:
  void SetUp() override {
    ConfigurationWifi c;
    c.adresseEcoute = "127.0.0.1";
    c.candidatsAdresse = {};
    c.documents = tableEssai().table();
    runtime_ = std::make_unique<WifiRuntime>(std::move(c));
    auto statut = runtime_->demarrer(0, snapshotVolumineux());
    ASSERT_TRUE(std::holds_alternative<json::object>(statut));
    port_ = static_cast<std::uint16_t>(
        std::get<json::object>(statut).at("port").to_number<std::int64_t>());
  }

  std::string jeton() const {
    const std::string reponse = echanger(
        port_, postJson("/api/wifi/login", R"({"identifiant":"gerant","pin_hash_hex":"p"})"));
    return std::string(json::parse(corpsDe(reponse)).at("token").as_string());
  }

  /// For DUREE_ESSAI, keeps the hostile clients going and sends one normal request a second,
  /// after `chaqueSeconde` (the owner's work) when given.
  void verifierService(Hostiles& hostiles, const std::function<void(int)>& chaqueSeconde = {}) {
    const std::size_t filsMax = TRAVAILLEURS + 3;
    const auto fin = Horloge::now() + DUREE_ESSAI;
    auto prochaine = Horloge::now();
    int servies = 0;
    int demandes = 0;
    while (Horloge::now() < fin) {
      const bool nouvelleSeconde = Horloge::now() >= prochaine;
      hostiles.tour(nouvelleSeconde);
      if (nouvelleSeconde) {
        prochaine += 1s;
        if (chaqueSeconde)
          chaqueSeconde(demandes);
        const auto debut = Horloge::now();
        const std::string reponse =
            echanger(port_, "GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const auto duree = Horloge::now() - debut;
        ++demandes;
        EXPECT_TRUE(reponse.starts_with("HTTP/1.1 200 OK")) << reponse.substr(0, 60);
        EXPECT_LT(duree, 1s) << "requête " << demandes << " : "
                             << std::chrono::duration_cast<std::chrono::milliseconds>(duree).count()
                             << " ms";
        servies += reponse.starts_with("HTTP/1.1 200 OK") && duree < 1s ? 1 : 0;
        EXPECT_LE(filsDuProcessus(), filsMax);
      }
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(servies, demandes);
    std::printf("%d/%d requêtes normales servies en moins d'une seconde, %zu connexions hostiles "
                "rouvertes, %zu fils\n",
                servies, demandes, hostiles.reouvertures, filsDuProcessus());
  }

  std::unique_ptr<WifiRuntime> runtime_;
  std::uint16_t port_ = 0;
};

TEST_F(Charge, MilleConnexionsInactives) {
  Hostiles inactives;
  inactives.port = port_;
  inactives.ouvrir(1000);
  verifierService(inactives);
}

TEST_F(Charge, TroisCentsClientsSlowloris) {
  Hostiles lents;
  lents.port = port_;
  lents.ouverture = "GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lent: ";
  bool pair = false;
  lents.entretenir = [&pair](int s) {
    pair = !pair;
    if (pair)  // one byte every 2 s on average
      send(s, "a", 1, MSG_NOSIGNAL);
  };
  lents.ouvrir(300);
  verifierService(lents);
}

TEST_F(Charge, VingtLecteursLentsDUnSnapshotDeCinqMo) {
  Hostiles lecteurs;
  lecteurs.port = port_;
  lecteurs.ouverture =
      "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + jeton() +
      "\r\n\r\n";
  lecteurs.tampon = 4096;
  lecteurs.lectureParSeconde = 1024;
  lecteurs.ouvrir(20);
  // The owner publishes every 2 s, as its cycle does: each new revision is read at once by the
  // slow readers reopened meanwhile, and no request may wait on it.
  const std::string snapshot = snapshotVolumineux();
  verifierService(lecteurs, [&](int seconde) {
    if (seconde % 2 == 0) {
      ASSERT_TRUE(std::holds_alternative<json::object>(runtime_->majSnapshot(snapshot)));
    }
  });
}

constexpr auto DUREE_ATTAQUE = 6s;
/// Longer than this, the server or the owner's window would look frozen.
constexpr double GEL_MS = 3000;

/// About 1.4 MB of script, like the interface's largest document.
std::string grosScript() {
  std::string script;
  for (int i = 0; script.size() < 1'400'000; ++i) {
    script += "function f" + std::to_string(i) + "(a,b){return a*" + std::to_string(i % 977) +
              "+b.length+\"valeur " + std::to_string(i * 7919 % 100'003) + "\";}\n";
  }
  return script;
}

class Attaque : public testing::Test {
 protected:
  static const TableEssai& table() {
    static const TableEssai t({{"/index.html", "<html><head></head><body></body></html>"},
                               {"/assets/gros.js", grosScript()}},
                              5);
    return t;
  }

  void SetUp() override {
    ConfigurationWifi c;
    c.adresseEcoute = "127.0.0.1";
    c.candidatsAdresse = {};
    c.documents = table().table();
    runtime_ = std::make_unique<WifiRuntime>(std::move(c));
    json::array fiches;
    for (int i = 0; i < 500; ++i)
      fiches.push_back(json::object{{"id", "f" + std::to_string(i)}, {"n", std::string(400, 'x')}});
    snapshot_ =
        json::serialize(json::object{{"comptes", attaques::comptesLecteurs(16)},
                                     {"tables", json::object{{"module1", std::move(fiches)}}}});
    auto statut = runtime_->demarrer(0, snapshot_);
    ASSERT_TRUE(std::holds_alternative<json::object>(statut));
    port_ = static_cast<std::uint16_t>(
        std::get<json::object>(statut).at("port").to_number<std::int64_t>());
  }

  /// Probes while the attack runs; every attempt answered, none near a freeze.
  void verifierSousAttaque(const attaques::Attaquants& attaquants) {
    const attaques::Sondage s = attaques::sonder(port_, attaques::get("/api/wifi/info"),
                                                 runtime_.get(), snapshot_, DUREE_ATTAQUE);
    EXPECT_EQ(s.requetes.echecs, 0);
    EXPECT_EQ(s.publications.echecs, 0);
    for (const auto* serie : {&s.requetes, &s.tirages, &s.publications})
      EXPECT_LT(serie->maximum(), GEL_MS);
    std::printf("%llu requêtes hostiles ; info p50 %.1f p99 %.1f max %.1f ms ; tirer max %.1f ms ; "
                "publier max %.1f ms\n",
                static_cast<unsigned long long>(attaquants.envoyees()), s.requetes.centile(50),
                s.requetes.centile(99), s.requetes.maximum(), s.tirages.maximum(),
                s.publications.maximum());
  }

  std::unique_ptr<WifiRuntime> runtime_;
  std::string snapshot_;
  std::uint16_t port_ = 0;
};

TEST_F(Attaque, LePlusGrosDocumentDemandePuisAbandonne400FoisParSeconde) {
  const attaques::Attaquants flot(port_,
                                  std::vector<std::string>(4, attaques::get("/assets/gros.js")),
                                  attaques::Maniere::EnvoyerEtFermer, 100);
  verifierSousAttaque(flot);
}

TEST_F(Attaque, LePlusGrosDocumentLuAPleineVitesseParSeizeClients) {
  const attaques::Attaquants lecteurs(
      port_, std::vector<std::string>(16, attaques::get("/assets/gros.js")),
      attaques::Maniere::LireTout);
  verifierSousAttaque(lecteurs);
}

TEST_F(Attaque, SeizeSessionsEnvoientDesListesIfNoneMatchDe65Ko) {
  const std::vector<std::string> requetes = attaques::requetesListesGeantes(port_, 16);
  ASSERT_EQ(requetes.size(), 16u);
  ASSERT_LE(requetes[0].size(), http::TAILLE_MAX_EN_TETES);
  // each one is a real request that the route answers in full
  EXPECT_TRUE(attaques::echanger(port_, requetes[0]).starts_with("HTTP/1.1 200 OK"));
  const attaques::Attaquants sessions(port_, requetes, attaques::Maniere::LireTout);
  verifierSousAttaque(sessions);
}

}  // namespace
}  // namespace riviro::wifi::essais
