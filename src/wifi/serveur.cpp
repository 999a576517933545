// The listener and the connection threads of WifiRuntime.
#include "wifi/http_socket.hpp"
#include "wifi/reseau.hpp"
#include "wifi/snapshot.hpp"
#include "wifi/wifi_runtime.hpp"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace riviro {

namespace json = boost::json;

namespace {

/// Longest wait between two looks at the running flag.
constexpr int ATTENTE_ECOUTE_MS = 30;
/// Pause after an accept error other than "no connection waiting".
constexpr auto PAUSE_APRES_ERREUR = std::chrono::milliseconds(60);

}  // namespace

std::variant<json::object, std::string> WifiRuntime::demarrer(std::uint16_t port,
                                                              std::string_view snapshotJson) {
  const std::lock_guard<std::mutex> cycle(verrouCycle_);
  auto analyse = wifi::analyserSnapshot(snapshotJson);
  if (auto* snapshot = std::get_if<wifi::Snapshot>(&analyse)) {
    const std::lock_guard<std::mutex> garde(verrou_);
    wifi::appliquerSnapshot(etat_, std::move(*snapshot));
    restaurerSansVerrou();
  }
  if (actif_.load()) {
    return statut(configuration_.horloge());
  }

  auto ouverture =
      wifi::ouvrirEcouteur(port == 0 ? PORT_DEFAUT : port, configuration_.adresseEcoute);
  if (auto* erreur = std::get_if<std::string>(&ouverture)) {
    return *erreur;
  }
  const wifi::Ecouteur ecouteur = std::get<wifi::Ecouteur>(ouverture);
  const std::string ip = wifi::decouvrirAdresse(configuration_.candidatsAdresse);
  avecEtat([&](WifiState& etat) {
    etat.ip = ip;
    etat.port = ecouteur.port;
  });
  actif_.store(true);
  try {
    ecouteur_ = std::thread([this, descripteur = ecouteur.descripteur] { ecouter(descripteur); });
  } catch (const std::system_error& erreur) {
    actif_.store(false);
    close(ecouteur.descripteur);
    return "Impossible d'ouvrir le port Wi-Fi local : " + std::string(erreur.what());
  }
  return statut(configuration_.horloge());
}

void WifiRuntime::arreter() {
  const std::lock_guard<std::mutex> cycle(verrouCycle_);
  actif_.store(false);
  if (ecouteur_.joinable()) {
    ecouteur_.join();
  }
}

void WifiRuntime::ecouter(int ecouteur) {
  while (actif_.load()) {
    const int connexion = accept4(ecouteur, nullptr, nullptr, SOCK_CLOEXEC);
    if (connexion < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        pollfd attente{ecouteur, POLLIN, 0};
        poll(&attente, 1, ATTENTE_ECOUTE_MS);
      } else {
        std::this_thread::sleep_for(PAUSE_APRES_ERREUR);
      }
      continue;
    }
    {
      const std::lock_guard<std::mutex> garde(verrouConnexions_);
      if (connexions_ >= configuration_.connexionsMax) {
        close(connexion);
        continue;
      }
      ++connexions_;
    }
    try {
      std::thread([this, connexion] { servirConnexion(connexion); }).detach();
    } catch (const std::system_error&) {
      close(connexion);
      const std::lock_guard<std::mutex> garde(verrouConnexions_);
      --connexions_;
      finConnexion_.notify_all();
    }
  }
  close(ecouteur);
}

void WifiRuntime::servirConnexion(int connexion) {
  {
    http::FluxSocket flux(connexion,
                          std::chrono::steady_clock::now() + configuration_.delaiRequete);
    http::servirRequete(flux, [this](const http::Requete& requete) { return traiter(requete); });
  }
  const std::lock_guard<std::mutex> garde(verrouConnexions_);
  --connexions_;
  finConnexion_.notify_all();
}

}  // namespace riviro
