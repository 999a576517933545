// Documents served to the browsers of secondary devices.
#include "wifi/statique.hpp"

#include "wifi/gzip.hpp"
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

bool finitPar(std::string_view texte, std::string_view fin) { return texte.ends_with(fin); }

/// Text types gain from compression; images (but SVG) and fonts are compressed already.
bool compressible(std::string_view type) {
  return type.starts_with("text/") || type.find("javascript") != std::string_view::npos ||
         type.find("json") != std::string_view::npos || type.starts_with("image/svg");
}

std::shared_ptr<const std::string> partage(std::string texte) {
  return std::make_shared<const std::string>(std::move(texte));
}

}  // namespace

struct DocumentsServis::Prepare {
  std::string type;
  std::once_flag identiteFaite;
  std::shared_ptr<const std::string> identite;  // null when the table's value is damaged
  std::once_flag gzipFait;
  std::shared_ptr<const std::string> gzip;  // null when compressing does not pay
};

DocumentsServis::DocumentsServis(std::span<const EntreeDocument> table,
                                 std::optional<std::filesystem::path> dossierSecours)
    : table_(table), dossierSecours_(std::move(dossierSecours)) {}

DocumentsServis::~DocumentsServis() = default;

std::shared_ptr<DocumentsServis::Prepare> DocumentsServis::prepare(const EntreeDocument& document,
                                                                   bool entree) const {
  std::shared_ptr<Prepare> prepare;
  {
    std::string cle = entree ? "\n" : "";  // no key of the table begins with a line feed
    cle += document.cle;
    const std::lock_guard<std::mutex> garde(verrou_);
    auto& place = prepares_[std::move(cle)];
    if (!place) {
      place = std::make_shared<Prepare>();
      place->type = entree ? "text/html; charset=utf-8" : typeMime(document.cle);
    }
    prepare = place;
  }
  // Once per document: a request arriving meanwhile waits for this one document only.
  std::call_once(prepare->identiteFaite, [&] {
    const auto octets = decompresser(document);
    if (!octets)
      return;
    std::string texte(octets->begin(), octets->end());
    if (entree)
      texte = insererMetaHote(http::remplacerUtf8Invalide(texte));
    prepare->identite = partage(std::move(texte));
  });
  return prepare;
}

namespace {

http::Reponse reponsePreparee(const std::string& type,
                              const std::shared_ptr<const std::string>& identite,
                              const std::shared_ptr<const std::string>& gzip) {
  http::Reponse reponse{200, type, {}, {}};
  if (gzip) {
    reponse.blocs.push_back(gzip);
    reponse.enTetes.emplace_back("Content-Encoding", "gzip");
  } else {
    reponse.blocs.push_back(identite);
  }
  return reponse;
}

}  // namespace

std::optional<http::Reponse> DocumentsServis::document(std::string_view relatif, bool gzip,
                                                       bool entree) const {
  // The table's lookup (it falls back to the entry document as it stands), then the folder.
  const EntreeDocument* trouve = resoudreDocument(reencoderPourcent(relatif), table_);
  if (trouve != nullptr) {
    const std::shared_ptr<Prepare> prepare = this->prepare(*trouve, entree);
    if (prepare->identite) {
      std::shared_ptr<const std::string> compresse;
      const bool variantes =
          compressible(prepare->type) && prepare->identite->size() >= TAILLE_MIN_GZIP;
      if (variantes && gzip) {
        std::call_once(prepare->gzipFait, [&] {
          std::string octets = gzipEntier(*prepare->identite);
          if (octets.size() < prepare->identite->size())
            prepare->gzip = partage(std::move(octets));
        });
        compresse = prepare->gzip;
      }
      http::Reponse reponse = reponsePreparee(prepare->type, prepare->identite, compresse);
      if (variantes)
        reponse.enTetes.emplace_back("Vary", "Accept-Encoding");
      return reponse;
    }
  }
  if (!dossierSecours_)
    return std::nullopt;
  std::optional<Trouve> lu = lireDossier(*dossierSecours_, relatif);
  if (!lu)
    return std::nullopt;
  if (entree)
    lu->octets = insererMetaHote(http::remplacerUtf8Invalide(lu->octets));
  return http::Reponse{200, std::move(lu->type), std::move(lu->octets), {}};
}

http::Reponse DocumentsServis::documentEntree(bool gzip) const {
  std::optional<http::Reponse> reponse = document("index.html", gzip, true);
  if (!reponse)
    return http::Reponse{404, "text/plain", "index.html introuvable", {}};
  reponse->type = "text/html; charset=utf-8";
  return std::move(*reponse);
}

http::Reponse DocumentsServis::servir(std::string_view chemin, bool gzip) const {
  if (chemin == "/" || chemin == "/rejoindre-equipe" || chemin.starts_with("/rejoindre-equipe/"))
    return documentEntree(gzip);
  const std::size_t barre = chemin.rfind('/');
  const std::string_view segment =
      barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  if (segment.find('.') == std::string_view::npos)
    return documentEntree(gzip);

  std::string_view relatif = chemin;
  while (!relatif.empty() && relatif.front() == '/')
    relatif.remove_prefix(1);
  std::optional<http::Reponse> trouve;
  if (relatif.find("..") == std::string_view::npos && relatif.find('\0') == std::string_view::npos)
    trouve = document(relatif, gzip, false);
  if (!trouve)
    return http::Reponse{404, "text/plain", "Not Found", {}};
  return std::move(*trouve);
}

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

http::Reponse servirStatique(std::string_view chemin, const ContexteRoutes& contexte, bool gzip) {
  if (contexte.servis != nullptr)
    return contexte.servis->servir(chemin, gzip);
  const DocumentsServis servis(contexte.documents, contexte.dossierSecours);
  return servis.servir(chemin, gzip);
}

}  // namespace riviro::wifi
