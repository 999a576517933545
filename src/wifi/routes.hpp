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

/// Failed logins of one identifier allowed before it is refused for a while.
inline constexpr int ECHECS_AVANT_BLOCAGE = 5;
/// The first refusal period; each further failure doubles it, up to BLOCAGE_MAX_MS.
inline constexpr std::int64_t BLOCAGE_INITIAL_MS = 30'000;
inline constexpr std::int64_t BLOCAGE_MAX_MS = 900'000;
/// Length of the idempotence list kept by an upsert.
inline constexpr std::size_t OPERATIONS_APPLIQUEES_MAX = 1000;

struct ContexteRoutes {
  std::span<const EntreeDocument> documents;
  std::optional<std::filesystem::path> dossierSecours;
  std::function<std::string()> nouveauJeton;
};

struct ResultatRoute {
  http::Reponse reponse;
  bool sauvegarder = false;  // the state file must be written
};

[[nodiscard]] ResultatRoute router(WifiState& etat, const http::Requete& requete,
                                   std::int64_t maintenant_ms, const ContexteRoutes& contexte);

/// GET and HEAD of a path that is not an API route: documents, or the entry document.
[[nodiscard]] http::Reponse servirStatique(std::string_view chemin, const ContexteRoutes& contexte);

/// The content type of a file read from the fallback folder, from its (lower-cased) ending.
[[nodiscard]] std::string_view typeParExtension(std::string_view chemin);

/// The entry document with the collaboration marker before every "</head>" (or at the end).
[[nodiscard]] std::string insererMetaHote(std::string_view html);

}  // namespace riviro::wifi
