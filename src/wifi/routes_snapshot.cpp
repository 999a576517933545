// The snapshot route: the whole published data, or only what changed since a revision the
// device already holds, or nothing at all when its copy is current; whole answers gzip-compressed
// for clients that accept it. Under the lock the route only checks the session and takes the
// shared pieces; the body is assembled after the lock is released.
//
// What a device sees:
// - every 200 answer carries `ETag: "{revision}"`; `If-None-Match` naming a revision whose data
//   is still current (nothing but republications of the same data since) answers 304, no body,
//   with that same tag;
// - `?depuis={revision}` for a revision the server still knows answers
//   {"ok":true,"revision":n,"depuis":r,"complet":false,"compte":{…},
//    "tables":{"module1":{"maj":[records added or changed],"supprimes":["id",…]},…},
//    "structure":{…} and "tombstones":[…whole list…] only when they changed};
//   the device replaces or adds each record by `id`, removes the listed ids, then replays its
//   offline queue on top;
// - for an unknown revision (too old, ahead, from before a restart, or garbage) the whole answer
//   with "complet":true after "revision"; without the parameter, the whole answer as always.
#include "wifi/gzip.hpp"
#include "wifi/publication.hpp"
#include "wifi/routes_internes.hpp"
#include "wifi/valeurs.hpp"

#include <charconv>
#include <variant>

namespace riviro::wifi {

namespace json = boost::json;

namespace {

/// An unsigned decimal revision, nothing for anything else.
std::optional<std::uint64_t> lireRevision(std::string_view texte) {
  std::uint64_t valeur = 0;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
  if (texte.empty() || erreur != std::errc() || fin != texte.data() + texte.size())
    return std::nullopt;
  return valeur;
}

/// The revisions named by an "if-none-match" value ("12", W/"12", lists); `*` reads as the
/// current one. Only the first ETIQUETTES_CONDITIONNELLES_MAX entries count: a device names
/// the one revision it holds, and a longer list only costs the server.
std::vector<std::uint64_t> revisionsNommees(std::string_view valeur, std::uint64_t courante) {
  std::vector<std::uint64_t> revisions;
  for (std::size_t entrees = 0; !valeur.empty() && entrees < ETIQUETTES_CONDITIONNELLES_MAX;
       ++entrees) {
    const std::size_t virgule = valeur.find(',');
    std::string_view entree = rogner(valeur.substr(0, virgule));
    valeur = virgule == std::string_view::npos ? std::string_view() : valeur.substr(virgule + 1);
    if (entree == "*") {
      revisions.push_back(courante);
      continue;
    }
    if (entree.starts_with("W/"))
      entree.remove_prefix(2);
    if (entree.size() >= 2 && entree.front() == '"' && entree.back() == '"')
      entree = entree.substr(1, entree.size() - 2);
    if (const auto revision = lireRevision(entree))
      revisions.push_back(*revision);
  }
  return revisions;
}

std::string etiquette(std::uint64_t revision) { return '"' + std::to_string(revision) + '"'; }

/// The copy a device holds at `revision` is still the current data: nothing recorded since then
/// changed a record, the structure, the tombstones or the accounts.
bool inchangeDepuis(const HistoriqueFige& historique, std::uint64_t revision) {
  if (revision == historique.revision)
    return true;
  const auto suite = changementsDepuis(historique, revision);
  if (!suite)
    return false;
  for (const auto& changements : *suite) {
    if (!changements->vide())
      return false;
  }
  return true;
}

std::shared_ptr<const std::string> partage(std::string texte) {
  return std::make_shared<const std::string>(std::move(texte));
}

/// The whole answer (with `"complet":true` when the device asked for changes), plain or gzip.
void corpsEntier(http::Reponse& reponse, const Publication& publication, std::uint64_t revision,
                 const std::string& compte, bool marque, bool gzip) {
  std::string debut = R"({"ok":true,"revision":)" + std::to_string(revision);
  if (marque)
    debut += R"(,"complet":true)";
  debut += R"(,"structure":)";
  // The pieces in order: shared lists and the small texts around them.
  std::vector<std::variant<std::string, ListePartagee>> morceaux;
  morceaux.emplace_back(std::move(debut));
  morceaux.emplace_back(publication.structure);
  std::string suite = R"(,"compte":)" + compte + R"(,"tables":{)";
  bool premiere = true;
  for (const auto& [nom, liste] : publication.tables) {
    if (!premiere)
      suite += ',';
    premiere = false;
    suite += json::serialize(json::string_view(nom));
    suite += ':';
    morceaux.emplace_back(std::move(suite));
    suite.clear();
    morceaux.emplace_back(liste);
  }
  suite += R"(},"tombstones":)";
  morceaux.emplace_back(std::move(suite));
  morceaux.emplace_back(publication.tombstones);
  morceaux.emplace_back(std::string("}"));

  if (!gzip) {
    for (auto& morceau : morceaux) {
      if (auto* texte = std::get_if<std::string>(&morceau))
        reponse.blocs.push_back(partage(std::move(*texte)));
      else
        reponse.blocs.push_back(std::get<ListePartagee>(morceau)->texte());
    }
    return;
  }
  std::vector<MorceauDeflate> locaux;
  locaux.reserve(morceaux.size());
  std::vector<const MorceauDeflate*> ordre;
  for (const auto& morceau : morceaux) {
    if (const auto* texte = std::get_if<std::string>(&morceau)) {
      locaux.push_back(deflaterMorceau(*texte));
      ordre.push_back(&locaux.back());
    } else {
      ordre.push_back(&std::get<ListePartagee>(morceau)->compresse());
    }
  }
  reponse.blocs.push_back(partage(assemblerGzip(ordre)));
  reponse.enTetes.emplace_back("Content-Encoding", "gzip");
}

/// The changes since `depuis`: false when they cannot be told record by record.
bool corpsChangements(http::Reponse& reponse, const Publication& publication,
                      std::uint64_t revision, std::uint64_t depuis, const std::string& compte,
                      const std::vector<std::shared_ptr<const Changements>>& suite) {
  Changements total;
  for (const auto& changements : suite)
    total.fusionner(*changements);
  if (total.complet)
    return false;
  std::string corps = R"({"ok":true,"revision":)" + std::to_string(revision) + R"(,"depuis":)" +
                      std::to_string(depuis) + R"(,"complet":false,"compte":)" + compte;
  if (total.structure) {
    corps += R"(,"structure":)";
    corps += *publication.structure->texte();
  }
  corps += R"(,"tables":{)";
  bool premiere = true;
  for (const auto& [nom, cles] : total.tables) {
    const ListePartagee liste = publication.table(nom);
    if (!liste || !liste->index().adressable)
      return false;
    if (!premiere)
      corps += ',';
    premiere = false;
    corps += json::serialize(json::string_view(nom));
    corps += R"(:{"maj":[)";
    std::string supprimes;
    bool premierMaj = true;
    for (const std::string& cle : cles) {
      const auto trouve = liste->index().positions.find(cle);
      if (trouve == liste->index().positions.end()) {
        supprimes += supprimes.empty() ? "" : ",";
        supprimes += json::serialize(json::string_view(cle));
        continue;
      }
      if (!premierMaj)
        corps += ',';
      premierMaj = false;
      corps += liste->elements()[trouve->second]->texte;
    }
    corps += R"(],"supprimes":[)" + supprimes + "]}";
  }
  corps += '}';
  if (total.tombstones) {
    corps += R"(,"tombstones":)";
    corps += *publication.tombstones->texte();
  }
  corps += '}';
  reponse.corps = std::move(corps);
  return true;
}

}  // namespace

ResultatRoute routeSnapshot(WifiState& etat, const http::Requete& requete,
                            std::int64_t maintenant_ms) {
  // Under the lock: the session check and shared pointers to what this revision publishes.
  // Reading the request's conditions and assembling the body wait until it is released.
  SessionVerifiee verifiee = verifierSession(etat, requete, maintenant_ms);
  if (verifiee.refus)
    return {std::move(*verifiee.refus)};
  ResultatRoute resultat{http::Reponse{200, std::string(TYPE_JSON), {}, {}}};
  resultat.completer = [publication = publicationCourante(etat), historique = historiqueFige(etat),
                        compte = json::serialize(vuePublique(*verifiee.compte)),
                        enTetes = requete.enTetes,
                        query = requete.requete](http::Reponse& reponse) {
    const std::uint64_t revision = historique->revision;
    for (const std::uint64_t connue :
         revisionsNommees(http::valeurEnTete(enTetes, "if-none-match"), revision)) {
      if (inchangeDepuis(*historique, connue)) {
        // The device's copy is current: its own tag stays valid.
        reponse.code = 304;
        reponse.enTetes = {{"ETag", etiquette(connue)}};
        return;
      }
    }
    reponse.enTetes = {{"ETag", etiquette(revision)}, {"Vary", "Accept-Encoding"}};
    const std::optional<std::string> depuisTexte = parametre(query, "depuis");
    if (depuisTexte) {
      if (const std::optional<std::uint64_t> depuis = lireRevision(*depuisTexte)) {
        const auto suite = changementsDepuis(*historique, *depuis);
        if (suite && corpsChangements(reponse, *publication, revision, *depuis, compte, *suite))
          return;
      }
    }
    const bool gzip = accepteGzip(http::valeurEnTete(enTetes, "accept-encoding"));
    corpsEntier(reponse, *publication, revision, compte, depuisTexte.has_value(), gzip);
  };
  return resultat;
}

}  // namespace riviro::wifi
