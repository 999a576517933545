#include "main/commandes_application.hpp"

#include "fichiers/commandes_fichiers.hpp"

#include <utility>

namespace riviro {

namespace {

void enregistrerEtatServeur(TableCommandes& table, std::shared_ptr<WifiRuntime> wifi,
                            Horloge horloge) {
  table.enregistrer("etat_serveur_wifi", {},
                    [wifi = std::move(wifi), horloge = std::move(horloge)](const auto&) {
                      return ResultatCommande::succes(
                          boost::json::string(boost::json::serialize(wifi->statut(horloge()))));
                    });
}

}  // namespace

void enregistrerCommandesApplication(TableCommandes& table, std::shared_ptr<WifiRuntime> wifi) {
  enregistrerCommandesApplication(table, std::move(wifi), &maintenantMs);
}

void enregistrerCommandesApplication(TableCommandes& table, std::shared_ptr<WifiRuntime> wifi,
                                     Horloge horloge) {
  enregistrerEtatServeur(table, std::move(wifi), std::move(horloge));
  enregistrerCommandesFichiers(table);
}

}  // namespace riviro
