// riviro_hote_test [--port N]: the interface's documents and the host commands on loopback, for
// browser tests and demonstrations. Never installed.
//
// It binds 127.0.0.1 only (port 0: any free port), prints "RIVIRO_HOTE_TEST
// http://127.0.0.1:{port}/" once ready, serves each connection on its own thread and stops on
// SIGTERM or SIGINT.
#include "hote_test_service.hpp"
#include "wifi/http_socket.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

using riviro::hote_test::ServiceHoteTest;

// No argument gives port 0; an empty result makes main print the usage and return 2.
std::optional<int> lirePort(int argc, char** argv) {
  if (argc == 1)
    return 0;
  if (argc != 3 || std::string_view(argv[1]) != "--port")
    return std::nullopt;
  const std::string texte = argv[2];
  // Digits only and five at most, so stoi gets 99999 at worst and cannot throw. A value such as
  // 70000 passes here and is refused by the range test.
  if (texte.empty() || texte.size() > 5 ||
      texte.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int port = std::stoi(texte);
  if (port > 65535)
    return std::nullopt;
  return port;
}

/// 32 random bytes as 64 lowercase hexadecimal digits.
std::string jetonAleatoire() {
  unsigned char octets[32];
  std::size_t lus = 0;
  while (lus < sizeof octets) {
    const ssize_t n = getrandom(octets + lus, sizeof octets - lus, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      throw std::runtime_error(std::string("getrandom : ") + std::strerror(errno));
    lus += static_cast<std::size_t>(n);
  }
  static constexpr char HEXA[] = "0123456789abcdef";
  std::string jeton;
  for (const unsigned char o : octets) {
    jeton += HEXA[o >> 4];
    jeton += HEXA[o & 0x0F];
  }
  return jeton;
}

/// A listening socket on 127.0.0.1:port; -1 with errno set on failure.
int ecouterBoucleLocale(int port, int& portObtenu) {
  const int ecoute = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ecoute < 0)
    return -1;
  const int oui = 1;
  setsockopt(ecoute, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(static_cast<std::uint16_t>(port));
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t longueur = sizeof adresse;
  // getsockname overwrites adresse with the address really bound, the only way to learn the port
  // when 0 let the system choose it.
  if (bind(ecoute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
      listen(ecoute, 64) != 0 ||
      getsockname(ecoute, reinterpret_cast<sockaddr*>(&adresse), &longueur) != 0) {
    // close may change errno, and main prints it as the cause.
    const int erreur = errno;
    close(ecoute);
    errno = erreur;
    return -1;
  }
  portObtenu = ntohs(adresse.sin_port);
  return ecoute;
}

/// Counts the connection threads so that the host can wait for them before it ends.
class Connexions {
 public:
  // Called before the thread starts; counted inside the thread, a connection just accepted could
  // be missed by attendre.
  void debut() {
    const std::scoped_lock verrou(verrou_);
    ++actives_;
  }
  void fin() {
    const std::scoped_lock verrou(verrou_);
    // Notified with the lock held, so the waiting thread cannot resume before notify_all has
    // returned.
    if (--actives_ == 0)
      vide_.notify_all();
  }
  // Returns at once when nothing is active, otherwise at the last fin or when the delay runs out.
  void attendre(std::chrono::seconds delai) {
    std::unique_lock verrou(verrou_);
    vide_.wait_for(verrou, delai, [this] { return actives_ == 0; });
  }

 private:
  std::mutex verrou_;
  std::condition_variable vide_;
  int actives_ = 0;
};

void servir(int ecoute, int signaux, ServiceHoteTest& service, Connexions& connexions) {
  pollfd attentes[2] = {{ecoute, POLLIN, 0}, {signaux, POLLIN, 0}};
  for (;;) {
    if (poll(attentes, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    // Tested before the listening socket, so a stop request wins over a connection that is
    // waiting.
    if (attentes[1].revents != 0)
      return;
    if ((attentes[0].revents & POLLIN) == 0)
      continue;
    const int client = accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    connexions.debut();
    try {
      // The descriptor is copied because client ends with this turn of the loop; the service and
      // the counter are shared by reference and belong to main.
      std::thread([client, &service, &connexions] {
        riviro::http::FluxSocket flux(client);
        riviro::http::servirConnexion(
            flux, [&service](const riviro::http::Requete& r) { return service.repondre(r); });
        connexions.fin();
      }).detach();
    } catch (const std::system_error&) {
      // The thread never started, so the descriptor and the count are still this function's to
      // release.
      close(client);
      connexions.fin();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<int> port = lirePort(argc, argv);
  if (!port) {
    std::cerr << "usage : riviro_hote_test [--port N]  (0 <= N <= 65535)\n";
    return 2;
  }
  // SIGTERM and SIGINT arrive on a descriptor; every thread started after this inherits the mask.
  sigset_t masque;
  sigemptyset(&masque);
  sigaddset(&masque, SIGTERM);
  sigaddset(&masque, SIGINT);
  // signalfd needs the signals blocked, otherwise their default action would end the process
  // before the descriptor is read.
  pthread_sigmask(SIG_BLOCK, &masque, nullptr);
  const int signaux = signalfd(-1, &masque, SFD_CLOEXEC);

  int portObtenu = 0;
  const int ecoute = ecouterBoucleLocale(*port, portObtenu);
  if (signaux < 0 || ecoute < 0) {
    std::cerr << "Hôte de test : écoute impossible sur 127.0.0.1:" << *port << " : "
              << std::strerror(errno) << "\n";
    return 1;
  }
  try {
    ServiceHoteTest service(jetonAleatoire());
    Connexions connexions;
    // Printed once the socket listens, so a reader may connect immediately. std::endl flushes,
    // which matters when the output is a pipe.
    std::cout << "RIVIRO_HOTE_TEST http://127.0.0.1:" << portObtenu << "/" << std::endl;
    servir(ecoute, signaux, service, connexions);
    // Closed before the wait so that no new connection arrives meanwhile. The wait is DELAI_ES_MS
    // in whole seconds plus two: 10000 ms would give 12 s.
    close(ecoute);
    connexions.attendre(std::chrono::seconds(riviro::http::DELAI_ES_MS / 1000 + 2));
  } catch (const std::exception& erreur) {
    std::cerr << "Hôte de test : " << erreur.what() << "\n";
    return 1;
  }
  return 0;
}
