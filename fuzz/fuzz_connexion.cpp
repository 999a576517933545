// The connection state machine driven by arbitrary byte streams split at arbitrary points, with
// arbitrary readiness events, write capacities and clock steps. The input is a script: each
// control byte picks an event; data bytes follow the "arrival" events.
//
// Checked beyond "no crash, no sanitizer report": a request reaches the handler only whole (its
// body exactly the announced length); what is written is always a prefix of one well-formed
// answer; the connection always ends once the clock has run past every deadline.
#include "wifi/connexion.hpp"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

namespace {

using namespace riviro::http;
using Instant = Connexion::Instant;

class FluxScript : public FluxNonBloquant {
 public:
  std::deque<std::string> arrivees;
  bool pret = false;
  std::ptrdiff_t fin = ATTENTE;
  std::size_t libre = 0;
  std::string ecrit;

  std::ptrdiff_t lire(std::span<char> tampon) override {
    if (courant_.empty()) {
      if (!pret || arrivees.empty())
        return arrivees.empty() && pret ? fin : ATTENTE;
      courant_ = std::move(arrivees.front());
      arrivees.pop_front();
      pret = false;
    }
    const std::size_t n = std::min(tampon.size(), courant_.size());
    std::memcpy(tampon.data(), courant_.data(), n);
    courant_.erase(0, n);
    return static_cast<std::ptrdiff_t>(n);
  }
  std::ptrdiff_t ecrire(std::span<const std::string_view> parties) override {
    if (libre == 0)
      return ATTENTE;
    std::size_t total = 0;
    for (std::string_view partie : parties) {
      const std::size_t n = std::min(partie.size(), libre);
      ecrit.append(partie.substr(0, n));
      libre -= n;
      total += n;
      if (libre == 0)
        break;
    }
    return static_cast<std::ptrdiff_t>(total);
  }

 private:
  std::string courant_;
};

/// The answer the handler gives: its size comes from the request, so that writing goes through
/// several calls.
Reponse repondreA(const Requete& requete) {
  auto bloc = std::make_shared<const std::string>(requete.corps.size() % 5000, 'b');
  return Reponse{200, "application/json", requete.chemin, {bloc, nullptr, bloc}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  FluxScript flux;
  Instant maintenant = Instant{} + std::chrono::hours(1);
  LimitesConnexion limites;
  limites.delaiEnTetes = std::chrono::milliseconds(1000);
  limites.delaiRequete = std::chrono::milliseconds(3000);
  limites.debitEnvoiMin = 64;
  limites.fenetreDebit = std::chrono::milliseconds(500);
  const bool refuserCorps = taille > 0 && donnees[0] == 0xFF;
  Connexion connexion(flux, maintenant, limites,
                      [refuserCorps](std::size_t n) { return !refuserCorps || n == 0; });
  std::string attendu;  // the whole answer once known
  std::size_t i = 0;
  while (i < taille && connexion.etape() != EtapeConnexion::Terminee) {
    const std::uint8_t controle = donnees[i++];
    switch (controle % 8) {
    case 0:
    case 1:
    case 2: {  // bytes arrive: up to 64, split where the script says
      const std::size_t n = std::min<std::size_t>(controle / 4 + 1, taille - i);
      flux.arrivees.emplace_back(reinterpret_cast<const char*>(donnees + i), n);
      i += n;
      break;
    }
    case 3:  // a readiness event for reading
      flux.pret = true;
      connexion.lisible(maintenant);
      break;
    case 4:  // the peer closes or the connection breaks once the arrivals are read
      flux.fin = controle & 8 ? 0 : FluxNonBloquant::ECHEC;
      break;
    case 5:  // room to write, then a readiness event for writing
      flux.libre += controle * 7u;
      connexion.inscriptible(maintenant);
      break;
    case 6:  // time passes
      maintenant += std::chrono::milliseconds(controle * 4);
      connexion.verifierDelais(maintenant);
      break;
    case 7:
      if (connexion.etape() == EtapeConnexion::Traitement && attendu.empty()) {
        const Requete requete = connexion.prendreRequete();
        if (requete.corps.size() != requete.longueurContenu)
          __builtin_trap();  // a cut body reached the handler
        const Reponse reponse = repondreA(requete);
        Reponse ecrite = reponse;
        ajouterEnTetesSecurite(ecrite);
        attendu = enOctets(ecrite);
        connexion.repondre(reponse, maintenant);
      }
      break;
    }
  }
  // Whatever was written is the start of one answer: the handler's, or one of the connection's
  // own refusals.
  if (!attendu.empty() && !attendu.starts_with(flux.ecrit))
    __builtin_trap();
  const auto debutDe = [&](std::string_view statut) {
    return flux.ecrit.starts_with(statut) || statut.starts_with(flux.ecrit);
  };
  if (attendu.empty() && !debutDe("HTTP/1.1 400 ") && !debutDe("HTTP/1.1 408 ") &&
      !debutDe("HTTP/1.1 503 "))
    __builtin_trap();
  // Every header block written whole carries the security headers, refusals included.
  if (const std::size_t fin = flux.ecrit.find("\r\n\r\n");
      fin != std::string::npos &&
      flux.ecrit.substr(0, fin + 2).find("\r\nX-Frame-Options: DENY\r\n") == std::string::npos)
    __builtin_trap();
  // Past every deadline, a connection that is not waiting on its handler ends.
  for (int k = 0; k < 200 && connexion.etape() != EtapeConnexion::Terminee; ++k) {
    maintenant += std::chrono::seconds(1);
    connexion.verifierDelais(maintenant);
  }
  if (connexion.etape() != EtapeConnexion::Terminee &&
      connexion.etape() != EtapeConnexion::Traitement)
    __builtin_trap();
  return 0;
}
