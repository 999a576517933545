// The whole path of one request: raw bytes -> framing -> route -> response, over a state
// seeded with accounts of every role, invitations, records and a live session. The state is
// rebuilt for every input so that a crash reproduces from its input alone.
#include "wifi/publication.hpp"
#include "wifi/routes.hpp"

#include <boost/json.hpp>

#include <cstdint>
#include <string>

namespace {

namespace json = boost::json;
using riviro::WifiState;

constexpr std::int64_t MAINTENANT = 1'790'000'000'000;
const std::string JETON(64, 'a');

WifiState etatInitial() {
  WifiState etat;
  etat.comptes = json::parse(R"([
    {"id":"p","identifiant":"Patron","role":"proprietaire","sel_hex":"s","pin_hash_hex":"1","actif":true},
    {"id":"o","identifiant":"agent","role":"operateur","sel_hex":"s","pin_hash_hex":"2",
     "mot_de_passe_hash_hex":"m","actif":true,"premier_acces":true},
    {"id":"l","identifiant":"lecteur","role":"lecteur","pin_hash_hex":"3","actif":true},
    {"id":"r","identifiant":"parti","actif":false}])")
                     .as_array();
  etat.invitations = json::parse(R"([{"code":"111111","collaborateur_id":"o","statut":"active",
    "expire_le_ms":1790000900000},{"code":"222222","identifiant":"AGENT","statut":"active",
    "expire_le_ms":1}])")
                         .as_array();
  etat.tables = json::parse(R"({"module1":[{"id":"f1","version_enregistrement":5},{"id":"f2"}],
    "module2":7})")
                    .as_object();
  etat.sessions.push_back(json::object{{"token", JETON},
                                       {"compte_id", "p"},
                                       {"identifiant", "Patron"},
                                       {"role", "proprietaire"},
                                       {"cree_le_ms", MAINTENANT},
                                       {"derniere_activite_ms", MAINTENANT},
                                       {"expire_le_ms", MAINTENANT + 86'400'000},
                                       {"revoquee", false}});
  return etat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace riviro;
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  http::ResultatAnalyse analyse = http::analyserEnTetes(octets);
  if (analyse.etat != http::EtatAnalyse::Complet)
    return 0;
  analyse.requete.corps = std::string(octets.substr(analyse.requete.tailleEnTetes));
  if (analyse.requete.jeton == "session")
    analyse.requete.jeton = JETON;
  WifiState etat = etatInitial();
  wifi::ContexteRoutes contexte;
  int compteur = 0;
  contexte.nouveauJeton = [&] { return std::to_string(++compteur); };
  // Two requests in a row over the same state, so that changes are read back. The published
  // texts exist from the start, so that a change derives them; they must match the state.
  (void)wifi::publicationCourante(etat);
  for (int tour = 0; tour < 2; ++tour) {
    wifi::ResultatRoute resultat = wifi::router(etat, analyse.requete, MAINTENANT, contexte);
    wifi::terminer(resultat);
    const std::string corps = resultat.reponse.corpsComplet();
    if (resultat.reponse.type.starts_with("application/json")) {
      boost::system::error_code erreur;
      (void)json::parse(corps, erreur);
      if (erreur)
        __builtin_trap();  // every JSON answer must be valid JSON
    }
    if (etat.publication && etat.publication->revision == etat.revision) {
      const wifi::Publication& publication = *etat.publication;
      if (*publication.tombstones->texte() != json::serialize(etat.tombstones) ||
          publication.tables.size() != etat.tables.size())
        __builtin_trap();
      std::size_t i = 0;
      for (const auto& membre : etat.tables) {
        if (publication.tables[i].first != membre.key() ||
            *publication.tables[i++].second->texte() != json::serialize(membre.value()))
          __builtin_trap();
      }
    }
  }
  return 0;
}
