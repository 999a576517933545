// The published texts of the snapshot route: derived change by change (and prepared outside the
// lock for the owner's snapshots), they must always read exactly as the whole state serialised.
#include "wifi/publication.hpp"
#include "wifi/routes_internes.hpp"
#include "wifi/snapshot.hpp"
#include "wifi_fixtures.hpp"

#include <zlib.h>

#include <map>
#include <random>

namespace riviro::wifi::essais {
namespace {

// Checks that the snapshot route answers correctly as a whole, as a delta from an earlier
// revision, as a 304 and in gzip, while owner snapshots and device changes alternate. Publication
// supplies the two basic moves: publier prepares and applies a snapshot, lire compares the answer
// with a fresh serialisation of the state. Changements builds on it, recording a Copie per
// revision so that a delta applied to an old copy can be compared with the recorded newer one. The
// reader's token must be in jeton before lire, demander or noter is called, while changes are sent
// with the manager's token.
class Publication : public EtatEssai {
 public:
  /// The snapshot answer, which must be the state serialised member by member.
  std::string lire() {
    const ResultatRoute r = appeler("GET", "/api/wifi/snapshot", "", jeton);
    EXPECT_EQ(r.reponse.code, 200);
    // The comparison is on text, so the members must be listed in the order the route writes them.
    // The account is index 3 of the fixture's list, the reader, so jeton has to belong to that
    // account.
    const json::object attendu{{"ok", true},
                               {"revision", etat.revision},
                               {"structure", etat.structure},
                               {"compte", vuePublique(etat.comptes[3].as_object())},
                               {"tables", etat.tables},
                               {"tombstones", etat.tombstones}};
    EXPECT_EQ(r.reponse.corpsComplet(), json::serialize(attendu)) << "révision " << etat.revision;
    return r.reponse.corpsComplet();
  }

  /// An owner's snapshot applied the way the server does: prepared first, then (after
  /// `entreDeux`, standing for requests served meanwhile) applied.
  void publier(std::string_view texte, const std::function<void()>& entreDeux = {}) {
    // std::get throws if the text was refused, so a malformed snapshot ends the test here.
    Snapshot snapshot = std::get<Snapshot>(analyserSnapshot(texte));
    // The current publication serves as a base only if it matches the state's revision; otherwise
    // preparation starts with none.
    const PublicationPartagee base = etat.publication && etat.publication->revision == etat.revision
                                         ? etat.publication
                                         : nullptr;
    // Reads mutations and tirages as they stand before entreDeux, so whatever that callback
    // changes is unknown to the prepared result.
    PublicationPreparee preparee = preparerSnapshot(snapshot, etat.mutations, etat.tirages, base);
    // An empty std::function tests false, which makes the callback optional.
    if (entreDeux)
      entreDeux();
    appliquerSnapshot(etat, std::move(snapshot), &preparee);
  }

  std::string jeton;
};

// Calls lire after each step, so a divergence is reported at the change that caused it, with its
// revision. The op_uuid values differ from one change to the next.
TEST_F(Publication, ChaqueChangementSeLitCommeLEtatEntier) {
  jeton = connecter("lecteur", "l");
  const std::string gerant = connecter("gerant", "g");
  const auto upsert = [&](std::string op, std::string table, json::object record) {
    muter(gerant, {{"op_uuid", op}, {"type", "upsert"}, {"table", table}, {"record", record}});
  };
  const auto supprimer = [&](std::string op, std::string table, std::string id) {
    muter(gerant, {{"op_uuid", op}, {"type", "delete"}, {"table", table}, {"id", id}});
  };
  lire();
  // Deliberately irregular: module1 holds the id "a" twice and a bare number, and module9 is a
  // number instead of a list. The steps below act on each of these.
  publier(R"({"structure":{"nomOrganisme":"S"},"tables":{"module1":[{"id":"a","n":1},)"
          R"({"id":"b"},{"id":"a","double":true},5],"module2":[{"id":"c"}],"module9":3},)"
          R"("tombstones":[{"table":"module1","id":"z"},{"table":"module2","id":"y"}]})");
  lire();
  // The accent, quote and line break check that text spliced in for one record is escaped as a
  // full serialisation would escape it.
  upsert("1", "module1", {{"id", "b"}, {"n", "é\"\n"}});  // in place
  lire();
  upsert("2", "module1", {{"id", "a"}});  // the first of two with this id
  lire();
  upsert("3", "module1", {{"id", "z"}});  // appended, its tombstone cleared
  lire();
  upsert("4", "nouvelle", {{"id", "n"}});  // a table the owner does not publish
  lire();
  upsert("5", "module9", {{"id", "m"}});  // not an array: becomes one
  lire();
  supprimer("6", "module1", "a");  // both elements
  lire();
  supprimer("7", "module2", "absent");
  lire();
  // a snapshot while changes are pending: replayed on it
  publier(R"({"tables":{"module1":[{"id":"b","n":0}],"module2":[]},"tombstones":[]})");
  lire();
  // a change arriving between preparing a snapshot and applying it
  publier(R"({"tables":{"module1":[{"id":"b","n":2}],"module2":[]},"tombstones":[]})", [&] {
    upsert("8", "module2", {{"id", "c2"}});
    upsert("9", "autre", {{"id", "o"}});
  });
  lire();
  // The snapshot carried an empty module2, so the single element left is "c2": the change made
  // between the two phases survived.
  EXPECT_EQ(etat.tables.at("module2").as_array().size(), 1u);
  // a snapshot without tables keeps the published ones; one after the owner's pull
  publier(R"({"structure":{"nomOrganisme":"T"}})");
  lire();
  // Imitates the owner's pull by hand: no change is left pending and the pull counter moves on, so
  // this snapshot is prepared from different values of both.
  etat.mutations.clear();
  etat.tirages += 1;
  publier(R"({"tables":{"module1":[]},"tombstones":[{"table":"module1","id":"b"}]})");
  lire();
}

// Looks at what is shared between two publications rather than at the text alone: pieces a change
// does not touch must be carried over, not built again.
TEST_F(Publication, UnChangementNeReserialisePasLeReste) {
  jeton = connecter("lecteur", "l");
  const std::string gerant = connecter("gerant", "g");
  publier(R"({"tables":{"module1":[{"id":"a"},{"id":"b"}],"module2":[{"id":"c"}]},)"
          R"("tombstones":[{"table":"module2","id":"x"}]})");
  ASSERT_TRUE(etat.publication);
  // Holding the old publication keeps its pieces alive, so they can still be compared after the
  // state has moved to a new one.
  const PublicationPartagee avant = etat.publication;
  EXPECT_EQ(avant->revision, etat.revision) << "prête dès la publication";
  muter(gerant, {{"op_uuid", "u"},
                 {"type", "upsert"},
                 {"table", "module1"},
                 {"record", {{"id", "b"}, {"n", 1}}}});
  const PublicationPartagee apres = etat.publication;
  ASSERT_TRUE(apres);
  EXPECT_EQ(apres->revision, etat.revision);
  EXPECT_EQ(apres->structure, avant->structure);
  // Tables and their texts are compared as pointers, so equality means the very same object; an
  // equal but rebuilt text would fail.
  EXPECT_EQ(apres->table("module2"), avant->table("module2"));
  EXPECT_EQ(apres->table("module2")->texte(), avant->table("module2")->texte());
  // Element 0 is "a", left alone; element 1 is "b", the record just written.
  EXPECT_EQ(apres->table("module1")->elements()[0], avant->table("module1")->elements()[0]);
  EXPECT_NE(apres->table("module1")->elements()[1], avant->table("module1")->elements()[1]);
  // This tombstone is for "x" in module2, which writing "b" in module1 does not concern.
  EXPECT_EQ(apres->tombstones->elements()[0], avant->tombstones->elements()[0]);
  lire();
}

// Announces a change to "z", an id found in neither list, while the new value differs in some
// other way: swapped, shortened, lengthened, not a list, empty. Nothing can be derived from the
// old list then, so the text must equal a full serialisation of the new value.
TEST(ListePubliee, ApresChangementRetombeSurTouteLaListeQuandLAncienneNeCorrespondPas) {
  const json::value ancienne = json::parse(R"([{"id":"a"},{"id":"b"}])");
  const auto liste = std::make_shared<const ListePubliee>(ancienne, &cleEnregistrement);
  for (const char* apres : {R"([{"id":"b"},{"id":"a"}])", R"([{"id":"a"}])",
                            R"([{"id":"a"},{"id":"b"},{"id":"c"}])", R"({"x":1})", "[]"}) {
    const json::value valeur = json::parse(apres);
    EXPECT_EQ(*apresChangement(liste, valeur, "z", &cleEnregistrement)->texte(),
              json::serialize(valeur))
        << apres;
  }
}

// ---------------------------------------------------------------------------------------------
// Answers proportional to what changed

/// A device's copy of the data, by table and record id, as it would hold it.
struct Copie {
  // Keyed by id, so comparing two copies ignores the order of records, and a repeated id keeps its
  // last record. A table that is present but empty still has an entry and differs from a missing
  // one.
  std::map<std::string, std::map<std::string, json::value>> tables;
  json::value structure;
  json::value tombstones;
  json::value compte;
  std::uint64_t revision = 0;

  // Every record must be an object with a string id; anything else throws, so the irregular data
  // of the first test cannot be loaded here.
  static Copie depuisEntier(const json::object& reponse) {
    Copie copie;
    for (const auto& table : reponse.at("tables").as_object()) {
      auto& enregistrements = copie.tables[std::string(table.key())];
      for (const json::value& r : table.value().as_array())
        enregistrements[std::string(r.at("id").as_string())] = r;
    }
    copie.structure = reponse.at("structure");
    copie.tombstones = reponse.at("tombstones");
    copie.compte = reponse.at("compte");
    copie.revision = reponse.at("revision").to_number<std::uint64_t>();
    return copie;
  }

  // Returns void because the ASSERT macros leave the function on failure; the copy is then
  // untouched.
  void appliquer(const json::object& delta) {
    ASSERT_EQ(delta.at("complet"), false);
    // A delta is only meaningful on the exact revision it starts from.
    ASSERT_EQ(delta.at("depuis").to_number<std::uint64_t>(), revision);
    for (const auto& table : delta.at("tables").as_object()) {
      auto& enregistrements = tables[std::string(table.key())];
      // Removals come before updates, so an id present in both lists would end up with the updated
      // record.
      for (const json::value& id : table.value().at("supprimes").as_array())
        enregistrements.erase(std::string(id.as_string()));
      for (const json::value& r : table.value().at("maj").as_array())
        enregistrements[std::string(r.at("id").as_string())] = r;
    }
    // Absent means unchanged and the old value stays; when present, it replaces the whole value
    // and is not merged. The account and revision are required in each delta.
    if (const json::value* s = delta.if_contains("structure"))
      structure = *s;
    if (const json::value* t = delta.if_contains("tombstones"))
      tombstones = *t;
    compte = delta.at("compte");
    revision = delta.at("revision").to_number<std::uint64_t>();
  }

  bool operator==(const Copie&) const = default;
};

class Changements : public Publication {
 public:
  // Without a query it asks for the whole answer. The body is always parsed, so a 304 cannot be
  // read through it.
  json::object demander(std::string query = {}, int attendu = 200) {
    const ResultatRoute r = appeler("GET", "/api/wifi/snapshot", "", jeton, std::move(query));
    EXPECT_EQ(r.reponse.code, attendu);
    return json::parse(r.reponse.corpsComplet()).as_object();
  }

  /// The whole answer of every revision reached, to check deltas against.
  std::map<std::uint64_t, Copie> copies;
  // The right side is evaluated first, so the key is the revision after the request. A step that
  // leaves the revision as it was simply overwrites the same entry.
  void noter() { copies[etat.revision] = Copie::depuisEntier(demander()); }
};

// Uses few distinct values on purpose, so that successive publications share some records: a
// version from 0 to 2 and one of four names. The rest follows numero: 5 gives structure "S1",
// reader "Lecteur 2" and tombstone "x1". The generator is passed by reference, so each call
// continues the same sequence.
std::string snapshotAleatoire(std::mt19937& alea, int enregistrements, int numero) {
  json::object tables;
  for (int t = 1; t <= 3; ++t) {
    json::array liste;
    for (int i = 0; i < enregistrements; ++i) {
      if (alea() % 10 == 0)
        continue;  // absent from this publication: removed
      // The id depends only on table and position ("m2-7" for t = 2, i = 7), so the same record
      // can be followed from one publication to the next.
      liste.push_back(json::object{{"id", "m" + std::to_string(t) + "-" + std::to_string(i)},
                                   {"version_enregistrement", alea() % 3},
                                   {"nom", "valeur " + std::to_string(alea() % 4)}});
    }
    tables["module" + std::to_string(t)] = std::move(liste);
  }
  json::array comptes = {compte("g", "gerant", "gestionnaire"), compte("o", "agent", "operateur"),
                         compte("l", "lecteur", "lecteur")};
  comptes[2].as_object()["nom_complet"] = "Lecteur " + std::to_string(numero % 3);
  return json::serialize(json::object{
      {"structure", {{"nomOrganisme", "S" + std::to_string(numero % 4)}}},
      {"comptes", comptes},
      {"tables", tables},
      {"tombstones",
       json::array{{{"table", "module1"}, {"id", "x" + std::to_string(numero % 2)}}}}});
}

// The fixed seed makes the run repeatable. Each step is recorded by noter, and the copies recorded
// along the way then serve as both starting points and expected results.
TEST_F(Changements, DepuisUneDeuxEtCinquanteRevisions) {
  std::mt19937 alea(7);
  publier(snapshotAleatoire(alea, 20, 0));
  jeton = connecter("lecteur", "l");
  const std::string gerant = connecter("gerant", "g");
  noter();
  for (int pas = 1; pas <= 60; ++pas) {
    // One step in four is a device's change, one in four an identical republication, and the
    // remaining half new data.
    switch (alea() % 4) {
    case 0: {  // a device's change
      // Snapshots only use positions 0 to 19, so 20 to 24 (say "m2-22") are records the owner
      // never publishes, or deletions that may find nothing.
      const std::string id = "m2-" + std::to_string(alea() % 25);
      const bool suppression = alea() % 3 == 0;
      json::object corps{{"op_uuid", "op" + std::to_string(pas)},
                         {"type", suppression ? "delete" : "upsert"},
                         {"table", "module2"}};
      if (suppression)
        corps["id"] = id;
      else
        corps["record"] = {{"id", id}, {"nom", "du téléphone " + std::to_string(pas)}};
      muter(gerant, corps);
      break;
    }
    case 1:  // the owner republishes the same data
      publier(json::serialize(json::object{{"tables", etat.tables},
                                           {"tombstones", etat.tombstones},
                                           {"structure", etat.structure}}));
      break;
    default:  // the owner publishes changed data (records, accounts, structure, tombstones)
      publier(snapshotAleatoire(alea, 20, pas));
    }
    noter();
  }
  const std::uint64_t courante = etat.revision;
  for (const std::uint64_t recul : {0, 1, 2, 50}) {
    // at() throws if that revision was never recorded, so each step back must land on one the loop
    // reached. With 0 the delta has nothing to bring and must leave the copy equal.
    Copie copie = copies.at(courante - recul);
    copie.appliquer(demander("depuis=" + std::to_string(courante - recul)));
    EXPECT_EQ(copie, copies.at(courante)) << "depuis " << recul << " révisions";
  }
  // one record changed: only that record travels
  muter(gerant, {{"op_uuid", "seul"},
                 {"type", "upsert"},
                 {"table", "module3"},
                 {"record", {{"id", "m3-1"}, {"nom", "seul"}}}});
  // courante was read before this last change, so the delta spans just that one.
  const json::object un = demander("depuis=" + std::to_string(courante));
  const json::array& module3 = etat.tables.at("module3").as_array();
  const auto seul = std::find_if(module3.begin(), module3.end(),
                                 [](const json::value& r) { return r.at("id") == "m3-1"; });
  ASSERT_NE(seul, module3.end());
  // The expected record is taken from the state, as stored, not from the request. Comparing text
  // also proves that no other table is mentioned.
  EXPECT_EQ(json::serialize(un.at("tables")),
            R"({"module3":{"maj":[)" + json::serialize(*seul) + R"(],"supprimes":[]}})");
  EXPECT_FALSE(un.contains("structure"));
  EXPECT_FALSE(un.contains("tombstones"));
}

// A revision the server cannot start from must give the complete data with "complet" true, never
// an error or a partial answer.
TEST_F(Changements, RevisionInconnueDonneLeSnapshotEntierMarque) {
  publier(R"({"structure":{},"tables":{"module1":[{"id":"a"}]},"tombstones":[]})");
  jeton = connecter("lecteur", "l");
  const std::string gerant = connecter("gerant", "g");
  const std::uint64_t premiere = etat.revision;
  // The bound is inclusive, which makes one change more than the history holds: a maximum of 3
  // would give 4. The value of n differs each time, so every upsert really alters the record.
  for (std::size_t i = 0; i <= HISTORIQUE_REVISIONS_MAX; ++i)
    muter(gerant, {{"op_uuid", "op" + std::to_string(i)},
                   {"type", "upsert"},
                   {"table", "module1"},
                   {"record", {{"id", "a"}, {"n", i}}}});
  const auto entier = [&](const std::string& query) {
    const json::object reponse = demander(query);
    EXPECT_EQ(reponse.at("complet"), true) << query;
    EXPECT_EQ(reponse.at("tables"), json::value(etat.tables)) << query;
    EXPECT_EQ(reponse.at("revision"), etat.revision) << query;
  };
  entier("depuis=" + std::to_string(premiere));           // older than the history
  entier("depuis=" + std::to_string(etat.revision + 1));  // ahead: from another run
  // Unreadable or empty values are handled like an unknown revision: demander still expects a 200.
  entier("depuis=abc");
  entier("depuis=");
  // The counterpart: one revision back is still in the history, so the answer is a delta.
  EXPECT_EQ(demander("depuis=" + std::to_string(etat.revision - 1)).at("complet"), false);

  // a new run of the program: nothing is known of earlier revisions, not even the current one
  const std::uint64_t avant = etat.revision;
  reinitialiser();
  // Puts the new run's revision above the old one, so the old number looks plausible but was never
  // reached in this run. A simple "lower than current" test would wrongly accept it.
  etat.revision = avant + 100;
  publier(R"({"structure":{},"tables":{"module1":[{"id":"a"}]},"tombstones":[]})");
  jeton = connecter("lecteur", "l");
  entier("depuis=" + std::to_string(avant));
  EXPECT_EQ(demander("depuis=" + std::to_string(etat.revision)).at("complet"), false);
}

TEST_F(Changements, NonModifieSurLaRevisionCourante) {
  publier(R"({"structure":{},"tables":{"module1":[{"id":"a"}]},"tombstones":[]})");
  jeton = connecter("lecteur", "l");
  const std::uint64_t r = etat.revision;
  const auto code = [&](std::string siAucun) {
    enTetes = "If-None-Match: " + siAucun + "\r\n";
    const ResultatRoute reponse = appeler("GET", "/api/wifi/snapshot", "", jeton);
    enTetes.clear();
    if (reponse.reponse.code == 304 && siAucun.find(',') == std::string::npos) {
      EXPECT_TRUE(reponse.reponse.corpsComplet().empty());
      EXPECT_EQ(reponse.reponse.enTetes.at(0).second,
                siAucun.starts_with("W/") ? siAucun.substr(2) : siAucun);
    }
    return reponse.reponse.code;
  };
  const std::string courante = "\"" + std::to_string(r) + "\"";
  EXPECT_EQ(code(courante), 304);
  EXPECT_EQ(code("W/" + courante), 304);
  EXPECT_EQ(code("\"1\""), 200);
  // only the first entries of a list count: the current tag after seven others still does,
  // after 21,000 others (65 KB) it is ignored
  std::string liste;
  for (std::size_t i = 1; i < ETIQUETTES_CONDITIONNELLES_MAX; ++i)
    liste += "\"" + std::to_string(900'000 + i) + "\", ";
  EXPECT_EQ(code(liste + courante), 304);
  for (int i = 0; i < 21'000; ++i)
    liste += "\"" + std::to_string(i) + "\",";
  EXPECT_EQ(code(liste + courante), 200);
  // the owner republishing the same data: the copy is still current
  publier(R"({"structure":{},"tables":{"module1":[{"id":"a"}]},"tombstones":[]})");
  EXPECT_EQ(code(courante), 304);
  publier(R"({"structure":{},"tables":{"module1":[{"id":"a","n":1}]},"tombstones":[]})");
  EXPECT_EQ(code(courante), 200);
  // the answer tags itself with its revision; a session is still required
  const ResultatRoute entier = appeler("GET", "/api/wifi/snapshot", "", jeton);
  EXPECT_EQ(entier.reponse.enTetes.at(0),
            std::make_pair(std::string("ETag"), "\"" + std::to_string(etat.revision) + "\""));
  enTetes = "If-None-Match: *\r\n";
  EXPECT_EQ(appeler("GET", "/api/wifi/snapshot").reponse.code, 401);
}

TEST_F(Changements, GzipSeDecompresseEnLaMemeReponse) {
  std::mt19937 alea(3);
  publier(snapshotAleatoire(alea, 300, 1));
  jeton = connecter("lecteur", "l");
  const std::string gerant = connecter("gerant", "g");
  for (int tour = 0; tour < 2; ++tour) {
    const std::string plat = appeler("GET", "/api/wifi/snapshot", "", jeton).reponse.corpsComplet();
    enTetes = "Accept-Encoding: gzip, deflate, br\r\n";
    const ResultatRoute gz = appeler("GET", "/api/wifi/snapshot", "", jeton);
    enTetes.clear();
    ASSERT_EQ(gz.reponse.enTetes.back(),
              std::make_pair(std::string("Content-Encoding"), std::string("gzip")));
    const std::string compresse = gz.reponse.corpsComplet();
    EXPECT_EQ(inflerGzip(compresse), plat);
    EXPECT_LT(compresse.size() * 4, plat.size());
    // a change reuses the compressed pieces of the other tables
    muter(gerant, {{"op_uuid", "g" + std::to_string(tour)},
                   {"type", "upsert"},
                   {"table", "module2"},
                   {"record", {{"id", "nouveau"}}}});
  }
}

// Covers how the header is read: case is ignored, a star counts as gzip, a zero quality in any
// spelling refuses it, and the name must match whole, so "xgzip" does not count.
TEST(Gzip, AccepteGzip) {
  for (const auto& [valeur, attendu] :
       std::vector<std::pair<std::string, bool>>{{"gzip, deflate, br", true},
                                                 {"GZIP", true},
                                                 {"br;q=1.0, gzip;q=0.8", true},
                                                 {"*", true},
                                                 {"gzip;q=0", false},
                                                 {"gzip; q=0.000", false},
                                                 {"deflate, br", false},
                                                 {"", false},
                                                 {"xgzip", false}})
    EXPECT_EQ(accepteGzip(valeur), attendu) << valeur;
}

}  // namespace
}  // namespace riviro::wifi::essais
