// Hostile clients on loopback for the load tests and the benchmark of the collaboration
// server: threads that flood one request over and over (sent then closed at once, or read to
// the end at full speed), and a probe that times a normal request and the owner's commands at a
// fixed pace meanwhile.
#pragma once

#include "reseau_essai.hpp"
#include "wifi/wifi_runtime.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace riviro::wifi::attaques {

using Horloge = std::chrono::steady_clock;

using essais::connecter;
using essais::echanger;

enum class Maniere {
  EnvoyerEtFermer,  // the request sent, the socket closed at once without reading anything
  LireTout,         // the request sent, the whole answer read, again at once
};

/// `clients` threads sending their request over and over until destroyed, each at most
/// `parSeconde` times a second (0: as fast as the server lets them).
class Attaquants {
 public:
  Attaquants(std::uint16_t port, std::vector<std::string> requetes, Maniere maniere,
             double parSeconde = 0)
      : port_(port), maniere_(maniere), parSeconde_(parSeconde) {
    for (std::string& requete : requetes)
      fils_.emplace_back([this, requete = std::move(requete)] { attaquer(requete); });
  }
  ~Attaquants() {
    fin_.store(true);
    for (std::thread& fil : fils_)
      fil.join();
  }
  Attaquants(const Attaquants&) = delete;
  Attaquants& operator=(const Attaquants&) = delete;

  [[nodiscard]] std::uint64_t envoyees() const { return envoyees_.load(); }

 private:
  void attaquer(const std::string& requete) {
    auto prochaine = Horloge::now();
    const auto pas = parSeconde_ > 0 ? std::chrono::duration_cast<Horloge::duration>(
                                           std::chrono::duration<double>(1.0 / parSeconde_))
                                     : Horloge::duration::zero();
    std::array<char, 65536> tampon{};
    while (!fin_.load()) {
      if (parSeconde_ > 0) {
        std::this_thread::sleep_until(prochaine);
        prochaine += pas;
      }
      const int s = connecter(port_);
      if (s < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      essais::envoyer(s, requete);
      if (maniere_ == Maniere::LireTout) {
        while (plateforme::recevoir(s, tampon) > 0 && !fin_.load()) {
        }
      }
      essais::fermer(s);
      envoyees_.fetch_add(1);
    }
  }

  std::uint16_t port_;
  Maniere maniere_;
  double parSeconde_;
  std::atomic<bool> fin_{false};
  std::atomic<std::uint64_t> envoyees_{0};
  std::vector<std::thread> fils_;
};

/// Durations in milliseconds of a probe's attempts, and how many were not answered properly.
struct Serie {
  std::vector<double> ms;
  int echecs = 0;

  [[nodiscard]] double centile(double p) const {
    if (ms.empty())
      return 0;
    std::vector<double> tri = ms;
    std::sort(tri.begin(), tri.end());
    const auto rang = static_cast<std::size_t>(p / 100.0 * static_cast<double>(tri.size() - 1));
    return tri[rang];
  }
  [[nodiscard]] double maximum() const {
    return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
  }
};

struct Sondage {
  Serie requetes;      // the normal request
  Serie tirages;       // tirer_mutations_wifi
  Serie publications;  // maj_snapshot_wifi
};

template <typename Duree>
double millisecondes(Duree duree) {
  return std::chrono::duration<double, std::milli>(duree).count();
}

/// Every `pas` for `duree`: one normal request (`normale`, answered 200 to count as served),
/// then, with a runtime, the owner's pull and publish of `snapshot`, each timed.
inline Sondage sonder(std::uint16_t port, const std::string& normale, WifiRuntime* runtime,
                      const std::string& snapshot, std::chrono::milliseconds duree,
                      std::chrono::milliseconds pas = std::chrono::milliseconds(100)) {
  Sondage sondage;
  const auto fin = Horloge::now() + duree;
  auto prochaine = Horloge::now();
  while (Horloge::now() < fin) {
    std::this_thread::sleep_until(prochaine);
    prochaine += pas;
    auto debut = Horloge::now();
    const std::string reponse = echanger(port, normale);  // "(connexion refusée)" counts too
    sondage.requetes.ms.push_back(millisecondes(Horloge::now() - debut));
    if (!reponse.starts_with("HTTP/1.1 200"))
      ++sondage.requetes.echecs;
    if (runtime == nullptr)
      continue;
    debut = Horloge::now();
    (void)runtime->tirerMutations();
    sondage.tirages.ms.push_back(millisecondes(Horloge::now() - debut));
    debut = Horloge::now();
    if (!std::holds_alternative<boost::json::object>(runtime->majSnapshot(snapshot)))
      ++sondage.publications.echecs;
    sondage.publications.ms.push_back(millisecondes(Horloge::now() - debut));
  }
  return sondage;
}

/// A GET of `chemin`, one request per connection, with the extra header lines `enTetes`
/// (no Accept-Encoding: every server sends the same bytes).
inline std::string get(const std::string& chemin, const std::string& enTetes = {}) {
  return "GET " + chemin + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + enTetes +
         "\r\n";
}

/// An "If-None-Match" header naming about 21,600 revisions (65 KB with the request line), none of
/// them current.
inline std::string listeEtiquettesGeante() {
  std::string valeur = "If-None-Match: ";
  for (int i = 0; valeur.size() < 64'800; ++i)
    valeur += "\"" + std::to_string(1'000'000 + i) + "\",";
  valeur.back() = '\r';
  return valeur + "\n";
}

/// `nombre` reader accounts ("lecteur0", "lecteur1"…, PIN hash "p") for an owner's snapshot.
inline boost::json::array comptesLecteurs(int nombre) {
  boost::json::array comptes;
  for (int i = 0; i < nombre; ++i) {
    comptes.push_back(boost::json::object{{"id", "l" + std::to_string(i)},
                                          {"identifiant", "lecteur" + std::to_string(i)},
                                          {"role", "lecteur"},
                                          {"pin_hash_hex", "p"},
                                          {"actif", true}});
  }
  return comptes;
}

/// One session per account of comptesLecteurs(nombre), logged in on the server, and for each
/// its snapshot request carrying listeEtiquettesGeante(); empty when a login failed.
inline std::vector<std::string> requetesListesGeantes(std::uint16_t port, int nombre) {
  const std::string liste = listeEtiquettesGeante();
  std::vector<std::string> requetes;
  for (int i = 0; i < nombre; ++i) {
    const std::string corps =
        R"({"identifiant":"lecteur)" + std::to_string(i) + R"(","pin_hash_hex":"p"})";
    boost::system::error_code erreur;
    const boost::json::value reponse = boost::json::parse(
        essais::corpsDe(echanger(port, essais::postJson("/api/wifi/login", corps))), erreur);
    const boost::json::value* jeton =
        erreur || !reponse.is_object() ? nullptr : reponse.as_object().if_contains("token");
    if (jeton == nullptr || !jeton->is_string())
      return {};
    requetes.push_back(
        get("/api/wifi/snapshot",
            "Authorization: Bearer " + std::string(jeton->as_string()) + "\r\n" + liste));
  }
  return requetes;
}

}  // namespace riviro::wifi::attaques
