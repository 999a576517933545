// The published texts of the snapshot route: derived change by change (and prepared outside the
// lock for the owner's snapshots), they must always read exactly as the whole state serialised.
#include "wifi/publication.hpp"
#include "wifi/routes_internes.hpp"
#include "wifi/snapshot.hpp"
#include "wifi_fixtures.hpp"

namespace riviro::wifi::essais {
namespace {

class Publication : public EtatEssai {
 public:
  /// The snapshot answer, which must be the state serialised member by member.
  std::string lire() {
    const ResultatRoute r = appeler("GET", "/api/wifi/snapshot", "", jeton);
    EXPECT_EQ(r.reponse.code, 200);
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
    Snapshot snapshot = std::get<Snapshot>(analyserSnapshot(texte));
    PublicationPreparee preparee = preparerSnapshot(snapshot, etat.mutations, etat.tirages);
    if (entreDeux)
      entreDeux();
    appliquerSnapshot(etat, std::move(snapshot), &preparee);
  }

  std::string jeton;
};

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
  publier(R"({"structure":{"nomOrganisme":"S"},"tables":{"module1":[{"id":"a","n":1},)"
          R"({"id":"b"},{"id":"a","double":true},5],"module2":[{"id":"c"}],"module9":3},)"
          R"("tombstones":[{"table":"module1","id":"z"},{"table":"module2","id":"y"}]})");
  lire();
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
  EXPECT_EQ(etat.tables.at("module2").as_array().size(), 1u);
  // a snapshot without tables keeps the published ones; one after the owner's pull
  publier(R"({"structure":{"nomOrganisme":"T"}})");
  lire();
  etat.mutations.clear();
  etat.tirages += 1;
  publier(R"({"tables":{"module1":[]},"tombstones":[{"table":"module1","id":"b"}]})");
  lire();
}

TEST_F(Publication, UnChangementNeReserialisePasLeReste) {
  jeton = connecter("lecteur", "l");
  const std::string gerant = connecter("gerant", "g");
  publier(R"({"tables":{"module1":[{"id":"a"},{"id":"b"}],"module2":[{"id":"c"}]},)"
          R"("tombstones":[{"table":"module2","id":"x"}]})");
  ASSERT_TRUE(etat.publication);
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
  EXPECT_EQ(apres->table("module2"), avant->table("module2"));
  EXPECT_EQ(apres->table("module2")->texte(), avant->table("module2")->texte());
  EXPECT_EQ(apres->table("module1")->elements()[0], avant->table("module1")->elements()[0]);
  EXPECT_NE(apres->table("module1")->elements()[1], avant->table("module1")->elements()[1]);
  EXPECT_EQ(apres->tombstones->elements()[0], avant->tombstones->elements()[0]);
  lire();
}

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

}  // namespace
}  // namespace riviro::wifi::essais
