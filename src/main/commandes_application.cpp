#include "main/commandes_application.hpp"

#include "fichiers/commandes_fichiers.hpp"

#include <utility>

namespace riviro {

namespace {

namespace json = boost::json;

/// A structured result as the bridge returns it: JSON text.
ResultatCommande texteJson(const json::object& objet) {
  return ResultatCommande::succes(json::string(json::serialize(objet)));
}

// The string alternative is the error and is tested first, so the object alternative is the one
// left when `std::get` runs.
ResultatCommande texteJsonOuErreur(std::variant<json::object, std::string> resultat) {
  if (auto* erreur = std::get_if<std::string>(&resultat)) {
    return ResultatCommande::echec(std::move(*erreur));
  }
  return texteJson(std::get<json::object>(resultat));
}

/// The `port` argument, already checked as an integer: 0 to 65535, else empty.
std::optional<std::uint16_t> lirePort(const json::value& valeur) {
  // The range is tested before the cast, which would otherwise wrap: 65536 would become port 0.
  // Thus 8080 passes, while -1 and 65536 give empty.
  if (valeur.is_int64() && valeur.get_int64() >= 0 && valeur.get_int64() <= 65535) {
    return static_cast<std::uint16_t>(valeur.get_int64());
  }
  // Boost.JSON keeps signed and unsigned integers as distinct kinds, so an unsigned value needs
  // its own test; it has no lower bound to check.
  if (valeur.is_uint64() && valeur.get_uint64() <= 65535) {
    return static_cast<std::uint16_t>(valeur.get_uint64());
  }
  return std::nullopt;
}

void enregistrerServeurWifi(TableCommandes& table, const std::shared_ptr<WifiRuntime>& wifi,
                            const Horloge& horloge) {
  table.enregistrer("etat_serveur_wifi", {},
                    [wifi, horloge](const auto&) { return texteJson(wifi->statut(horloge())); });
  table.enregistrer("demarrer_serveur_wifi",
                    {{"port", TypeArgument::Entier}, {"snapshotJson", TypeArgument::Texte}},
                    [wifi](const json::object& arguments) {
                      const auto port = lirePort(arguments.at("port"));
                      if (!port) {
                        return ResultatCommande::echec(
                            "Port Wi-Fi invalide : un entier de 0 à 65535 est attendu.");
                      }
                      return texteJsonOuErreur(
                          wifi->demarrer(*port, arguments.at("snapshotJson").as_string()));
                    });
  table.enregistrer("arreter_serveur_wifi", {}, [wifi](const auto&) {
    wifi->arreter();
    return ResultatCommande::succes();
  });
  table.enregistrer("maj_snapshot_wifi", {{"snapshotJson", TypeArgument::Texte}},
                    [wifi](const json::object& arguments) {
                      return texteJsonOuErreur(
                          wifi->majSnapshot(arguments.at("snapshotJson").as_string()));
                    });
  table.enregistrer("maj_partielle_snapshot_wifi",
                    {{"base", TypeArgument::Texte}, {"changementsJson", TypeArgument::Texte}},
                    [wifi](const json::object& arguments) {
                      return texteJsonOuErreur(
                          wifi->majSnapshotPartiel(arguments.at("base").as_string(),
                                                   arguments.at("changementsJson").as_string()));
                    });
  table.enregistrer("tirer_mutations_wifi", {},
                    [wifi](const auto&) { return texteJson(wifi->tirerMutations()); });
  table.enregistrer("revoquer_session_wifi", {{"token", TypeArgument::Texte}},
                    [wifi](const json::object& arguments) {
                      wifi->revoquerSession(arguments.at("token").as_string());
                      return ResultatCommande::succes();
                    });
}

}  // namespace

void enregistrerCommandesApplication(TableCommandes& table, std::shared_ptr<WifiRuntime> wifi) {
  enregistrerCommandesApplication(table, std::move(wifi), &maintenantMs);
}

void enregistrerCommandesApplication(TableCommandes& table, std::shared_ptr<WifiRuntime> wifi,
                                     Horloge horloge) {
  // Both calls write to one table, where a repeated name aborts; run this once per table.
  enregistrerServeurWifi(table, wifi, horloge);
  enregistrerCommandesFichiers(table);
}

}  // namespace riviro
