#include "main/pont_local.hpp"

#include "main/contexte.hpp"
#include "wifi/garde.hpp"
#include "wifi/securite.hpp"

#include <boost/json.hpp>

namespace riviro::pont_local {

namespace {

namespace json = boost::json;

constexpr std::string_view TYPE_JSON = "application/json; charset=utf-8";

// Defined before the page's own module runs. The token lives in this closure and in the tab's
// session storage (same origin only); the address bar and the history keep no fragment.
constexpr std::string_view SCRIPT = R"JS(<script>
(() => {
  const CLE = 'riviro-jeton-fenetre';
  let jeton = '';
  const fragment = /^#jeton=([0-9a-f]{64})$/.exec(location.hash);
  try {
    if (fragment) {
      jeton = fragment[1];
      sessionStorage.setItem(CLE, jeton);
      history.replaceState(history.state, '', location.pathname + location.search);
    } else {
      jeton = sessionStorage.getItem(CLE) || '';
    }
  } catch (erreur) {
    jeton = fragment ? fragment[1] : '';
  }
  if (!jeton) return;
  const enTexte = (erreur) =>
    typeof erreur === 'string' ? erreur : String(erreur && erreur.message ? erreur.message : erreur);
  const invoke = async (commande, args) => {
    let reponse;
    try {
      reponse = await fetch('/__riviro/invoke', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Riviro-Jeton': jeton },
        body: JSON.stringify({ commande, arguments: args === undefined ? {} : args }),
        cache: 'no-store',
        credentials: 'omit',
        referrerPolicy: 'no-referrer',
      });
    } catch (erreur) {
      throw 'RIVIRO ne répond plus (le programme a été fermé ?) : ' + enTexte(erreur);
    }
    let resultat;
    try {
      resultat = await reponse.json();
    } catch (erreur) {
      throw 'Réponse illisible du programme RIVIRO : HTTP ' + reponse.status;
    }
    if (resultat && resultat.ok === true) return resultat.valeur;
    throw resultat && typeof resultat.erreur === 'string' ? resultat.erreur : 'Erreur inconnue';
  };
  // A window that is a browser: it cannot ask the host to wait while it closes.
  const pont = Object.freeze({ invoke, fermetureSansAttente: true });
  for (const nom of ['__RIVIRO_INTERNE__', '__RIVIRO__']) {
    Object.defineProperty(window, nom, { value: pont, writable: false, configurable: false });
  }
})();
</script>
)JS";

http::Reponse reponseJson(int code, const json::object& corps) {
  return http::Reponse{code, std::string(TYPE_JSON), json::serialize(corps), {}};
}

http::Reponse refus(int code, std::string_view message) {
  return reponseJson(code, {{"ok", false}, {"erreur", message}});
}

std::string injecter(std::string_view html) {
  std::size_t position = html.find("<script");
  if (position == std::string_view::npos)
    position = html.find("</head>");
  if (position == std::string_view::npos)
    position = 0;
  std::string resultat(html.substr(0, position));
  resultat += SCRIPT;
  resultat += html.substr(position);
  return resultat;
}

}  // namespace

std::string adresseFenetre(std::uint16_t port, std::string_view jeton) {
  return "http://127.0.0.1:" + std::to_string(port) + "/#" + std::string(FRAGMENT_JETON) +
         std::string(jeton);
}

std::string scriptPontFenetre() { return std::string(SCRIPT); }

ServicePontLocal::ServicePontLocal(std::string jeton, std::uint16_t port,
                                   const TableCommandes& commandes,
                                   std::span<const EntreeDocument> documents)
    : jeton_(std::move(jeton)), hote_("127.0.0.1:" + std::to_string(port)),
      origine_("http://" + hote_), commandes_(commandes), documents_(documents),
      politique_(politiqueContenu()) {}

http::Reponse ServicePontLocal::traiter(const http::Requete& requete) {
  try {
    // Another host name that resolves to this computer (DNS rebinding) is another site.
    if (requete.hote != hote_)
      return refus(421, "Adresse refusée : RIVIRO ne répond qu'à sa propre fenêtre.");
    if (http::valeurEnTete(requete.enTetes, "sec-fetch-site") == "cross-site")
      return refus(403, "Requête d'un autre site refusée.");
    if (requete.chemin == ROUTE_INVOCATION) {
      if (requete.methode == "POST")
        return invoquer(requete);
      // A preflight (OPTIONS) is never granted: no cross-origin header is ever sent.
      return refus(405, "Méthode refusée.");
    }
    if (requete.methode == "GET" || requete.methode == "HEAD")
      return servirDocument(requete);
    return http::Reponse{405, "text/plain", "Method Not Allowed", {}};
  } catch (const std::exception& erreur) {
    return refus(500, std::string("Erreur interne de RIVIRO : ") + erreur.what());
  }
}

http::Reponse ServicePontLocal::servirDocument(const http::Requete& requete) const {
  const std::optional<Document> document = chercherDocument(requete.chemin, documents_);
  if (!document)
    return http::Reponse{404, "text/plain", "Not Found", {}};
  std::string corps(document->octets.begin(), document->octets.end());
  if (document->mime.starts_with("text/html"))
    corps = injecter(corps);
  http::Reponse reponse{200, document->mime, std::move(corps), {}};
  reponse.enTetes = {{"Content-Security-Policy", politique_},
                     {"X-Content-Type-Options", "nosniff"},
                     {"X-Frame-Options", "DENY"},
                     {"Cross-Origin-Resource-Policy", "same-origin"},
                     {"Referrer-Policy", "no-referrer"}};
  return reponse;
}

http::Reponse ServicePontLocal::invoquer(const http::Requete& requete) {
  if (http::valeurEnTete(requete.enTetes, "origin") != origine_)
    return refus(403, "Origine refusée : seule la fenêtre de RIVIRO peut appeler ses commandes.");
  if (!wifi::egaliteConstante(http::valeurEnTete(requete.enTetes, EN_TETE_JETON), jeton_))
    return refus(403, "Jeton de la fenêtre refusé.");
  if (!wifi::typeJson(requete.typeContenu))
    return refus(415, "Type de contenu refusé : application/json attendu.");
  // The framing stops bodies at the limit; a larger call would reach the parser cut short.
  if (requete.longueurContenu >= CORPS_MAX_FENETRE ||
      requete.corps.size() != requete.longueurContenu)
    return refus(413, "Appel trop volumineux ou incomplet (256 Mio au plus).");
  boost::system::error_code code;
  const json::value appel = json::parse(requete.corps, code);
  const json::object* objet = code ? nullptr : appel.if_object();
  const json::value* commande = objet ? objet->if_contains("commande") : nullptr;
  if (!commande || !commande->is_string())
    return refus(400, "Appel de commande invalide : {commande, arguments} attendu.");
  const json::value* arguments = objet->if_contains("arguments");
  const json::value vide = json::object{};
  ResultatCommande resultat;
  {
    const std::scoped_lock verrou(verrouCommandes_);
    const json::string& nom = commande->get_string();
    resultat =
        commandes_.appeler(std::string_view(nom.data(), nom.size()), arguments ? *arguments : vide);
  }
  if (!resultat.ok)
    return refus(200, resultat.erreur);
  return reponseJson(200, {{"ok", true}, {"valeur", resultat.valeur}});
}

}  // namespace riviro::pont_local
