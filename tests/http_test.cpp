#include "wifi/http.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace riviro::http {
namespace {

using namespace std::string_literals;

const std::string REQUETE_SIMPLE = "GET /assets/a.js?v=1 HTTP/1.1\r\nHost: x\r\n\r\n";

// A reader that gets the request piece by piece depends on this: a prefix, even an empty one or
// one that stops inside the final "\r\n\r\n", must ask for more and not be rejected. Once
// complete, tailleEnTetes includes the terminator but not the bytes after it, so it is also the
// offset at which the body starts.
TEST(AnalyserEnTetes, ChaquePrefixeCoupeEstIncomplet) {
  for (std::size_t n = 0; n < REQUETE_SIMPLE.size(); ++n) {
    EXPECT_EQ(analyserEnTetes(REQUETE_SIMPLE.substr(0, n)).etat, EtatAnalyse::Incomplet) << n;
  }
  const ResultatAnalyse complet = analyserEnTetes(REQUETE_SIMPLE + "reste");
  ASSERT_EQ(complet.etat, EtatAnalyse::Complet);
  EXPECT_EQ(complet.requete.tailleEnTetes, REQUETE_SIMPLE.size());
}

// The fields after the state are compared only for complete requests; in the invalid rows they are
// fillers.
struct CasRequete {
  std::string brut;
  EtatAnalyse etat;
  std::string methode;
  std::string chemin;
  std::string requete;
  std::string jeton;
  std::size_t longueur;
};

class TableRequetes : public testing::TestWithParam<CasRequete> {};

TEST_P(TableRequetes, Analyse) {
  const CasRequete& cas = GetParam();
  const ResultatAnalyse resultat = analyserEnTetes(cas.brut);
  ASSERT_EQ(resultat.etat, cas.etat);
  if (cas.etat != EtatAnalyse::Complet)
    return;
  EXPECT_EQ(resultat.requete.methode, cas.methode);
  EXPECT_EQ(resultat.requete.chemin, cas.chemin);
  EXPECT_EQ(resultat.requete.requete, cas.requete);
  EXPECT_EQ(resultat.requete.jeton, cas.jeton);
  EXPECT_EQ(resultat.requete.longueurContenu, cas.longueur);
}

constexpr auto C = EtatAnalyse::Complet;
constexpr auto I = EtatAnalyse::Invalide;

// In the path, "+" becomes a space and valid escapes are decoded, while "%/" and "%zz" stay as
// written; the query keeps its raw form. Decoding does not resolve dots: "/%FF%2e%2E/" gives
// U+FFFD followed by "../", so code that maps a path to a file must deal with ".." itself. In the
// last row the empty line stops the header reading, so the later length of 9 is not seen and 4
// stands.
INSTANTIATE_TEST_SUITE_P(
    Http, TableRequetes,
    testing::Values(
        CasRequete{"GET / HTTP/1.1\r\n\r\n", C, "GET", "/", "", "", 0},
        // the request line: white space of any kind, extra tokens ignored, version optional
        CasRequete{"POST\t/api/wifi/login  HTTP/1.1 extra\r\n\r\n", C, "POST", "/api/wifi/login",
                   "", "", 0},
        CasRequete{"GET /x\r\n\r\n", C, "GET", "/x", "", "", 0},
        CasRequete{"GET\r\n\r\n", I, "", "", "", "", 0},
        CasRequete{"\r\n\r\n", I, "", "", "", "", 0},
        CasRequete{"   \r\nHost: a\r\n\r\n", I, "", "", "", "", 0},
        // the target: decoded path, raw query split at the first "?"
        CasRequete{"GET /rejoindre-equipe?invite=12%2034&a=b+c?d HTTP/1.1\r\n\r\n", C, "GET",
                   "/rejoindre-equipe", "invite=12%2034&a=b+c?d", "", 0},
        CasRequete{"GET /a+b/%C3%A9t%C3%A9/100%/%zz HTTP/1.1\r\n\r\n", C, "GET",
                   "/a b/été/100%/%zz", "", "", 0},
        CasRequete{"GET /%FF%2e%2E/ HTTP/1.1\r\n\r\n", C, "GET", "/\xEF\xBF\xBD../", "", "", 0},
        // header names in any case, values trimmed, lines without ":" skipped
        CasRequete{"POST / HTTP/1.1\r\nCONTENT-length:   12  \r\nsans deux points\r\n\r\n", C,
                   "POST", "/", "", "", 12},
        CasRequete{"POST / HTTP/1.1\r\n Content-Length : 3\r\n\r\n", C, "POST", "/", "", "", 3},
        // the last occurrence wins, even when it is not valid
        CasRequete{"POST / HTTP/1.1\r\nContent-Length: 5\r\ncontent-length: 7\r\n\r\n", C, "POST",
                   "/", "", "", 7},
        CasRequete{"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: x\r\n\r\n", C, "POST",
                   "/", "", "", 0},
        CasRequete{"GET / HTTP/1.1\r\nAuthorization: Bearer abc\r\nAuthorization: Basic x\r\n\r\n",
                   C, "GET", "/", "", "", 0},
        CasRequete{"GET / HTTP/1.1\r\nauthorization: bearer  t0k3n \r\n\r\n", C, "GET", "/", "",
                   "t0k3n", 0},
        // lines end with "\n" alone too; a bare empty line ends the headers
        CasRequete{"GET /a HTTP/1.1\nContent-Length: 4\n\nContent-Length: 9\r\n\r\n", C, "GET",
                   "/a", "", "", 4}));

struct CasValeur {
  std::string valeur;
  std::size_t longueur;
};

TEST(LireLongueurContenu, SigneChiffresDepassementPlafond) {
  const std::vector<CasValeur> cas = {
      {"abc", 0},
      {"+12", 12},
      {"10000000", CORPS_MAX},
      {"-1", 0},
      {"+", 0},
      {"", 0},
      {"0012", 12},
      {"1 2", 0},
      {"12a", 0},
      {"++1", 0},
      {"4194304", CORPS_MAX},
      {"4194303", 4194303},
      {"0x10", 0},
      {"18446744073709551615", CORPS_MAX},
      {"18446744073709551616", 0},
      {"99999999999999999999999999", 0},
  };
  for (const CasValeur& c : cas)
    EXPECT_EQ(lireLongueurContenu(c.valeur), c.longueur) << c.valeur;
  // a connection with a higher limit of its own (the window's bridge)
  EXPECT_EQ(lireLongueurContenu("10000000", 64 << 20), 10'000'000u);
  EXPECT_EQ(lireLongueurContenu("99999999999", 64 << 20), std::size_t{64} << 20);
}

// Only these two spellings are accepted, and white space must separate the word from the token. A
// missing token and another scheme both give an empty string, so a caller can't tell them apart.
TEST(LireJetonPorteur, SeulsBearerEtbearer) {
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"Bearer abc", "abc"},   {"bearer   abc", "abc"}, {"Bearer a", "a"}, {"BEARER abc", ""},
      {"Bearer", ""},          {"Bearerabc", ""},       {"Basic abc", ""}, {"Token abc", ""},
      {"Bearer \t x \t", "x"}, {"Bearer  ", ""},
  };
  for (const auto& [valeur, jeton] : cas)
    EXPECT_EQ(lireJetonPorteur(valeur), jeton) << valeur;
}

// A sequence that starts well and is then cut counts as one error: E2 82 gives a single
// replacement, and the "x" after it is kept. A byte that can't continue the sequence is an error
// by itself, so ED A0 80 gives three, because A0 is not allowed after ED.
TEST(RemplacerUtf8Invalide, SequencesMaximalesRemplaceesUneFois) {
  const std::string R = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"été €𝄞", "été €𝄞"},
      {"\xC3", R},      // cut at the end
      {"\xE2\x82", R},  // cut at the end, one replacement
      {"\xE2\x82x", R + "x"},
      {"\xC0\x80", R + R},                  // overlong
      {"\xED\xA0\x80", R + R + R},          // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
      {"\xF0\x9F\x98", R},
      {"a\xFF"
       "b",
       "a" + R + "b"},
      {"\x80\xBF", R + R},
  };
  for (const auto& [entree, sortie] : cas)
    EXPECT_EQ(remplacerUtf8Invalide(entree), sortie);
}

TEST(AnalyserEnTetes, LimiteDe65535OctetsTerminateurCompris) {
  const std::string ligne = "GET / HTTP/1.1\r\nX: ";
  // Builds a block of exactly the given size: the 4 taken off are the bytes of the final
  // "\r\n\r\n".
  const auto blocDe = [&](std::size_t taille) {
    return ligne + std::string(taille - ligne.size() - 4, 'a') + "\r\n\r\n";
  };
  EXPECT_EQ(analyserEnTetes(blocDe(TAILLE_MAX_EN_TETES)).etat, EtatAnalyse::Complet);
  // Body bytes read along with the headers don't count towards the limit.
  EXPECT_EQ(analyserEnTetes(blocDe(TAILLE_MAX_EN_TETES) + "corps").etat, EtatAnalyse::Complet);
  EXPECT_EQ(analyserEnTetes(blocDe(TAILLE_MAX_EN_TETES + 1)).etat, EtatAnalyse::Invalide);

  // Without a terminator the parser keeps asking for more up to one byte below the limit, then
  // gives up on reaching it, so headers that never end are not awaited forever.
  const std::string sansFin = ligne + std::string(TAILLE_MAX_EN_TETES, 'a');
  EXPECT_EQ(analyserEnTetes(sansFin.substr(0, TAILLE_MAX_EN_TETES - 1)).etat,
            EtatAnalyse::Incomplet);
  EXPECT_EQ(analyserEnTetes(sansFin.substr(0, TAILLE_MAX_EN_TETES)).etat, EtatAnalyse::Invalide);
}

// The name to look for is given in lower case, while the case used in the headers doesn't matter.
// An absent header gives an empty string, the same as a header without a value.
TEST(ValeurEnTete, DerniereOccurrenceNomEnMinuscules) {
  const std::string enTetes = "X-Riviro-Jeton: a\r\nHost: h\r\nx-riviro-jeton:  b \r\n";
  EXPECT_EQ(valeurEnTete(enTetes, "x-riviro-jeton"), "b");
  EXPECT_EQ(valeurEnTete(enTetes, "absent"), "");
}

// The length counts bytes, not characters: "é" gives 2. Extra headers come after the fixed ones,
// and an empty 204 still states a length of 0.
TEST(ConstruireReponse, FormatExact) {
  EXPECT_EQ(construireReponse(404, "text/plain", "Not Found"),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\nNot Found");
  EXPECT_EQ(construireReponse(204, "text/plain", ""),
            "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
  const EnTete politique[] = {{"Content-Security-Policy", "default-src 'self'"}};
  EXPECT_EQ(construireReponse(200, "text/html; charset=utf-8", "é", politique),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 2\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n"
            "Content-Security-Policy: default-src 'self'\r\n\r\né");
}

// A code without a text of its own, such as 418 or 201, gets the text of 500, so a new status
// needs an entry before it is used.
TEST(ConstruireReponse, Raisons) {
  const std::vector<std::pair<int, std::string>> cas = {
      {200, "OK"},
      {204, "No Content"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {415, "Unsupported Media Type"},
      {421, "Misdirected Request"},
      {503, "Service Unavailable"},
      {500, "Internal Server Error"},
      {418, "Internal Server Error"},
      {201, "Internal Server Error"},
  };
  for (const auto& [code, texte] : cas)
    EXPECT_EQ(raison(code), texte) << code;
}

/// A connection in memory: hands out `entree` in pieces of at most `morceau` bytes, then
/// reports a close (0) or a failure (-1).
class FluxMemoire : public Flux {
 public:
  FluxMemoire(std::string entree, std::size_t morceau, std::ptrdiff_t fin = 0)
      : entree_(std::move(entree)), morceau_(morceau), fin_(fin) {}

  // A piece is limited by the buffer, by the chosen size and by what is left. The end value is
  // given only after all input has been handed out, and again on each later call.
  std::ptrdiff_t lire(std::span<char> tampon) override {
    // Keeps the largest buffer offered, so that a test can check the size of the reads and not
    // just their result.
    plusGrandeLecture = std::max(plusGrandeLecture, tampon.size());
    if (position_ == entree_.size())
      return fin_;
    const std::size_t n = std::min({tampon.size(), morceau_, entree_.size() - position_});
    std::copy_n(entree_.data() + position_, n, tampon.data());
    position_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  bool ecrire(std::string_view octets) override {
    ecrit += octets;
    return true;
  }

  std::string ecrit;
  std::size_t plusGrandeLecture = 0;

 private:
  std::string entree_;
  std::size_t morceau_;
  std::ptrdiff_t fin_;
  std::size_t position_ = 0;
};

struct Service {
  std::vector<Requete> recues;
  // The handler captures this object by address, so it must not be called after the Service is
  // gone. It stores a copy of the request, which the test can inspect once the connection has been
  // served.
  GestionnaireRequete gestionnaire() {
    return [this](const Requete& requete) {
      recues.push_back(requete);
      return construireReponse(200, "text/plain", "vu:" + requete.corps);
    };
  }
};

// One-byte pieces split the headers and the terminator at each position. With the largest piece
// size, the reader's own buffer is the limit, which shows that it asks for at most TAILLE_LECTURE
// bytes. The body is cut at 10000 bytes, so "surplus" must not reach the handler.
TEST(ServirConnexion, CorpsSurPlusieursLecturesEtOctetsEnTropIgnores) {
  const std::string corps(10000, 'c');
  for (const std::size_t morceau : {std::size_t{1}, std::size_t{7}, TAILLE_LECTURE * 4}) {
    Service service;
    FluxMemoire flux("POST /api HTTP/1.1\r\nContent-Length: 10000\r\n\r\n" + corps + "surplus",
                     morceau);
    EXPECT_TRUE(servirConnexion(flux, service.gestionnaire()));
    ASSERT_EQ(service.recues.size(), 1u);
    EXPECT_EQ(service.recues[0].corps, corps) << morceau;
    EXPECT_TRUE(flux.ecrit.ends_with("vu:" + corps));
    EXPECT_LE(flux.plusGrandeLecture, TAILLE_LECTURE);
  }
}

// A length of 50 with only three bytes sent doesn't block or drop the request: the handler gets
// "abc", whether the read ends by a close or by an error. A handler therefore can't take the body
// to be as long as announced.
TEST(ServirConnexion, CorpsCourtTraiteTelQuelALaFermetureOuALErreur) {
  for (const std::ptrdiff_t fin : {0, -1}) {
    Service service;
    FluxMemoire flux("POST / HTTP/1.1\r\nContent-Length: 50\r\n\r\nabc", 4096, fin);
    EXPECT_TRUE(servirConnexion(flux, service.gestionnaire()));
    ASSERT_EQ(service.recues.size(), 1u);
    EXPECT_EQ(service.recues[0].corps, "abc");
  }
}

// False means that nothing was written and the handler was not called. This holds for headers that
// end too early, a malformed request line and headers over the limit, with either kind of end.
TEST(ServirConnexion, FermeSansReponse) {
  const std::vector<std::string> entrees = {
      "GET / HTTP/1.1\r\nHost: x\r\n",  // peer closes before the terminator
      "GET\r\n\r\n",                    // request line with one token
      "GET / HTTP/1.1\r\nX: " + std::string(TAILLE_MAX_EN_TETES, 'a') + "\r\n\r\n",
  };
  for (const std::ptrdiff_t fin : {0, -1}) {
    for (const std::string& entree : entrees) {
      Service service;
      FluxMemoire flux(entree, TAILLE_LECTURE, fin);
      EXPECT_FALSE(servirConnexion(flux, service.gestionnaire()));
      EXPECT_TRUE(service.recues.empty());
      EXPECT_EQ(flux.ecrit, "");
    }
  }
}

// An unreadable length counts as 0, so the bytes already read after the headers are left out of
// the body.
TEST(ServirConnexion, SansContentLengthLeCorpsEstVideEtRienNEstAttendu) {
  Service service;
  FluxMemoire flux("POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\nignore", 4096, -1);
  EXPECT_TRUE(servirConnexion(flux, service.gestionnaire()));
  ASSERT_EQ(service.recues.size(), 1u);
  EXPECT_EQ(service.recues[0].corps, "");
}

TEST(ServirConnexion, ExceptionDuGestionnaireDevient500) {
  FluxMemoire flux(REQUETE_SIMPLE, 4096);
  // An int is thrown, not a std::exception, so only a catch-all handler passes. The result is
  // still true because an answer was sent.
  EXPECT_TRUE(servirConnexion(flux, [](const Requete&) -> std::string { throw 1; }));
  EXPECT_TRUE(flux.ecrit.starts_with("HTTP/1.1 500 Internal Server Error\r\n"));
}

}  // namespace
}  // namespace riviro::http
