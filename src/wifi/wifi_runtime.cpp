#include "wifi/wifi_runtime.hpp"

#include "wifi/dossier_etat.hpp"
#include "wifi/etat_fichier.hpp"
#include "wifi/garde.hpp"
#include "wifi/gzip.hpp"
#include "wifi/origines.hpp"
#include "wifi/publication.hpp"
#include "wifi/reseau.hpp"
#include "wifi/routes.hpp"
#include "wifi/securite.hpp"
#include "wifi/sessions.hpp"
#include "wifi/snapshot.hpp"
#include "wifi/snapshot_partiel.hpp"
#include "wifi/statique.hpp"

#include <string>

namespace riviro {

namespace json = boost::json;

ConfigurationWifi ConfigurationWifi::production() {
  ConfigurationWifi configuration;
  configuration.dossierEtat = [](std::string_view identifiant) {
    return wifi::dossierEtatWifi(identifiant);
  };
  configuration.candidatsAdresse = wifi::candidatsAdresseProduction();
  configuration.documents = tableDocuments();
  // Relative, so it resolves against the process's current directory, not the executable's folder.
  configuration.dossierSecours = std::filesystem::path("../dist");
  configuration.nouveauJeton = &wifi::nouveauJetonSession;
  // An empty name is left out, so the list of accepted hosts never gains an empty entry here.
  if (std::string nom = wifi::nomMachine(); !nom.empty())
    configuration.nomsMachine.push_back(std::move(nom));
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
  etat_.instance = configuration_.nouveauJeton().substr(0, 16);
  documentsServis_ = std::make_unique<const wifi::DocumentsServis>(configuration_.documents,
                                                                   configuration_.dossierSecours);
}

// Runs while the members still exist, so connections being served never see a destroyed state.
WifiRuntime::~WifiRuntime() { arreter(); }

// Takes verrou_, then verrouAlerte_, the same order as restaurerSansVerrou; taking them the other
// way round elsewhere could deadlock.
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
  const std::lock_guard<std::mutex> alerte(verrouAlerte_);
  std::string texte = alerteLecture_;
  if (!alerteEcriture_.empty())
    texte += (texte.empty() ? "" : " ") + alerteEcriture_;
  statut["alerte_etat"] = std::move(texte);
  return statut;
}

// The caller holds verrou_. Nothing is returned when no folder is known or the existing file may
// not be replaced. This is more than a read: it may restore the state, prunes sessions and uses up
// a generation number.
std::optional<WifiRuntime::Sauvegarde> WifiRuntime::preparerSauvegardeSansVerrou() {
  if (!configuration_.dossierEtat) {
    return std::nullopt;
  }
  const auto dossier = configuration_.dossierEtat(etat_.identifiant_paquet);
  if (!dossier) {
    return std::nullopt;
  }
  if (dossierExamine_ != *dossier) {
    restaurerSansVerrou();  // never write over a file that was not read
  }
  if (!fichierRemplacable_) {
    return std::nullopt;
  }
  wifi::elaguerSessions(etat_, configuration_.horloge());
  // The file promises a ceiling above the current revision, which spares a save per revision. With
  // a reserve of R, revision 1 and ceiling 0 give 1 + R, and the next save for this reason comes
  // at revision 2 + R. The ceiling must be raised before the text is serialised, or the file would
  // hold the old promise.
  if (etat_.revision > etat_.revision_plafond) {
    etat_.revision_plafond = etat_.revision + wifi::RESERVE_REVISIONS;
  }
  return Sauvegarde{*dossier / wifi::NOM_FICHIER_ETAT, wifi::serialiserEtatFichier(etat_),
                    ++generationSauvegarde_};
}

std::optional<WifiRuntime::Sauvegarde> WifiRuntime::sauvegardeDuPlafondSansVerrou() {
  if (etat_.revision <= etat_.revision_plafond) {
    return std::nullopt;
  }
  return preparerSauvegardeSansVerrou();
}

void WifiRuntime::ecrireSauvegarde(std::optional<Sauvegarde> sauvegarde) {
  if (!sauvegarde) {
    return;
  }
  // Outside the state's lock: a slow disk delays the next save, never a request or a command.
  // A text older than the one already written is dropped.
  const std::lock_guard<std::mutex> garde(verrouFichier_);
  if (sauvegarde->generation <= generationEcrite_) {
    return;
  }
  generationEcrite_ = sauvegarde->generation;
  std::string erreur;
  const bool ecrit = wifi::ecrireFichierAtomique(sauvegarde->chemin, sauvegarde->texte, &erreur);
  const std::lock_guard<std::mutex> alerte(verrouAlerte_);
  alerteEcriture_ = ecrit ? std::string()
                          : "Le fichier d'état du serveur Wi-Fi (" +
                                plateforme::texteChemin(sauvegarde->chemin) +
                                ") ne peut pas être enregistré (" + erreur +
                                ") : les sessions et la révision ne survivront pas à un "
                                "redémarrage.";
}

// The caller holds verrou_. Reads a folder's file at most once in a row, merges what it holds,
// then makes sure the revision does not fall below the minimum the examination reports.
void WifiRuntime::restaurerSansVerrou() {
  if (!configuration_.dossierEtat) {
    return;
  }
  const auto dossier = configuration_.dossierEtat(etat_.identifiant_paquet);
  if (!dossier || dossierExamine_ == *dossier) {
    return;  // within one run of the program, memory is newer than the file
  }
  const bool premiereLecture = !dossierExamine_.has_value();
  // Noted before the examination, so a file that gives no content still counts as read.
  dossierExamine_ = *dossier;
  const std::uint64_t revisionAvant = etat_.revision;
  wifi::ExamenFichier examen =
      wifi::examinerFichierEtat(*dossier / wifi::NOM_FICHIER_ETAT, configuration_.horloge());
  fichierRemplacable_ = examen.remplacable;
  if (examen.contenu) {
    if (!premiereLecture) {
      // Another folder later in the run: only its revision still matters.
      examen.contenu->sessions.reset();
      examen.contenu->applied_op_uuids.reset();
    }
    wifi::restaurerEtatFichier(etat_, std::move(*examen.contenu));
  }
  // With 7 in memory and a minimum of 500, the revision becomes 500; with 600 in memory it stays
  // 600. Applied even when the file gave no content.
  etat_.revision = std::max(etat_.revision, examen.revisionMinimale);
  // The publication is usable only at the state's own revision, so one that was current must
  // follow the jump. It is copied, not edited, because readers outside the lock may share the old
  // object.
  if (etat_.revision != revisionAvant && etat_.publication &&
      etat_.publication->revision == revisionAvant) {
    // Same data under a higher number.
    auto publication = std::make_shared<wifi::Publication>(*etat_.publication);
    publication->revision = etat_.revision;
    etat_.publication = std::move(publication);
  }
  if (etat_.revision != revisionAvant) {
    auto depart = std::make_shared<wifi::Changements>();
    depart->revision = etat_.revision;
    depart->complet = true;  // changes are told from this revision on
    wifi::noterChangements(etat_, std::move(depart));
  }
  etat_.revision_plafond = std::max(etat_.revision_plafond, examen.revisionMinimale);
  const std::lock_guard<std::mutex> alerte(verrouAlerte_);
  alerteLecture_ = std::move(examen.alerte);
}

std::variant<json::object, std::string> WifiRuntime::majSnapshot(std::string_view snapshotJson) {
  auto analyse = wifi::analyserSnapshot(snapshotJson);
  if (auto* erreur = std::get_if<std::string>(&analyse)) {
    return "Snapshot JSON invalide : " + *erreur;
  }
  std::optional<Sauvegarde> sauvegarde;
  json::object resultat;
  std::shared_ptr<const wifi::Publication> publication;
  {
    wifi::Snapshot& snapshot = std::get<wifi::Snapshot>(analyse);
    wifi::PublicationPreparee preparee = preparerSansVerrou(snapshot);
    const std::lock_guard<std::mutex> garde(verrou_);
    wifi::appliquerSnapshot(etat_, std::move(snapshot), &preparee);
    resultat = json::object{{"ok", true}, {"revision", etat_.revision}};
    if (etat_.base_proprietaire)
      resultat["base"] = etat_.base_proprietaire->jeton;
    sauvegarde = sauvegardeDuPlafondSansVerrou();
    publication = etat_.publication;
  }
  joindre(publication);
  ecrireSauvegarde(std::move(sauvegarde));
  return resultat;
}

std::variant<json::object, std::string>
WifiRuntime::majSnapshotPartiel(std::string_view base, std::string_view changementsJson) {
  auto analyse = wifi::analyserSnapshotPartiel(base, changementsJson);
  if (auto* erreur = std::get_if<std::string>(&analyse)) {
    return "Changements du snapshot invalides : " + *erreur;
  }
  std::optional<Sauvegarde> sauvegarde;
  json::object resultat;
  std::shared_ptr<const wifi::Publication> publication;
  {
    const std::lock_guard<std::mutex> garde(verrou_);
    if (!wifi::appliquerSnapshotPartiel(etat_,
                                        std::move(std::get<wifi::SnapshotPartiel>(analyse)))) {
      return json::object{
          {"ok", false}, {"code", wifi::REFUS_BASE_DIFFERENTE}, {"revision", etat_.revision}};
    }
    resultat = json::object{
        {"ok", true}, {"revision", etat_.revision}, {"base", etat_.base_proprietaire->jeton}};
    sauvegarde = sauvegardeDuPlafondSansVerrou();
    publication = etat_.publication;
  }
  joindre(publication);
  ecrireSauvegarde(std::move(sauvegarde));
  return resultat;
}

wifi::PublicationPreparee WifiRuntime::preparerSansVerrou(wifi::Snapshot& snapshot) {
  json::array mutations;
  std::uint64_t tirages = 0;
  std::shared_ptr<const wifi::Publication> base;
  {
    const std::lock_guard<std::mutex> garde(verrou_);
    if (snapshot.tables) {
      // Copied, not taken: the mutations stay pending until tirerMutations hands them over. The
      // pull count is read under the same lock, so both describe the same moment.
      mutations = etat_.mutations;  // the changes not pulled yet: a few, rarely many
    }
    tirages = etat_.tirages;
    // A publication at another revision does not match the current data, so the preparation then
    // gets a null base.
    if (etat_.publication && etat_.publication->revision == etat_.revision) {
      base = etat_.publication;
    }
  }
  return wifi::preparerSnapshot(snapshot, mutations, tirages, std::move(base));
}

void WifiRuntime::joindre(const std::shared_ptr<const wifi::Publication>& publication) {
  // Texts a change left to join are joined here, outside the lock, before a reader needs them.
  if (!publication) {
    // Ordinary in traiter, which leaves the pointer null when the route asks for no save.
    return;
  }
  for (const auto& table : publication->tables) {
    (void)table.second->texte();
  }
  (void)publication->tombstones->texte();
}

json::object WifiRuntime::tirerMutations() {
  const std::int64_t maintenant = configuration_.horloge();
  const std::lock_guard<std::mutex> garde(verrou_);
  json::object resultat;
  // Reading and emptying are one step, so a mutation added by another thread lands either in this
  // pull or in the next, never in both.
  resultat["mutations"] = std::exchange(etat_.mutations, json::array());
  etat_.tirages += 1;
  // Null means unchanged since the last pull, while an array, even an empty one, means changed.
  // The flag is lowered as the accounts are handed over, so each change is reported once.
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
  // Hashed before the lock, as this needs nothing from the state.
  const std::string empreinte = wifi::sha256Hexa(token);
  std::unique_lock<std::mutex> garde(verrou_);
  for (json::value& valeur : etat_.sessions) {
    if (!valeur.is_object()) {
      continue;
    }
    json::object& session = valeur.get_object();
    const json::value* jeton = session.if_contains("token");
    const bool memeJeton = jeton != nullptr && jeton->is_string() &&
                           wifi::egaliteConstante(jeton->get_string(), token);
    // The loop goes on after a match, so duplicates are revoked too. The fingerprint catches
    // sessions that carry no "token" text.
    if (memeJeton || wifi::egaliteConstante(wifi::empreinteSession(session), empreinte)) {
      session["revoquee"] = true;
    }
  }
  std::optional<Sauvegarde> sauvegarde = preparerSauvegardeSansVerrou();
  // Released by hand because the disk write must not hold up requests.
  garde.unlock();
  ecrireSauvegarde(std::move(sauvegarde));
}

http::Reponse WifiRuntime::traiter(http::Requete requete) {
  const wifi::ContexteRoutes contexte{configuration_.documents, configuration_.dossierSecours,
                                      documentsServis_.get(), configuration_.nouveauJeton};
  try {
    if (auto refus = wifi::refusPrealable(requete, configuration_.nomsMachine)) {
      return std::move(*refus);
    }
    if (wifi::requeteStatique(requete)) {
      // Documents need nothing of the state: never wait on its lock for them.
      return documentsServis_->servir(requete.chemin, wifi::accepteGzip(http::valeurEnTete(
                                                          requete.enTetes, "accept-encoding")));
    }
    if (requete.methode == "POST" && !requete.corpsJson) {
      requete.corpsJson = wifi::lireCorpsJson(requete.corps);  // parsed before the lock
      std::string().swap(requete.corps);
    }
    std::optional<Sauvegarde> sauvegarde;
    wifi::ResultatRoute resultat;
    std::shared_ptr<const wifi::Publication> publication;
    {
      const std::lock_guard<std::mutex> garde(verrou_);
      resultat = wifi::router(etat_, requete, configuration_.horloge(), contexte);
      if (resultat.sauvegarder) {
        sauvegarde = preparerSauvegardeSansVerrou();
        publication = etat_.publication;
      }
    }
    wifi::terminer(resultat);
    joindre(publication);
    ecrireSauvegarde(std::move(sauvegarde));
    wifi::ajouterEntetesOrigine(requete, resultat.reponse);
    return std::move(resultat.reponse);
  } catch (const std::exception&) {
    return http::Reponse{500,
                         std::string(wifi::TYPE_JSON),
                         R"({"ok":false,"erreur":"Erreur interne du serveur Wi-Fi local."})",
                         {}};
  }
}

}  // namespace riviro
