#include "plateforme/sockets.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace riviro::plateforme {

namespace {

SOCKET poignee(Socket socket) { return static_cast<SOCKET>(static_cast<unsigned int>(socket)); }

Socket versSocket(SOCKET s) {
  return s == INVALID_SOCKET ? SOCKET_ABSENT : static_cast<Socket>(static_cast<unsigned int>(s));
}

/// A socket that child processes (the browser started by the program) do not inherit.
Socket nouveau(int type, int protocole) {
  initialiserSockets();
  const SOCKET s = WSASocketW(AF_INET, type, protocole, nullptr, 0,
                              WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  return versSocket(s);
}

}  // namespace

void initialiserSockets() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    WSADATA donnees{};
    WSAStartup(MAKEWORD(2, 2), &donnees);
  });
}

Socket socketTcp() { return nouveau(SOCK_STREAM, IPPROTO_TCP); }
Socket socketUdp() { return nouveau(SOCK_DGRAM, IPPROTO_UDP); }
void fermerSocket(Socket socket) { closesocket(poignee(socket)); }
void fermerEnvoi(Socket socket) { shutdown(poignee(socket), SD_SEND); }

std::error_code derniereErreurSocket() { return {WSAGetLastError(), std::system_category()}; }
bool enAttente(const std::error_code& e) {
  return e.category() == std::system_category() && e.value() == WSAEWOULDBLOCK;
}
bool interrompu(const std::error_code& e) {
  return e.category() == std::system_category() && e.value() == WSAEINTR;
}
bool epuise(const std::error_code& e) {
  return e.category() == std::system_category() &&
         (e.value() == WSAEMFILE || e.value() == WSAENOBUFS);
}
bool connexionAbandonnee(const std::error_code& e) {
  return e.category() == std::system_category() &&
         (e.value() == WSAECONNRESET || e.value() == WSAECONNABORTED);
}

bool rendreNonBloquant(Socket socket, bool nonBloquant) {
  u_long mode = nonBloquant ? 1 : 0;
  return ioctlsocket(poignee(socket), FIONBIO, &mode) == 0;
}

void delaisEntreesSorties(Socket socket, std::chrono::milliseconds delai) {
  const auto ms = static_cast<DWORD>(delai.count());
  setsockopt(poignee(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms),
             sizeof ms);
  setsockopt(poignee(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms),
             sizeof ms);
}

void reutiliserAdresse(Socket socket) {
  // SO_REUSEADDR would let another program take the port from under the server on Windows;
  // TIME_WAIT does not keep a listening port busy there. Exclusive use instead.
  const BOOL oui = TRUE;
  setsockopt(poignee(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&oui),
             sizeof oui);
}

Socket accepterNonBloquant(Socket ecouteur, sockaddr_in& adresse) {
  int taille = sizeof adresse;
  const SOCKET s = accept(poignee(ecouteur), reinterpret_cast<sockaddr*>(&adresse), &taille);
  if (s == INVALID_SOCKET)
    return SOCKET_ABSENT;
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  const Socket accepte = versSocket(s);
  (void)rendreNonBloquant(accepte, true);  // accepted sockets inherit the listener's mode anyway
  return accepte;
}

std::ptrdiff_t recevoir(Socket socket, std::span<char> tampon) {
  const int n = recv(poignee(socket), tampon.data(),
                     static_cast<int>(std::min<std::size_t>(tampon.size(), INT32_MAX)), 0);
  return n == SOCKET_ERROR ? -1 : n;
}

std::ptrdiff_t envoyer(Socket socket, std::span<const std::string_view> parties) {
  constexpr std::size_t PARTIES_MAX = 16;
  std::array<WSABUF, PARTIES_MAX> morceaux{};
  DWORD nombre = 0;
  for (const std::string_view partie : parties) {
    if (nombre == PARTIES_MAX)
      break;
    if (!partie.empty())
      morceaux[nombre++] = {static_cast<ULONG>(std::min<std::size_t>(partie.size(), 1u << 30)),
                            const_cast<char*>(partie.data())};
  }
  if (nombre == 0)
    return 0;
  DWORD envoyes = 0;
  if (WSASend(poignee(socket), morceaux.data(), nombre, &envoyes, 0, nullptr, nullptr) != 0)
    return -1;
  return static_cast<std::ptrdiff_t>(envoyes);
}

bool attendreLisible(Socket socket, std::chrono::milliseconds delai) {
  WSAPOLLFD attente{poignee(socket), POLLRDNORM, 0};
  return WSAPoll(&attente, 1, static_cast<INT>(delai.count())) > 0;
}

std::string nomHoteSysteme() {
  initialiserSockets();
  std::array<char, 256> nom{};
  if (gethostname(nom.data(), static_cast<int>(nom.size() - 1)) != 0)
    return {};
  return nom.data();
}

// Windows sets no per-process limit on sockets; the server's own cap applies.
std::size_t limiteDescripteurs() { return std::size_t{1} << 20; }

// ---------------------------------------------------------------------------------------------
// WSAPoll: level-triggered, so each connection is watched only for what its stage needs (a
// connection whose answer is being prepared is left out). The wake-up is a datagram sent to a
// UDP socket of the loop's own on 127.0.0.1.

struct Veilleur::Etat {
  struct Suivi {
    std::uint64_t id;
    SHORT evenements;
  };
  SOCKET reveil = INVALID_SOCKET;
  sockaddr_in adresseReveil{};
  std::unordered_map<SOCKET, Suivi> suivis;
  std::vector<WSAPOLLFD> ensemble;
  std::vector<std::uint64_t> ids;
};

Veilleur::Veilleur() : etat_(std::make_unique<Etat>()) {
  const Socket reveil = socketUdp();
  if (reveil == SOCKET_ABSENT)
    throw std::system_error(derniereErreurSocket(), "socket");
  etat_->reveil = poignee(reveil);
  sockaddr_in& adresse = etat_->adresseReveil;
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int taille = sizeof adresse;
  if (bind(etat_->reveil, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 ||
      getsockname(etat_->reveil, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0 ||
      !rendreNonBloquant(reveil, true)) {
    const std::error_code erreur = derniereErreurSocket();
    closesocket(etat_->reveil);
    throw std::system_error(erreur, "socket");
  }
}

Veilleur::~Veilleur() { closesocket(etat_->reveil); }

void Veilleur::ajouterEcouteur(Socket socket, std::uint64_t id) {
  etat_->suivis[poignee(socket)] = {id, POLLRDNORM};
}

void Veilleur::ajouterConnexion(Socket socket, std::uint64_t id) {
  etat_->suivis[poignee(socket)] = {id, POLLRDNORM};
}

void Veilleur::definirBesoins(Socket socket, bool lire, bool ecrire) {
  const auto trouve = etat_->suivis.find(poignee(socket));
  if (trouve != etat_->suivis.end())
    trouve->second.evenements =
        static_cast<SHORT>((lire ? POLLRDNORM : 0) | (ecrire ? POLLWRNORM : 0));
}

void Veilleur::retirer(Socket socket) { etat_->suivis.erase(poignee(socket)); }

std::size_t Veilleur::attendre(std::span<Evenement> evenements, std::chrono::milliseconds delai,
                               std::uint64_t idReveil) {
  auto& ensemble = etat_->ensemble;
  auto& ids = etat_->ids;
  ensemble.clear();
  ids.clear();
  ensemble.push_back({etat_->reveil, POLLRDNORM, 0});
  ids.push_back(idReveil);
  for (const auto& [s, suivi] : etat_->suivis) {
    if (suivi.evenements == 0)
      continue;
    ensemble.push_back({s, suivi.evenements, 0});
    ids.push_back(suivi.id);
  }
  const int nombre = WSAPoll(ensemble.data(), static_cast<ULONG>(ensemble.size()),
                             static_cast<INT>(delai.count()));
  if (nombre <= 0)
    return 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < ensemble.size() && n < evenements.size(); ++i) {
    const SHORT r = ensemble[i].revents;
    if (r == 0)
      continue;
    if (i == 0) {
      std::array<char, 64> vide{};
      while (recv(etat_->reveil, vide.data(), static_cast<int>(vide.size()), 0) > 0) {
      }
      evenements[n++] = {idReveil, true, false};
      continue;
    }
    const bool panne = (r & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    evenements[n++] = {ids[i], panne || (r & POLLRDNORM) != 0, panne || (r & POLLWRNORM) != 0};
  }
  return n;
}

void Veilleur::reveiller() {
  const char un = 1;
  sendto(etat_->reveil, &un, 1, 0, reinterpret_cast<const sockaddr*>(&etat_->adresseReveil),
         sizeof etat_->adresseReveil);
}

}  // namespace riviro::plateforme
