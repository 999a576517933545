// The collaboration server's routes as one pure function: (state, request, now) -> response.
// The caller holds the state's lock for the whole call and saves the state file when asked.
#pragma once

#include "documents/documents.hpp"
#include "wifi/http.hpp"
#include "wifi/wifi_runtime.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace riviro::wifi {

inline constexpr std::string_view TYPE_JSON = "application/json; charset=utf-8";
inline constexpr std::string_view META_HOTE = R"(<meta name="riviro-wifi-host" content="1" />)";

/// Failed logins of one identifier from one client address allowed before that pair is
/// refused for a while (another device cannot lock a collaborator out of their own phone).
inline constexpr int ECHECS_AVANT_BLOCAGE = 5;
/// Failed logins from one client address, whatever the identifiers, allowed within
/// FENETRE_ECHECS_ADRESSE_MS before the address is refused for a while.
inline constexpr int ECHECS_PAR_ADRESSE_AVANT_BLOCAGE = 20;
inline constexpr std::int64_t FENETRE_ECHECS_ADRESSE_MS = 900'000;
/// Throttle entries kept before the stale ones are forgotten.
inline constexpr std::size_t ECHECS_SUIVIS_MAX = 4096;
/// The first refusal period; each further failure doubles it, up to BLOCAGE_MAX_MS.
inline constexpr std::int64_t BLOCAGE_INITIAL_MS = 30'000;
inline constexpr std::int64_t BLOCAGE_MAX_MS = 900'000;
/// Entries of a snapshot request's "if-none-match" list that are looked at; the rest is ignored.
inline constexpr std::size_t ETIQUETTES_CONDITIONNELLES_MAX = 8;
/// Length of the idempotence list kept by an upsert.
inline constexpr std::size_t OPERATIONS_APPLIQUEES_MAX = 1000;

class DocumentsServis;

struct ContexteRoutes {
  std::span<const EntreeDocument> documents;
  std::optional<std::filesystem::path> dossierSecours;
  /// The server's prepared documents (statique.hpp); without them each static answer reads
  /// `documents` and `dossierSecours` afresh.
  const DocumentsServis* servis = nullptr;
  std::function<std::string()> nouveauJeton;
};

struct ResultatRoute {
  http::Reponse reponse;
  bool sauvegarder = false;  // the state file must be written
  /// Work left to finish the answer once the state's lock is released (it reads only what it
  /// holds); run by terminer().
  std::function<void(http::Reponse&)> completer = {};
};

/// Runs what the route left to do after the lock, once.
void terminer(ResultatRoute& resultat);

[[nodiscard]] ResultatRoute router(WifiState& etat, const http::Requete& requete,
                                   std::int64_t maintenant_ms, const ContexteRoutes& contexte);

/// A request body as a JSON object; an empty object when it is not one. The server calls it
/// before taking the state's lock.
[[nodiscard]] std::shared_ptr<const boost::json::object> lireCorpsJson(std::string_view corps);

/// True for a request the state is not needed for: GET or HEAD of a path that is not a GET
/// route of the API (documents, the entry document, client-side screens).
[[nodiscard]] bool requeteStatique(const http::Requete& requete);

/// GET and HEAD of a path that is not an API route: documents, or the entry document; `gzip`:
/// the client accepts gzip.
[[nodiscard]] http::Reponse servirStatique(std::string_view chemin, const ContexteRoutes& contexte,
                                           bool gzip = false);

/// The content type of a file read from the fallback folder, from its (lower-cased) ending.
[[nodiscard]] std::string_view typeParExtension(std::string_view chemin);

/// The entry document with the collaboration marker before every "</head>" (or at the end).
[[nodiscard]] std::string insererMetaHote(std::string_view html);

}  // namespace riviro::wifi
