#include "wifi/wifi_runtime.hpp"

#include <optional>
#include <string>

namespace riviro {

namespace {

std::optional<std::int64_t> entier(const boost::json::object& objet, std::string_view cle) {
  const boost::json::value* valeur = objet.if_contains(cle);
  if (valeur == nullptr) {
    return std::nullopt;
  }
  if (valeur->is_int64()) {
    return valeur->get_int64();
  }
  if (valeur->is_uint64()) {
    return valeur->get_uint64() > static_cast<std::uint64_t>(INT64_MAX)
               ? INT64_MAX
               : static_cast<std::int64_t>(valeur->get_uint64());
  }
  return std::nullopt;
}

/// now - derniere, 0 when the difference is negative, saturated when it overflows.
std::int64_t inactivite(std::int64_t maintenant, std::int64_t derniere) {
  std::int64_t ecart = 0;
  if (__builtin_sub_overflow(maintenant, derniere, &ecart)) {
    return derniere < 0 ? INT64_MAX : 0;
  }
  return ecart < 0 ? 0 : ecart;
}

}  // namespace

bool sessionActive(const boost::json::object& session, std::int64_t maintenant_ms) {
  const boost::json::value* revoquee = session.if_contains("revoquee");
  const auto expire = entier(session, "expire_le_ms");
  const auto derniere = entier(session, "derniere_activite_ms");
  if (revoquee == nullptr || !revoquee->is_bool() || !expire || !derniere) {
    return false;  // a malformed session never counts as active
  }
  return !revoquee->get_bool() && *expire > maintenant_ms &&
         inactivite(maintenant_ms, *derniere) <= INACTIVITE_MAX_MS;
}

boost::json::object WifiRuntime::statut(std::int64_t maintenant_ms) const {
  const bool enMarche = actif_.load();
  const std::lock_guard<std::mutex> garde(verrou_);
  boost::json::array actives;
  for (const boost::json::value& session : etat_.sessions) {
    if (session.is_object() && sessionActive(session.get_object(), maintenant_ms)) {
      actives.push_back(session);
    }
  }
  boost::json::object statut;
  statut["actif"] = enMarche;
  statut["ip"] = etat_.ip;
  statut["port"] = etat_.port;
  statut["url_base"] =
      enMarche ? "http://" + etat_.ip + ":" + std::to_string(etat_.port) : std::string();
  statut["sessions"] = std::move(actives);
  statut["revision"] = etat_.revision;
  return statut;
}

}  // namespace riviro
