// Snapshot application over a state with pending mutations and sessions, then the state file
// written and read back.
#include "wifi/etat_fichier.hpp"
#include "wifi/snapshot.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace riviro;
  namespace json = boost::json;
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  auto analyse = wifi::analyserSnapshot(texte);
  if (!std::holds_alternative<wifi::Snapshot>(analyse))
    return 0;
  WifiState etat;
  etat.mutations = json::parse(R"([
    {"op_uuid":"a","type":"upsert","table":"module1","record":{"id":"f1","v":2}},
    {"op_uuid":"b","type":"delete","table":"module1","id":"f2"},
    {"op_uuid":"c","type":"upsert","table":"module9","record":{"id":"z"}},
    {"op_uuid":"d","type":"upsert","table":"module1","record":{"sans":"id"}}])")
                       .as_array();
  etat.sessions.push_back(json::object{{"token", "t"},
                                       {"compte_id", "o"},
                                       {"expire_le_ms", 10},
                                       {"derniere_activite_ms", 1},
                                       {"revoquee", false}});
  wifi::appliquerSnapshot(etat, std::move(std::get<wifi::Snapshot>(analyse)));
  if (etat.revision != 2)
    __builtin_trap();
  const std::string fichier = wifi::serialiserEtatFichier(etat);
  if (!wifi::lireEtatFichier(fichier, 0))
    __builtin_trap();
  (void)wifi::lireEtatFichier(texte, 0);
  return 0;
}
