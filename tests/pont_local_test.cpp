// The window's loopback bridge: only the window's own page, with this start's token, reaches a
// command; documents go out with their policy and the bridge script, and name the host exactly.
#include "compression_essai.hpp"
#include "main/contexte.hpp"
#include "main/pont_local.hpp"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <map>

namespace riviro::pont_local {
namespace {

namespace json = boost::json;

constexpr std::string_view JETON =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr std::uint16_t PORT = 47851;

class PontLocal : public ::testing::Test {
 protected:
  PontLocal() {
    commandes_.enregistrer("ouvrir_url_externe", {{"url", TypeArgument::Texte}},
                           [this](const json::object& arguments) {
                             appels_.emplace_back(arguments.at("url").as_string());
                             return ResultatCommande::succes();
                           });
    commandes_.enregistrer("echouer", {}, [](const json::object&) {
      return ResultatCommande::echec("Écriture fichier impossible : disque plein");
    });
  }

  /// The request as the framing reads it from raw bytes.
  http::Reponse envoyer(const std::string& brut) {
    auto analyse = http::analyserEnTetes(brut);
    EXPECT_EQ(analyse.etat, http::EtatAnalyse::Complet) << brut;
    http::Requete& requete = analyse.requete;
    requete.corps = brut.substr(requete.tailleEnTetes);
    return service_.traiter(requete);
  }

  static std::string appel(std::string_view enTetes, std::string_view corps) {
    return "POST /__riviro/invoke HTTP/1.1\r\n" + std::string(enTetes) +
           "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + std::string(corps);
  }

  const std::vector<std::uint8_t> index_ =
      essais::compresserValeur("<html><head><script type=\"module\" src=\"/a.js\"></script>"
                               "</head></html>");
  const std::vector<EntreeDocument> table_{{"/index.html", index_.data(), index_.size()}};
  TableCommandes commandes_;
  std::vector<std::string> appels_;
  ServicePontLocal service_{std::string(JETON), PORT, commandes_, table_};
};

constexpr std::string_view BON = "Host: 127.0.0.1:47851\r\nOrigin: http://127.0.0.1:47851\r\n"
                                 "Content-Type: application/json\r\n"
                                 "X-Riviro-Jeton: 0123456789abcdef0123456789abcdef0123456789"
                                 "abcdef0123456789abcdef\r\n";
constexpr std::string_view CORPS = R"({"commande":"ouvrir_url_externe","arguments":{"url":"x"}})";

TEST_F(PontLocal, SeuleLaFenetreAvecLeJetonAppelleUneCommande) {
  const http::Reponse ok = envoyer(appel(BON, CORPS));
  EXPECT_EQ(ok.code, 200);
  EXPECT_EQ(ok.corps, R"({"ok":true,"valeur":null})");
  EXPECT_EQ(appels_, std::vector<std::string>{"x"});

  const http::Reponse echec = envoyer(appel(BON, R"({"commande":"echouer"})"));
  EXPECT_EQ(json::parse(echec.corps).at("erreur"), "Écriture fichier impossible : disque plein");

  const std::string jeton = "X-Riviro-Jeton: " + std::string(JETON) + "\r\n";
  const std::string autreJeton = "X-Riviro-Jeton: " + std::string(64, 'f') + "\r\n";
  struct Cas {
    std::string nom;
    std::string enTetes;
    int code;
  };
  const std::string hote = "Host: 127.0.0.1:47851\r\n";
  const std::string origine = "Origin: http://127.0.0.1:47851\r\n";
  const std::string json = "Content-Type: application/json\r\n";
  const std::vector<Cas> refus{
      {"sans jeton", hote + origine + json, 403},
      {"autre jeton", hote + origine + json + autreJeton, 403},
      {"jeton coupé",
       hote + origine + json + "X-Riviro-Jeton: " + std::string(JETON.substr(1)) + "\r\n", 403},
      {"autre site", hote + "Origin: http://evil.example\r\n" + json + jeton, 403},
      {"autre port", hote + "Origin: http://127.0.0.1:47820\r\n" + json + jeton, 403},
      {"sans origine", hote + json + jeton, 403},
      {"origine nulle", hote + "Origin: null\r\n" + json + jeton, 403},
      {"nom qui pointe ici", "Host: evil.example:47851\r\n" + origine + json + jeton, 421},
      {"localhost", "Host: localhost:47851\r\n" + origine + json + jeton, 421},
      {"sans hôte", origine + json + jeton, 421},
      {"formulaire texte", hote + origine + "Content-Type: text/plain\r\n" + jeton, 415},
      {"formulaire", hote + origine + "Content-Type: application/x-www-form-urlencoded\r\n" + jeton,
       415},
      {"requête d'un autre site", hote + origine + json + jeton + "Sec-Fetch-Site: cross-site\r\n",
       403},
  };
  for (const Cas& c : refus) {
    const http::Reponse r = envoyer(appel(c.enTetes, CORPS));
    EXPECT_EQ(r.code, c.code) << c.nom;
    EXPECT_FALSE(json::parse(r.corps).at("ok").as_bool()) << c.nom;
  }
  EXPECT_EQ(appels_.size(), 1u);  // none of the refused calls ran

  // a preflight is never granted, and no response names another origin
  const http::Reponse preflight = envoyer("OPTIONS /__riviro/invoke HTTP/1.1\r\n" + hote +
                                          "Origin: http://evil.example\r\n"
                                          "Access-Control-Request-Method: POST\r\n\r\n");
  EXPECT_EQ(preflight.code, 405);
  for (const auto& [nom, valeur] : preflight.enTetes)
    EXPECT_FALSE(nom.starts_with("Access-Control")) << nom;

  // a body announced longer than it came, or past the limit, is not parsed
  EXPECT_EQ(envoyer(appel(BON, "{}").substr(0, appel(BON, "{}").size() - 1)).code, 413);
  EXPECT_EQ(envoyer(appel(BON, "[1]")).code, 400);
}

TEST_F(PontLocal, DocumentsAvecLeurPolitiqueEtLeScriptDuPont) {
  const http::Reponse page = envoyer("GET /equipe HTTP/1.1\r\nHost: 127.0.0.1:47851\r\n\r\n");
  ASSERT_EQ(page.code, 200);
  EXPECT_EQ(page.type, "text/html; charset=utf-8");
  // the bridge comes before the page's own script, and the token is nowhere in the document
  EXPECT_LT(page.corps.find("fermetureSansAttente"), page.corps.find("<script type=\"module\""));
  EXPECT_EQ(page.corps.find(JETON), std::string::npos);
  std::map<std::string, std::string> enTetes(page.enTetes.begin(), page.enTetes.end());
  EXPECT_EQ(enTetes["Content-Security-Policy"], politiqueContenu());
  EXPECT_EQ(enTetes["X-Frame-Options"], "DENY");
  EXPECT_EQ(enTetes["Cross-Origin-Resource-Policy"], "same-origin");

  EXPECT_EQ(envoyer("GET / HTTP/1.1\r\nHost: evil.example:47851\r\n\r\n").code, 421);
  EXPECT_EQ(
      envoyer("GET / HTTP/1.1\r\nHost: 127.0.0.1:47851\r\nSec-Fetch-Site: cross-site\r\n\r\n").code,
      403);
  EXPECT_EQ(envoyer("DELETE / HTTP/1.1\r\nHost: 127.0.0.1:47851\r\n\r\n").code, 405);

  EXPECT_EQ(adresseFenetre(PORT, JETON), "http://127.0.0.1:47851/#jeton=" + std::string(JETON));
}

}  // namespace
}  // namespace riviro::pont_local
