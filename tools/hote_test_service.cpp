#include "hote_test_service.hpp"

#include "documents/documents.hpp"
#include "hote_test_pont.hpp"
#include "main/commandes_application.hpp"
#include "main/contexte.hpp"
#include "wifi/wifi_runtime.hpp"

#include <boost/json.hpp>

#include <memory>

namespace riviro::hote_test {
namespace {

constexpr std::string_view TYPE_JSON = "application/json; charset=utf-8";

std::string reponseJson(int code, const boost::json::object& corps) {
  return http::construireReponse(code, TYPE_JSON, boost::json::serialize(corps));
}

std::string erreurJson(int code, std::string_view message) {
  return reponseJson(code, {{"ok", false}, {"erreur", message}});
}

}  // namespace

// Differences are gathered with OR and judged at the end, so the time does not tell where the
// texts part: 'a' against 'b' leaves 0x03 whatever follows. Only a difference in length returns
// early.
bool egaliteConstante(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

ServiceHoteTest::ServiceHoteTest(std::string jeton) : jeton_(std::move(jeton)) {
  enregistrerCommandesApplication(commandes_, std::make_shared<WifiRuntime>());
}

std::string ServiceHoteTest::repondre(const http::Requete& requete) {
  try {
    if (requete.chemin == ROUTE_INVOCATION) {
      if (requete.methode == "POST")
        return invoquer(requete);
    } else if (requete.methode == "GET" || requete.methode == "HEAD") {
      return servirDocument(requete);
    }
    return http::construireReponse(405, "text/plain", "Method Not Allowed");
  } catch (const std::exception& erreur) {
    return erreurJson(500, std::string("Erreur de l'hôte de test : ") + erreur.what());
  }
}

std::string ServiceHoteTest::servirDocument(const http::Requete& requete) const {
  const std::optional<Document> document = chercherDocument(requete.chemin, tableDocuments());
  if (!document)
    return http::construireReponse(404, "text/plain", "Not Found");
  std::string corps(document->octets.begin(), document->octets.end());
  // A prefix test, so a type followed by a charset counts as HTML too. corps is a copy, which
  // leaves the document table unchanged.
  if (document->mime.starts_with("text/html"))
    corps = injecterPont(corps, jeton_);
  const std::string politique = politiqueContenu();
  const http::EnTete enTetes[] = {{"Content-Security-Policy", politique}};
  return http::construireReponse(200, document->mime, corps, enTetes);
}

std::string ServiceHoteTest::invoquer(const http::Requete& requete) {
  if (!egaliteConstante(http::valeurEnTete(requete.enTetes, EN_TETE_JETON), jeton_)) {
    return erreurJson(403, "Jeton de l'hôte de test refusé");
  }
  // The framing stops bodies at CORPS_MAX; a larger call would reach the parser cut short.
  if (requete.longueurContenu >= http::CORPS_MAX) {
    return erreurJson(413, "Appel trop volumineux pour l'hôte de test (4 Mio au plus)");
  }
  boost::system::error_code code;
  const boost::json::value appel = boost::json::parse(requete.corps, code);
  const boost::json::object* objet = code ? nullptr : appel.if_object();
  const boost::json::value* commande = objet ? objet->if_contains("commande") : nullptr;
  if (!commande || !commande->is_string()) {
    return erreurJson(400, "Appel de commande invalide : {commande, arguments} attendu");
  }
  const boost::json::value* arguments = objet->if_contains("arguments");
  const boost::json::value vide = boost::json::object{};

  ResultatCommande resultat;
  {
    const std::scoped_lock verrou(verrouCommandes_);
    const boost::json::string& nom = commande->get_string();
    resultat =
        commandes_.appeler(std::string_view(nom.data(), nom.size()), arguments ? *arguments : vide);
  }
  if (!resultat.ok)
    return erreurJson(200, resultat.erreur);
  return reponseJson(200, {{"ok", true}, {"valeur", resultat.valeur}});
}

}  // namespace riviro::hote_test
