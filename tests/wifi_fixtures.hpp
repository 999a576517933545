// Shared fixtures of the collaboration server's tests: a small document table, accounts,
// invitations, and a state with a route caller on an injected clock.
#pragma once

#include "compression_essai.hpp"

#include "wifi/routes.hpp"
#include "wifi/wifi_runtime.hpp"

#include <boost/json.hpp>
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace riviro::wifi::essais {

namespace json = boost::json;

// Calls the server's routes directly on an in-memory state, so a test needs neither a socket nor
// the real time. EtatEssai fills that state from the compte and invitation builders and borrows
// its documents from tableEssai. Requests go through appeler, which adds the fixture's adresse and
// enTetes to its arguments; json, connecter and muter are layers over it. A test that needs a
// session calls connecter first and passes the returned token on. Times are milliseconds, with T0
// as the starting point.
inline constexpr std::int64_t T0 = 1'790'000'000'000;  // 2026-09-21

/// A sorted document table built from texts, compressed like the generated one.
class TableEssai {
 public:
  /// `qualite`: the compression's effort (0 to 11), lower for large files made in a test.
  explicit TableEssai(std::vector<std::pair<std::string, std::string>> fichiers,
                      int qualite = riviro::essais::QUALITE_DEFAUT) {
    for (auto& [cle, contenu] : fichiers) {
      donnees_.push_back(riviro::essais::compresserValeur(contenu, qualite));
      cles_.push_back(cle);
    }
    for (std::size_t i = 0; i < cles_.size(); ++i) {
      entrees_.push_back({cles_[i], donnees_[i].data(), donnees_[i].size()});
    }
    std::sort(entrees_.begin(), entrees_.end(),
              [](const EntreeDocument& a, const EntreeDocument& b) { return a.cle < b.cle; });
  }
  [[nodiscard]] std::span<const EntreeDocument> table() const { return entrees_; }

 private:
  std::vector<std::string> cles_;
  std::vector<std::vector<std::uint8_t>> donnees_;
  std::vector<EntreeDocument> entrees_;
};

/// The text of a gzip file (its trailer's CRC and length checked).
inline std::string inflerGzip(const std::string& gzip) {
  z_stream flux{};
  EXPECT_EQ(inflateInit2(&flux, 16 + MAX_WBITS), Z_OK);
  std::string texte(1 << 20, '\0');
  flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  flux.avail_in = static_cast<uInt>(gzip.size());
  flux.next_out = reinterpret_cast<Bytef*>(texte.data());
  flux.avail_out = static_cast<uInt>(texte.size());
  EXPECT_EQ(inflate(&flux, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(flux.avail_in, 0u);
  texte.resize(flux.total_out);
  inflateEnd(&flux);
  return texte;
}

// One static instance, built on first use, so the span given to each fixture's context stays valid
// after that fixture is gone.
inline const TableEssai& tableEssai() {
  static const TableEssai table({
      {"/index.html", "<html><head><title>R</title></head><body><p>x</head></p></body></html>"},
      {"/assets/index-abc.js", "console.log(1);"},
      {"/icones/accueil.svg", "<svg/>"},
  });
  return table;
}

// Derives the stored hashes from the id ("pin-l" and "mdp-l" for "l"); connecter rebuilds the same
// strings, so both must change together.
inline json::object compte(std::string id, std::string identifiant, std::string role,
                           bool actif = true) {
  return {{"id", std::move(id)},
          {"identifiant", std::move(identifiant)},
          {"nom_complet", "Nom " + id},
          {"role", std::move(role)},
          {"sel_hex", "sel-" + id},
          {"pin_hash_hex", "pin-" + id},
          {"mot_de_passe_hash_hex", "mdp-" + id},
          {"actif", actif},
          {"premier_acces", false}};
}

inline json::object invitation(std::string code, std::string collaborateur, std::string statut,
                               std::int64_t expire) {
  return {{"code", std::move(code)},
          {"collaborateur_id", std::move(collaborateur)},
          {"identifiant", ""},
          {"statut", std::move(statut)},
          {"expire_le_ms", expire}};
}

/// A state with an owner, a manager, an operator, a reader and a revoked account, some
/// invitations and one table; routes called at `maintenant` with sequential tokens.
class EtatEssai : public testing::Test {
 public:
  EtatEssai() { reinitialiser(); }

  // Also called in the middle of a test to stand for a restarted program. The token counter
  // returns to zero, so the same token strings are issued again; adresse and enTetes keep their
  // values.
  void reinitialiser() {
    etat = WifiState{};
    maintenant = T0;
    jetons = 0;
    // The order matters: index 0 is edited just below, and Publication::lire takes index 3 as the
    // reader.
    etat.comptes = {compte("p", "Patron", "proprietaire"), compte("g", "gerant", "gestionnaire"),
                    compte("o", "agent", "operateur"), compte("l", "lecteur", "lecteur"),
                    compte("r", "parti", "operateur", false)};
    etat.comptes[0].as_object()["mot_de_passe_hash_hex"] = "";
    // One usable code for "o" (15 minutes left), then one per obstacle: consumed, cancelled,
    // expired by 1 ms, unknown account, revoked account.
    etat.invitations = {invitation("111111", "o", "active", T0 + 900'000),
                        invitation("222222", "o", "consommee", T0 + 900'000),
                        invitation("333333", "o", "annulee", T0 + 900'000),
                        invitation("444444", "o", "active", T0 - 1),
                        invitation("555555", "absent", "active", T0 + 900'000),
                        invitation("666666", "r", "active", T0 + 900'000)};
    etat.tables = {{"module1", json::array{json::object{{"id", "f1"},
                                                        {"version_enregistrement", 5},
                                                        {"cree_le", "2026-01-01T00:00:00.000Z"},
                                                        {"nom", "A"}}}}};
    contexte.documents = tableEssai().table();
    // Writes the counter over the right end of 64 zeros: the first token is 63 zeros and a 1, the
    // twelfth 62 zeros and 12.
    contexte.nouveauJeton = [this] {
      ++jetons;
      std::string jeton(64, '0');
      const std::string n = std::to_string(jetons);
      jeton.replace(64 - n.size(), n.size(), n);
      return jeton;
    };
  }

  ResultatRoute appeler(std::string methode, std::string chemin, std::string corps = {},
                        std::string jeton = {}, std::string query = {}) {
    http::Requete requete;
    requete.methode = std::move(methode);
    requete.chemin = std::move(chemin);
    requete.requete = std::move(query);
    requete.jeton = std::move(jeton);
    requete.corps = std::move(corps);
    requete.adresseClient = adresse;
    requete.enTetes = enTetes;
    ResultatRoute resultat = router(etat, requete, maintenant, contexte);
    // Runs before the result is returned, so callers get the response after both steps.
    terminer(resultat);
    return resultat;
  }

  /// Status and parsed body of a route.
  std::pair<int, json::value> json(std::string methode, std::string chemin, std::string corps = {},
                                   std::string jeton = {}, std::string query = {}) {
    // Parsing throws on a body that is not JSON, such as the empty one of a 304; use appeler for
    // those. Inside this class json:: still means the namespace, since a name before :: is never
    // looked up as a function.
    const ResultatRoute r = appeler(std::move(methode), std::move(chemin), std::move(corps),
                                    std::move(jeton), std::move(query));
    return {r.reponse.code, json::parse(r.reponse.corpsComplet())};
  }

  /// Logs an account in and returns its token.
  std::string connecter(std::string identifiant, std::string id) {
    const json::object corps{{"identifiant", identifiant},
                             {"pin_hash_hex", "pin-" + id},
                             {"mot_de_passe_hash_hex", "mdp-" + id}};
    auto [code, reponse] = json("POST", "/api/wifi/login", json::serialize(corps));
    EXPECT_EQ(code, 200) << reponse;
    return std::string(reponse.at("token").as_string());
  }

  // Checks the status and returns the serialised reply; pass attendu when a refusal is what the
  // test expects.
  std::string muter(const std::string& jeton, const json::object& corps, int attendu = 200) {
    auto [code, reponse] = json("POST", "/api/wifi/mutate", json::serialize(corps), jeton);
    EXPECT_EQ(code, attendu) << reponse;
    return json::serialize(reponse);
  }

  WifiState etat;
  ContexteRoutes contexte;
  std::int64_t maintenant = T0;
  int jetons = 0;
  // Both strings apply to every later request until the test changes or clears them.
  std::string adresse;  // the client address of the requests
  std::string enTetes;  // the raw header lines of the requests
};

}  // namespace riviro::wifi::essais
