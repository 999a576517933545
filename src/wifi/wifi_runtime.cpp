#include "wifi/wifi_runtime.hpp"

#include "wifi/dossier_etat.hpp"
#include "wifi/etat_fichier.hpp"
#include "wifi/reseau.hpp"
#include "wifi/routes.hpp"
#include "wifi/securite.hpp"
#include "wifi/snapshot.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace riviro {

namespace json = boost::json;

namespace {

std::optional<std::int64_t> entier(const json::object& objet, std::string_view cle) {
  const json::value* valeur = objet.if_contains(cle);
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

std::optional<std::string> lireFichier(const std::filesystem::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  if (!fichier) {
    return std::nullopt;
  }
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

}  // namespace

bool sessionActive(const json::object& session, std::int64_t maintenant_ms) {
  const json::value* revoquee = session.if_contains("revoquee");
  const auto expire = entier(session, "expire_le_ms");
  const auto derniere = entier(session, "derniere_activite_ms");
  if (revoquee == nullptr || !revoquee->is_bool() || !expire || !derniere) {
    return false;  // a malformed session never counts as active
  }
  return !revoquee->get_bool() && *expire > maintenant_ms &&
         inactivite(maintenant_ms, *derniere) <= INACTIVITE_MAX_MS;
}

json::array sessionsActives(const WifiState& etat, std::int64_t maintenant_ms) {
  json::array actives;
  for (const json::value& session : etat.sessions) {
    if (session.is_object() && sessionActive(session.get_object(), maintenant_ms)) {
      json::object publiee = session.get_object();
      publiee.erase("token_sha256");
      actives.emplace_back(std::move(publiee));
    }
  }
  return actives;
}

ConfigurationWifi ConfigurationWifi::production() {
  ConfigurationWifi configuration;
  configuration.dossierEtat = [](std::string_view identifiant) {
    return wifi::dossierEtatWifi(identifiant);
  };
  configuration.candidatsAdresse = wifi::candidatsAdresseProduction();
  configuration.documents = tableDocuments();
  configuration.dossierSecours = std::filesystem::path("../dist");
  configuration.nouveauJeton = &wifi::nouveauJetonSession;
  return configuration;
}

WifiRuntime::WifiRuntime() : WifiRuntime(ConfigurationWifi::production()) {}

WifiRuntime::WifiRuntime(ConfigurationWifi configuration)
    : configuration_(std::move(configuration)) {
  if (!configuration_.horloge) {
    configuration_.horloge = &maintenantMs;
  }
  if (!configuration_.nouveauJeton) {
    configuration_.nouveauJeton = &wifi::nouveauJetonSession;
  }
}

WifiRuntime::~WifiRuntime() {
  arreter();
  std::unique_lock<std::mutex> garde(verrouConnexions_);
  finConnexion_.wait(garde, [this] { return connexions_ == 0; });
}

json::object WifiRuntime::statut(std::int64_t maintenant_ms) const {
  const bool enMarche = actif_.load();
  const std::lock_guard<std::mutex> garde(verrou_);
  json::object statut;
  statut["actif"] = enMarche;
  statut["ip"] = etat_.ip;
  statut["port"] = etat_.port;
  statut["url_base"] =
      enMarche ? "http://" + etat_.ip + ":" + std::to_string(etat_.port) : std::string();
  statut["sessions"] = sessionsActives(etat_, maintenant_ms);
  statut["revision"] = etat_.revision;
  return statut;
}

void WifiRuntime::sauvegarderSansVerrou() {
  if (!configuration_.dossierEtat) {
    return;
  }
  const auto dossier = configuration_.dossierEtat(etat_.identifiant_paquet);
  if (dossier) {
    wifi::ecrireFichierAtomique(*dossier / wifi::NOM_FICHIER_ETAT,
                                wifi::serialiserEtatFichier(etat_));
  }
}

void WifiRuntime::restaurerSansVerrou() {
  if (!configuration_.dossierEtat) {
    return;
  }
  const auto dossier = configuration_.dossierEtat(etat_.identifiant_paquet);
  if (!dossier) {
    return;
  }
  const auto texte = lireFichier(*dossier / wifi::NOM_FICHIER_ETAT);
  if (!texte) {
    return;
  }
  if (auto fichier = wifi::lireEtatFichier(*texte, configuration_.horloge())) {
    wifi::restaurerEtatFichier(etat_, std::move(*fichier));
  }
}

std::variant<json::object, std::string> WifiRuntime::majSnapshot(std::string_view snapshotJson) {
  auto analyse = wifi::analyserSnapshot(snapshotJson);
  if (auto* erreur = std::get_if<std::string>(&analyse)) {
    return "Snapshot JSON invalide : " + *erreur;
  }
  const std::lock_guard<std::mutex> garde(verrou_);
  wifi::appliquerSnapshot(etat_, std::move(std::get<wifi::Snapshot>(analyse)));
  return json::object{{"ok", true}, {"revision", etat_.revision}};
}

json::object WifiRuntime::tirerMutations() {
  const std::int64_t maintenant = configuration_.horloge();
  const std::lock_guard<std::mutex> garde(verrou_);
  json::object resultat;
  resultat["mutations"] = std::exchange(etat_.mutations, json::array());
  resultat["comptes_maj"] = nullptr;
  if (etat_.comptes_maj) {
    etat_.comptes_maj = false;
    resultat["comptes_maj"] = etat_.comptes;
  }
  resultat["invitations_maj"] = nullptr;
  if (etat_.invitations_maj) {
    etat_.invitations_maj = false;
    resultat["invitations_maj"] = etat_.invitations;
  }
  resultat["sessions"] = sessionsActives(etat_, maintenant);
  resultat["revision"] = etat_.revision;
  return resultat;
}

void WifiRuntime::revoquerSession(std::string_view token) {
  const std::string empreinte = wifi::sha256Hexa(token);
  const std::lock_guard<std::mutex> garde(verrou_);
  for (json::value& valeur : etat_.sessions) {
    if (!valeur.is_object()) {
      continue;
    }
    json::object& session = valeur.get_object();
    const json::value* jeton = session.if_contains("token");
    const bool memeJeton = jeton != nullptr && jeton->is_string() &&
                           wifi::egaliteConstante(jeton->get_string(), token);
    if (memeJeton || wifi::egaliteConstante(wifi::empreinteSession(session), empreinte)) {
      session["revoquee"] = true;
    }
  }
  sauvegarderSansVerrou();
}

http::Reponse WifiRuntime::traiter(const http::Requete& requete) {
  const wifi::ContexteRoutes contexte{configuration_.documents, configuration_.dossierSecours,
                                      configuration_.nouveauJeton};
  const std::int64_t maintenant = configuration_.horloge();
  try {
    const std::lock_guard<std::mutex> garde(verrou_);
    wifi::ResultatRoute resultat = wifi::router(etat_, requete, maintenant, contexte);
    if (resultat.sauvegarder) {
      sauvegarderSansVerrou();
    }
    return std::move(resultat.reponse);
  } catch (const std::exception&) {
    return http::Reponse{500,
                         std::string(wifi::TYPE_JSON),
                         R"({"ok":false,"erreur":"Erreur interne du serveur Wi-Fi local."})",
                         nullptr,
                         {}};
  }
}

}  // namespace riviro
