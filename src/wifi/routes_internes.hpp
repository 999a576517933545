// Shared pieces of the API routes (routes*.cpp only).
#pragma once

#include "wifi/routes.hpp"

#include <boost/json.hpp>

namespace riviro::wifi {

[[nodiscard]] http::Reponse reponseJson(int code, const boost::json::object& corps);
[[nodiscard]] http::Reponse reponseErreur(int code, std::string_view message);

/// The request body as a JSON object (read before the lock when the server did); an empty
/// object when it is not one.
[[nodiscard]] std::shared_ptr<const boost::json::object> corpsObjet(const http::Requete& requete);

/// The value of the first query part named exactly `nom`, URL-decoded (empty without "=");
/// nothing when there is none.
[[nodiscard]] std::optional<std::string> parametre(std::string_view requete, std::string_view nom);

/// The first account whose lower-cased `identifiant` equals `identifiant` (already lower case).
[[nodiscard]] boost::json::object* compteParIdentifiant(WifiState& etat,
                                                        std::string_view identifiant);
/// The first account whose `id` equals `id`.
[[nodiscard]] boost::json::object* compteParId(WifiState& etat, std::string_view id);

/// The account without `sel_hex`, `pin_hash_hex` and `mot_de_passe_hash_hex`.
[[nodiscard]] boost::json::object vuePublique(const boost::json::object& compte);

/// The session check of the snapshot and mutate routes: the account, or the refusal.
struct SessionVerifiee {
  boost::json::object* session = nullptr;
  boost::json::object* compte = nullptr;
  std::optional<http::Reponse> refus;
};
[[nodiscard]] SessionVerifiee verifierSession(WifiState& etat, const http::Requete& requete,
                                              std::int64_t maintenant_ms);

[[nodiscard]] ResultatRoute routeLogin(WifiState& etat, const http::Requete& requete,
                                       std::int64_t maintenant_ms, const ContexteRoutes& contexte);
[[nodiscard]] ResultatRoute routeSnapshot(WifiState& etat, const http::Requete& requete,
                                          std::int64_t maintenant_ms);
[[nodiscard]] ResultatRoute routeMutation(WifiState& etat, const http::Requete& requete,
                                          std::int64_t maintenant_ms);
[[nodiscard]] ResultatRoute routeLogout(WifiState& etat, const http::Requete& requete);

}  // namespace riviro::wifi
