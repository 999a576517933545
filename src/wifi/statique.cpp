// Documents served to the browsers of secondary devices.
#include "wifi/routes.hpp"

#include <fstream>
#include <iterator>
#include <sstream>

namespace riviro::wifi {

namespace {

// A found document with its own copy of the bytes, independent of the table or file it came from.
struct Trouve {
  std::string type;
  std::string octets;
};

/// The lookup decodes its argument itself: the path here is already decoded, so its "%" must
/// reach the lookup as "%25" to stay a "%".
std::string reencoderPourcent(std::string_view chemin) {
  std::string resultat;
  resultat.reserve(chemin.size());
  for (const char c : chemin) {
    // "a%20b" becomes "a%2520b", which the lookup decodes back to "a%20b".
    if (c == '%')
      resultat += "%25";
    else
      resultat.push_back(c);
  }
  return resultat;
}

// `relatif` must not start with a slash, since joining an absolute path would drop `dossier`.
// servirStatique strips the slashes and refuses ".." before coming here.
std::optional<Trouve> lireDossier(const std::filesystem::path& dossier, std::string_view relatif) {
  const std::filesystem::path chemin = dossier / std::filesystem::path(std::string(relatif));
  // With an error code, a path that cannot be examined counts as not found instead of throwing.
  std::error_code erreur;
  if (!std::filesystem::is_regular_file(chemin, erreur))
    return std::nullopt;
  std::ifstream fichier(chemin, std::ios::binary);
  if (!fichier)
    return std::nullopt;
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return Trouve{std::string(typeParExtension(relatif)), contenu.str()};
}

/// The table's lookup (with its fallback to the entry document), then the fallback folder.
std::optional<Trouve> chercher(std::string_view relatif, const ContexteRoutes& contexte) {
  if (auto document = chercherDocument(reencoderPourcent(relatif), contexte.documents)) {
    return Trouve{std::move(document->mime),
                  std::string(document->octets.begin(), document->octets.end())};
  }
  // Reached only when the table's lookup gives nothing.
  if (contexte.dossierSecours)
    return lireDossier(*contexte.dossierSecours, relatif);
  return std::nullopt;
}

http::Reponse documentEntree(const ContexteRoutes& contexte) {
  const std::optional<Trouve> entree = chercher("index.html", contexte);
  if (!entree)
    return http::Reponse{404, "text/plain", "index.html introuvable", {}};
  // Invalid bytes are replaced first, so that the body agrees with the declared charset.
  return http::Reponse{200,
                       "text/html; charset=utf-8",
                       insererMetaHote(http::remplacerUtf8Invalide(entree->octets)),
                       {}};
}

bool finitPar(std::string_view texte, std::string_view fin) { return texte.ends_with(fin); }

}  // namespace

std::string_view typeParExtension(std::string_view chemin) {
  // A copy lowered for ASCII letters only, so "LOGO.PNG" matches ".png".
  std::string bas(chemin);
  for (char& c : bas) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  if (bas.size() < 3)
    return "application/octet-stream";
  struct Extension {
    std::string_view fin;
    std::string_view type;
  };
  // No entry is the ending of another (".mjs" does not end with ".js"), so their order has no
  // effect.
  static constexpr Extension TABLE[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "application/javascript; charset=utf-8"},
      {".mjs", "application/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".json", "application/json; charset=utf-8"},
      {".woff2", "font/woff2"},
      {".ico", "image/x-icon"},
  };
  for (const Extension& extension : TABLE) {
    if (finitPar(bas, extension.fin))
      return extension.type;
  }
  return "application/octet-stream";
}

// Inserts the tag before each exact, lower-case "</head>", or at the end of the text when there is
// none.
std::string insererMetaHote(std::string_view html) {
  constexpr std::string_view FIN_TETE = "</head>";
  std::string resultat;
  resultat.reserve(html.size() + META_HOTE.size());
  std::size_t debut = 0;
  bool insere = false;
  for (std::size_t position = html.find(FIN_TETE); position != std::string_view::npos;
       position = html.find(FIN_TETE, position + FIN_TETE.size())) {
    resultat.append(html.substr(debut, position - debut));
    resultat.append(META_HOTE);
    // The next piece starts at "</head>" itself, so the closing tag is copied after the inserted
    // one.
    debut = position;
    insere = true;
  }
  resultat.append(html.substr(debut));
  if (!insere)
    resultat.append(META_HOTE);
  return resultat;
}

// A path whose last segment has no dot gets the entry page rather than a 404: "/a.b/c" is judged
// by "c" alone. Paths with a dot are looked up as documents.
http::Reponse servirStatique(std::string_view chemin, const ContexteRoutes& contexte) {
  if (chemin == "/" || chemin == "/rejoindre-equipe" || chemin.starts_with("/rejoindre-equipe/"))
    return documentEntree(contexte);
  const std::size_t barre = chemin.rfind('/');
  const std::string_view segment =
      barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  if (segment.find('.') == std::string_view::npos)
    return documentEntree(contexte);

  std::string_view relatif = chemin;
  // Removes all leading slashes, so "//a.js" is looked up as "a.js".
  while (!relatif.empty() && relatif.front() == '/')
    relatif.remove_prefix(1);
  std::optional<Trouve> trouve;
  // The test is on the text, so a name such as "a..b.js" is refused too. A refused path leaves
  // `trouve` empty and gets the same 404 as a missing document.
  if (relatif.find("..") == std::string_view::npos && relatif.find('\0') == std::string_view::npos)
    trouve = chercher(relatif, contexte);
  if (!trouve)
    return http::Reponse{404, "text/plain", "Not Found", {}};
  return http::Reponse{200, std::move(trouve->type), std::move(trouve->octets), {}};
}

}  // namespace riviro::wifi
