// The native commands of the application, registered on a command table. The window's bridge
// and the test host dispatch to a table filled by this one function.
#pragma once

#include "main/commandes.hpp"
#include "plateforme/horloge.hpp"
#include "wifi/wifi_runtime.hpp"

#include <memory>

namespace riviro {

void enregistrerCommandesApplication(TableCommandes& table, std::shared_ptr<WifiRuntime> wifi);

/// The same, with the time taken from `horloge` instead of the system clock.
void enregistrerCommandesApplication(TableCommandes& table, std::shared_ptr<WifiRuntime> wifi,
                                     Horloge horloge);

}  // namespace riviro
