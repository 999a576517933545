#include "wifi/http_socket.hpp"

#include "plateforme/sockets.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace riviro::http {

namespace ps = plateforme;

FluxSocket::FluxSocket(int descripteur,
                       std::optional<std::chrono::steady_clock::time_point> echeance)
    : descripteur_(descripteur), echeance_(echeance) {
  (void)ps::rendreNonBloquant(descripteur_, false);
  ps::delaisEntreesSorties(descripteur_, std::chrono::milliseconds(DELAI_ES_MS));
}

FluxSocket::~FluxSocket() { ps::fermerSocket(descripteur_); }

std::ptrdiff_t FluxSocket::lire(std::span<char> tampon) {
  for (;;) {
    if (echeance_) {
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
          *echeance_ - std::chrono::steady_clock::now());
      if (reste.count() <= 0)
        return -1;
      if (!ps::attendreLisible(descripteur_, std::chrono::milliseconds(
                                                 std::min<long long>(reste.count(), DELAI_ES_MS))))
        return -1;
    }
    const std::ptrdiff_t lu = ps::recevoir(descripteur_, tampon);
    if (lu >= 0)
      return lu;
    if (!ps::interrompu(ps::derniereErreurSocket()))
      return -1;
  }
}

bool FluxSocket::ecrire(std::string_view octets) {
  return ecrireParties(std::span<const std::string_view>(&octets, 1));
}

bool FluxSocket::ecrireParties(std::span<const std::string_view> parties) {
  std::vector<std::string_view> reste(parties.begin(), parties.end());
  std::size_t premier = 0;
  while (premier < reste.size()) {
    if (reste[premier].empty()) {
      ++premier;
      continue;
    }
    const std::ptrdiff_t ecrit =
        ps::envoyer(descripteur_, std::span<const std::string_view>(reste).subspan(premier));
    if (ecrit < 0 && ps::interrompu(ps::derniereErreurSocket()))
      continue;
    if (ecrit <= 0)
      return false;
    auto n = static_cast<std::size_t>(ecrit);
    while (premier < reste.size() && n >= reste[premier].size()) {
      n -= reste[premier].size();
      ++premier;
    }
    if (premier < reste.size())
      reste[premier].remove_prefix(n);
  }
  return true;
}

FluxSocketNonBloquant::~FluxSocketNonBloquant() { ps::fermerSocket(descripteur_); }

std::ptrdiff_t FluxSocketNonBloquant::lire(std::span<char> tampon) {
  for (;;) {
    const std::ptrdiff_t lu = ps::recevoir(descripteur_, tampon);
    if (lu >= 0)
      return lu;
    const std::error_code erreur = ps::derniereErreurSocket();
    if (ps::interrompu(erreur))
      continue;
    return ps::enAttente(erreur) ? ATTENTE : ECHEC;
  }
}

std::ptrdiff_t FluxSocketNonBloquant::ecrire(std::span<const std::string_view> parties) {
  if (budget_ == 0) {
    aReprendre_ = true;
    return ATTENTE;
  }
  // The parts, cut at what this turn's budget allows.
  std::array<std::string_view, 16> coupees{};
  std::size_t nombre = 0;
  std::size_t permis = budget_;
  for (const std::string_view partie : parties) {
    if (nombre == coupees.size() || permis == 0)
      break;
    if (partie.empty())
      continue;
    coupees[nombre++] = partie.substr(0, permis);
    permis -= coupees[nombre - 1].size();
  }
  if (nombre == 0)
    return 0;
  for (;;) {
    const std::ptrdiff_t ecrit =
        ps::envoyer(descripteur_, std::span<const std::string_view>(coupees.data(), nombre));
    if (ecrit >= 0) {
      budget_ -= static_cast<std::size_t>(ecrit);
      return ecrit;
    }
    const std::error_code erreur = ps::derniereErreurSocket();
    if (ps::interrompu(erreur))
      continue;
    return ps::enAttente(erreur) ? ATTENTE : ECHEC;
  }
}

}  // namespace riviro::http
