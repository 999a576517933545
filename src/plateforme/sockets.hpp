// The socket calls of the collaboration server, over POSIX sockets or Winsock 2, and the
// readiness watcher of its event loop (epoll on Linux, WSAPoll on Windows).
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace riviro::plateforme {

/// A socket as the server keeps it: a descriptor on POSIX systems; on Windows a Winsock handle,
/// which the system keeps within 32 bits.
using Socket = int;
inline constexpr Socket SOCKET_ABSENT = -1;

/// Starts the system's socket library once (Winsock); nothing to do elsewhere.
void initialiserSockets();

/// A TCP or UDP IPv4 socket not inherited by child processes; SOCKET_ABSENT on failure.
[[nodiscard]] Socket socketTcp();
[[nodiscard]] Socket socketUdp();
void fermerSocket(Socket socket);
/// Ends the sending side: the peer reads the end of the stream.
void fermerEnvoi(Socket socket);

/// The last socket error of the calling thread, as a portable code.
[[nodiscard]] std::error_code derniereErreurSocket();
/// True for "would block": nothing to read, no room to write, no connection waiting.
[[nodiscard]] bool enAttente(const std::error_code& erreur);
[[nodiscard]] bool interrompu(const std::error_code& erreur);
/// The process ran out of descriptors or buffers: closing a connection makes room.
[[nodiscard]] bool epuise(const std::error_code& erreur);
/// The peer gave up before its connection was accepted.
[[nodiscard]] bool connexionAbandonnee(const std::error_code& erreur);

[[nodiscard]] bool rendreNonBloquant(Socket socket, bool nonBloquant);
/// Read and write time-outs of a blocking socket.
void delaisEntreesSorties(Socket socket, std::chrono::milliseconds delai);
/// Lets a restarted server take its port again while old connections linger in TIME_WAIT
/// (never lets two listeners share a port).
void reutiliserAdresse(Socket socket);

/// A waiting connection, non-blocking; SOCKET_ABSENT with derniereErreurSocket() set.
[[nodiscard]] Socket accepterNonBloquant(Socket ecouteur, sockaddr_in& adresse);
/// Bytes read (0: the peer closed), or -1 with derniereErreurSocket() set.
[[nodiscard]] std::ptrdiff_t recevoir(Socket socket, std::span<char> tampon);
/// Bytes taken from the front of the parts (one gathered send, no signal on a closed peer),
/// or -1 with derniereErreurSocket() set.
[[nodiscard]] std::ptrdiff_t envoyer(Socket socket, std::span<const std::string_view> parties);
/// Waits until `socket` can be read, at most `delai`; false on time-out or error.
[[nodiscard]] bool attendreLisible(Socket socket, std::chrono::milliseconds delai);

/// The machine's host name, empty when the system gives none.
[[nodiscard]] std::string nomHoteSysteme();

/// Soft limit of open descriptors (raised once to the hard limit where there is one).
[[nodiscard]] std::size_t limiteDescripteurs();

/// Which sockets are ready, for an event loop on one thread. Connections are watched for
/// what their stage needs; the listener and the wake-up for reading.
class Veilleur {
 public:
  struct Evenement {
    std::uint64_t id;
    bool lisible;  // data, end of stream, or an error to collect
    bool inscriptible;
  };

  Veilleur();
  ~Veilleur();
  Veilleur(const Veilleur&) = delete;
  Veilleur& operator=(const Veilleur&) = delete;

  /// Watches a listener (readiness to accept) under `id`.
  void ajouterEcouteur(Socket socket, std::uint64_t id);
  /// Watches a connection under `id`, first for reading.
  void ajouterConnexion(Socket socket, std::uint64_t id);
  /// What the connection waits for now. A connection waiting for neither (its request being
  /// answered) is not reported at all.
  void definirBesoins(Socket socket, bool lire, bool ecrire);
  /// Stops watching (before the socket is closed).
  void retirer(Socket socket);
  /// Ready sockets, waiting at most `delai`; the wake-up is reported under `idReveil`.
  [[nodiscard]] std::size_t attendre(std::span<Evenement> evenements,
                                     std::chrono::milliseconds delai, std::uint64_t idReveil);
  /// Ends a wait from another thread.
  void reveiller();

 private:
  struct Etat;
  std::unique_ptr<Etat> etat_;
};

}  // namespace riviro::plateforme
