#include "wifi/reseau.hpp"

#include "fichiers/erreurs_systeme.hpp"

#include "plateforme/sockets.hpp"

#include <cstdlib>

namespace riviro::wifi {

namespace {

namespace ps = plateforme;

std::string erreurSysteme(const std::error_code& code) {
  return fichiers::texteErreurSysteme(code);
}

/// "a.b.c.d:port" as a socket address; false when it is not one.
bool lireCandidat(std::string_view texte, sockaddr_in& adresse) {
  const std::size_t deuxPoints = texte.rfind(':');
  if (deuxPoints == std::string_view::npos)
    return false;
  const std::string hote(texte.substr(0, deuxPoints));
  const std::string port(texte.substr(deuxPoints + 1));
  adresse = {};
  adresse.sin_family = AF_INET;
  if (inet_pton(AF_INET, hote.c_str(), &adresse.sin_addr) != 1)
    return false;
  char* fin = nullptr;
  const unsigned long valeur = std::strtoul(port.c_str(), &fin, 10);
  // An empty port needs its own test, because `strtoul` would read it as 0 and stop at the
  // terminator without complaint. A number too large for `unsigned long` comes back as its maximum
  // and fails the range test.
  if (port.empty() || *fin != '\0' || valeur > 65535)
    return false;
  adresse.sin_port = htons(static_cast<std::uint16_t>(valeur));
  return true;
}

/// The local address the system picks toward `cible`, in host order; 0 on failure.
std::uint32_t adresseLocaleVers(const sockaddr_in& cible) {
  const ps::Socket udp = ps::socketUdp();
  if (udp == ps::SOCKET_ABSENT)
    return 0;
  std::uint32_t resultat = 0;
  sockaddr_in locale{};
  locale.sin_family = AF_INET;
  locale.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t taille = sizeof locale;
  if (bind(udp, reinterpret_cast<const sockaddr*>(&locale), sizeof locale) == 0 &&
      connect(udp, reinterpret_cast<const sockaddr*>(&cible), sizeof cible) == 0 &&
      getsockname(udp, reinterpret_cast<sockaddr*>(&locale), &taille) == 0)
    resultat = ntohl(locale.sin_addr.s_addr);
  ps::fermerSocket(udp);
  return resultat;
}

ps::Socket lierTcp(std::uint32_t adresse, std::uint16_t port, std::error_code& erreur) {
  const ps::Socket descripteur = ps::socketTcp();
  if (descripteur == ps::SOCKET_ABSENT) {
    erreur = ps::derniereErreurSocket();
    return ps::SOCKET_ABSENT;
  }
  ps::reutiliserAdresse(descripteur);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(adresse);
  local.sin_port = htons(port);
  if (bind(descripteur, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      listen(descripteur, SOMAXCONN) != 0) {
    erreur = ps::derniereErreurSocket();
    ps::fermerSocket(descripteur);
    return ps::SOCKET_ABSENT;
  }
  return descripteur;
}

}  // namespace

std::vector<std::string> candidatsAdresseProduction() {
  return {"192.168.1.1:80", "192.168.0.1:80", "192.168.137.1:80", "192.168.43.1:80",
          "10.0.0.1:80",    "172.16.0.1:80",  "8.8.8.8:80"};
}

bool adresseAnnoncable(std::uint32_t adresse) {
  return adresse != 0 && (adresse >> 24) != 127 && (adresse >> 16) != 0xA9FE;
}

std::string decouvrirAdresse(const std::vector<std::string>& candidats) {
  for (const std::string& candidat : candidats) {
    sockaddr_in cible{};
    if (!lireCandidat(candidat, cible))
      continue;
    const std::uint32_t locale = adresseLocaleVers(cible);
    if (adresseAnnoncable(locale)) {
      in_addr a{};
      a.s_addr = htonl(locale);
      char texte[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &a, texte, sizeof texte);
      return texte;
    }
  }
  return "127.0.0.1";
}

std::variant<Ecouteur, std::string> ouvrirEcouteur(std::uint16_t port, std::string_view adresse,
                                                   std::uint16_t prefere) {
  in_addr lien{};
  if (inet_pton(AF_INET, std::string(adresse).c_str(), &lien) != 1)
    return "Impossible d'ouvrir le port Wi-Fi local : adresse invalide";
  const std::uint32_t hote = ntohl(lien.s_addr);
  std::error_code erreur;
  ps::Socket descripteur = prefere != 0 ? lierTcp(hote, prefere, erreur) : ps::SOCKET_ABSENT;
  for (std::uint32_t q = port;
       q < 65535 && q <= std::uint32_t{port} + 9 && descripteur == ps::SOCKET_ABSENT; ++q)
    descripteur = lierTcp(hote, static_cast<std::uint16_t>(q), erreur);
  if (descripteur == ps::SOCKET_ABSENT)
    descripteur = lierTcp(hote, 0, erreur);
  if (descripteur == ps::SOCKET_ABSENT)
    return "Impossible d'ouvrir le port Wi-Fi local : " + erreurSysteme(erreur);

  sockaddr_in lie{};
  socklen_t taille = sizeof lie;
  if (getsockname(descripteur, reinterpret_cast<sockaddr*>(&lie), &taille) != 0) {
    erreur = ps::derniereErreurSocket();
    ps::fermerSocket(descripteur);
    return "Adresse locale indisponible : " + erreurSysteme(erreur);
  }
  if (!ps::rendreNonBloquant(descripteur, true)) {
    erreur = ps::derniereErreurSocket();
    ps::fermerSocket(descripteur);
    return "Configuration socket impossible : " + erreurSysteme(erreur);
  }
  return Ecouteur{descripteur, ntohs(lie.sin_port)};
}

std::variant<Ecouteur, std::string> ouvrirEcouteurFixe(std::uint16_t port,
                                                       std::string_view adresse) {
  in_addr lien{};
  if (inet_pton(AF_INET, std::string(adresse).c_str(), &lien) != 1)
    return "adresse invalide";
  std::error_code erreur;
  const ps::Socket descripteur = lierTcp(ntohl(lien.s_addr), port, erreur);
  if (descripteur == ps::SOCKET_ABSENT)
    return erreurSysteme(erreur);
  if (!ps::rendreNonBloquant(descripteur, true)) {
    erreur = ps::derniereErreurSocket();
    ps::fermerSocket(descripteur);
    return erreurSysteme(erreur);
  }
  return Ecouteur{descripteur, port};
}

}  // namespace riviro::wifi
