#include "plateforme/sockets.hpp"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace riviro::plateforme {

void initialiserSockets() {}

Socket socketTcp() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
Socket socketUdp() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }
void fermerSocket(Socket socket) { close(socket); }
void fermerEnvoi(Socket socket) { shutdown(socket, SHUT_WR); }

std::error_code derniereErreurSocket() { return {errno, std::generic_category()}; }
bool enAttente(const std::error_code& e) {
  return e == std::errc::resource_unavailable_try_again || e == std::errc::operation_would_block;
}
bool interrompu(const std::error_code& e) { return e == std::errc::interrupted; }
bool epuise(const std::error_code& e) {
  return e == std::errc::too_many_files_open || e == std::errc::too_many_files_open_in_system;
}
bool connexionAbandonnee(const std::error_code& e) { return e == std::errc::connection_aborted; }

bool rendreNonBloquant(Socket socket, bool nonBloquant) {
  const int drapeaux = fcntl(socket, F_GETFL);
  return drapeaux >= 0 &&
         fcntl(socket, F_SETFL, nonBloquant ? drapeaux | O_NONBLOCK : drapeaux & ~O_NONBLOCK) == 0;
}

void delaisEntreesSorties(Socket socket, std::chrono::milliseconds delai) {
  timeval valeur{};
  valeur.tv_sec = static_cast<time_t>(delai.count() / 1000);
  valeur.tv_usec = static_cast<suseconds_t>((delai.count() % 1000) * 1000);
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &valeur, sizeof valeur);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &valeur, sizeof valeur);
}

void reutiliserAdresse(Socket socket) {
  const int oui = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
}

Socket accepterNonBloquant(Socket ecouteur, sockaddr_in& adresse) {
  socklen_t taille = sizeof adresse;
  return accept4(ecouteur, reinterpret_cast<sockaddr*>(&adresse), &taille,
                 SOCK_NONBLOCK | SOCK_CLOEXEC);
}

std::ptrdiff_t recevoir(Socket socket, std::span<char> tampon) {
  return recv(socket, tampon.data(), tampon.size(), 0);
}

std::ptrdiff_t envoyer(Socket socket, std::span<const std::string_view> parties) {
  constexpr std::size_t PARTIES_MAX = 16;
  std::array<iovec, PARTIES_MAX> morceaux{};
  std::size_t nombre = 0;
  for (const std::string_view partie : parties) {
    if (nombre == PARTIES_MAX)
      break;
    if (!partie.empty())
      morceaux[nombre++] = {const_cast<char*>(partie.data()), partie.size()};
  }
  if (nombre == 0)
    return 0;
  msghdr message{};
  message.msg_iov = morceaux.data();
  message.msg_iovlen = nombre;
  return sendmsg(socket, &message, MSG_NOSIGNAL);
}

bool attendreLisible(Socket socket, std::chrono::milliseconds delai) {
  for (;;) {
    pollfd attente{socket, POLLIN, 0};
    const int pret = poll(&attente, 1, static_cast<int>(delai.count()));
    if (pret < 0 && errno == EINTR)
      continue;
    return pret > 0;
  }
}

std::string nomHoteSysteme() {
  std::array<char, 256> nom{};
  if (gethostname(nom.data(), nom.size() - 1) != 0)
    return {};
  return nom.data();
}

std::size_t limiteDescripteurs() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur >= limite.rlim_max)
      return;
    rlimit relevee = limite;
    relevee.rlim_cur = limite.rlim_max;
    if (limite.rlim_max == RLIM_INFINITY) {
      std::ifstream maximum("/proc/sys/fs/nr_open");
      rlim_t valeur = 0;
      relevee.rlim_cur = maximum >> valeur ? valeur : 1 << 20;
    }
    setrlimit(RLIMIT_NOFILE, &relevee);
  });
  rlimit limite{};
  if (getrlimit(RLIMIT_NOFILE, &limite) != 0)
    return 1024;
  return limite.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(limite.rlim_cur);
}

// ---------------------------------------------------------------------------------------------
// epoll: connections are registered once, edge-triggered for reading and writing; the stage
// of a connection needs no change of registration.

namespace {

constexpr std::uint64_t MARQUE_REVEIL = UINT64_MAX;

void ajouter(int epoll, int descripteur, std::uint32_t evenements, std::uint64_t id) {
  epoll_event evenement{};
  evenement.events = evenements;
  evenement.data.u64 = id;
  if (epoll_ctl(epoll, EPOLL_CTL_ADD, descripteur, &evenement) != 0)
    throw std::system_error(errno, std::generic_category(), "epoll_ctl");
}

}  // namespace

struct Veilleur::Etat {
  int epoll = -1;
  int reveil = -1;
  std::vector<epoll_event> prets;
};

Veilleur::Veilleur() : etat_(std::make_unique<Etat>()) {
  etat_->epoll = epoll_create1(EPOLL_CLOEXEC);
  etat_->reveil = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (etat_->epoll < 0 || etat_->reveil < 0) {
    const int code = errno;
    for (int d : {etat_->epoll, etat_->reveil}) {
      if (d >= 0)
        close(d);
    }
    throw std::system_error(code, std::generic_category(), "epoll");
  }
  ajouter(etat_->epoll, etat_->reveil, EPOLLIN, MARQUE_REVEIL);
}

Veilleur::~Veilleur() {
  close(etat_->epoll);
  close(etat_->reveil);
}

void Veilleur::ajouterEcouteur(Socket socket, std::uint64_t id) {
  ajouter(etat_->epoll, socket, EPOLLIN, id);
}

void Veilleur::ajouterConnexion(Socket socket, std::uint64_t id) {
  ajouter(etat_->epoll, socket, EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, id);
}

void Veilleur::definirBesoins(Socket, bool, bool) {}

void Veilleur::retirer(Socket socket) { epoll_ctl(etat_->epoll, EPOLL_CTL_DEL, socket, nullptr); }

std::size_t Veilleur::attendre(std::span<Evenement> evenements, std::chrono::milliseconds delai,
                               std::uint64_t idReveil) {
  etat_->prets.resize(evenements.size());
  const int nombre =
      epoll_wait(etat_->epoll, etat_->prets.data(), static_cast<int>(etat_->prets.size()),
                 static_cast<int>(delai.count()));
  std::size_t n = 0;
  for (int i = 0; i < nombre; ++i) {
    const epoll_event& pret = etat_->prets[static_cast<std::size_t>(i)];
    if (pret.data.u64 == MARQUE_REVEIL) {
      std::uint64_t compte = 0;
      (void)!read(etat_->reveil, &compte, sizeof compte);
      evenements[n++] = {idReveil, true, false};
      continue;
    }
    evenements[n++] = {pret.data.u64,
                       (pret.events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0,
                       (pret.events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0};
  }
  return n;
}

void Veilleur::reveiller() {
  const std::uint64_t un = 1;
  (void)!write(etat_->reveil, &un, sizeof un);
}

}  // namespace riviro::plateforme
