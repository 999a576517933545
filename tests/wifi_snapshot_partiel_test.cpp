// The owner's snapshot sent as its changes must leave the state exactly as the whole snapshot
// would: the same tables, texts, revision, accounts, sessions and answers to the phones.
#include "wifi/publication.hpp"
#include "wifi/snapshot_partiel.hpp"
#include "wifi_fixtures.hpp"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace riviro::wifi::essais {
namespace {

// One of the two states being compared. The empty TestBody makes the fixture a concrete type, so a
// single test can hold several independent instances of it.
struct Cote : EtatEssai {
  void TestBody() override {}

  /// A whole snapshot, prepared then applied as the server does.
  void publierEntier(const json::object& snapshot) {
    Snapshot s = std::get<Snapshot>(analyserSnapshot(json::serialize(snapshot)));
    // Earlier published texts may serve as a base only if they belong to the current revision;
    // otherwise the preparation gets null.
    const PublicationPartagee base = etat.publication && etat.publication->revision == etat.revision
                                         ? etat.publication
                                         : nullptr;
    // Preparation has to come first: it reads s, which the next line moves into the state.
    PublicationPreparee preparee = preparerSnapshot(s, etat.mutations, etat.tirages, base);
    appliquerSnapshot(etat, std::move(s), &preparee);
  }

  // False means the state refused the changes. A text that cannot be analysed is a test failure
  // instead, and std::get then throws because EXPECT_TRUE does not stop the function.
  bool publierPartiel(const std::string& base, const std::string& texte) {
    auto partiel = analyserSnapshotPartiel(base, texte);
    EXPECT_TRUE(std::holds_alternative<SnapshotPartiel>(partiel)) << texte;
    return appliquerSnapshotPartiel(etat, std::move(std::get<SnapshotPartiel>(partiel)));
  }

  // An empty text means that there is no base to send changes against; the random test then
  // publishes a whole snapshot.
  std::string jeton() const { return etat.base_proprietaire ? etat.base_proprietaire->jeton : ""; }

  /// Everything a phone or the owner can see of the state.
  std::string vue(const std::string& lecteur, std::uint64_t plusAncienne) {
    // The raw members are included beside the phone's answers, so a difference is seen even when
    // no answer shows it yet. As text, the order of tables and records counts too.
    json::object vue{{"revision", etat.revision},
                     {"tables", etat.tables},
                     {"tombstones", etat.tombstones},
                     {"comptes", etat.comptes},
                     {"invitations", etat.invitations},
                     {"structure", etat.structure},
                     {"sessions", etat.sessions},
                     {"mutations", etat.mutations},
                     {"app", etat.app_nom + etat.app_version + etat.identifiant_paquet}};
    std::string texte = json::serialize(vue);
    texte += appeler("GET", "/api/wifi/snapshot", "", lecteur).reponse.corpsComplet();
    // Asks for the changes since each revision up to the current one: from 8 with the state at 12,
    // that is five requests, 8 to 12. The last one covers a phone that is already up to date.
    for (std::uint64_t r = plusAncienne; r <= etat.revision; ++r)
      texte += appeler("GET", "/api/wifi/snapshot", "", lecteur, "depuis=" + std::to_string(r))
                   .reponse.corpsComplet();
    return texte;
  }
};

std::string idDeFiche(const json::value& r) { return std::string(r.at("id").as_string()); }

/// The changes from one owner's snapshot to the next, as the owner's page computes them.
std::string changements(const json::object& avant, const json::object& apres) {
  json::object texte;
  // A member is sent only when its text changed, so absence means "as before". Both snapshots must
  // have all four, since at() throws otherwise. The application's name, version and package are
  // not compared because the test never alters them.
  for (const char* membre : {"structure", "comptes", "invitations", "tombstones"}) {
    if (json::serialize(avant.at(membre)) != json::serialize(apres.at(membre)))
      texte[membre] = apres.at(membre);
  }
  json::object tables;
  // Only the tables of the new snapshot are visited, so a table that disappeared would go
  // unreported. The random test empties tables but never removes one.
  for (const auto& table : apres.at("tables").as_object()) {
    const json::value* ancienne = avant.at("tables").as_object().if_contains(table.key());
    // The map finds a record's old text by id but sorts its keys, so the old order is kept
    // separately.
    std::map<std::string, std::string> anciens;
    std::vector<std::string> ordreAncien;
    if (ancienne != nullptr) {
      for (const json::value& r : ancienne->as_array()) {
        anciens[idDeFiche(r)] = json::serialize(r);
        ordreAncien.push_back(idDeFiche(r));
      }
    }
    json::array maj;
    json::array ordre;
    std::set<std::string> presents;
    std::vector<std::string> nouveaux;
    for (const json::value& r : table.value().as_array()) {
      const std::string id = idDeFiche(r);
      presents.insert(id);
      ordre.emplace_back(id);
      const auto a = anciens.find(id);
      if (a == anciens.end())
        nouveaux.push_back(id);
      // New and modified records travel the same way, as whole records; only new ones are also
      // noted in nouveaux, for the order.
      if (a == anciens.end() || a->second != json::serialize(r))
        maj.push_back(r);
    }
    json::array supprimes;
    std::vector<std::string> attendu;
    for (const std::string& id : ordreAncien) {
      if (!presents.contains(id))
        supprimes.emplace_back(id);
      else
        attendu.push_back(id);
    }
    // The order reached without further instruction is the surviving records in their old order,
    // then the new ones. From a, b, c to c, a, d this gives a, c, d, which differs from the real
    // order, so "ordre" must be sent; b goes into "supprimes".
    attendu.insert(attendu.end(), nouveaux.begin(), nouveaux.end());
    const bool memeOrdre = json::value_from(attendu) == json::value(ordre);
    // An unchanged table is left out, but one that did not exist before is sent even when empty,
    // otherwise it would never be created on the other side.
    if (maj.empty() && supprimes.empty() && memeOrdre && ancienne != nullptr)
      continue;
    json::object t{{"maj", maj}, {"supprimes", supprimes}};
    if (!memeOrdre)
      t["ordre"] = ordre;
    tables[table.key()] = std::move(t);
  }
  texte["tables"] = std::move(tables);
  return json::serialize(texte);
}

TEST(SnapshotPartiel, SuiteAleatoireIdentiqueAuSnapshotEntier) {
  // Fixed seeds make every run draw the same sequence, so the seed and step printed on failure are
  // enough to replay it.
  for (const unsigned graine : {1u, 2u, 3u, 4u}) {
    std::mt19937 alea(graine);
    Cote entier;
    Cote partiel;
    // Gives 0 to n - 1. n must not be zero, which is why the callers test for an empty table
    // before drawing an index.
    const auto tirer = [&](int n) { return static_cast<int>(alea() % static_cast<unsigned>(n)); };

    // The owner's data: three tables, records with a version and a name.
    json::object proprietaire{{"app_nom", "RIVIRO"},
                              {"app_version", "1.0.1"},
                              {"identifiant_paquet", "com.riviro.essai"},
                              {"structure", {{"nomOrganisme", "S"}}},
                              {"comptes", entier.etat.comptes},
                              {"invitations", entier.etat.invitations},
                              {"tombstones", json::array{}},
                              {"tables", json::object{}}};
    // Shared by the three tables, so no id is used twice: they start with f0 to f35 and the next
    // record created is f36.
    int suivant = 0;
    for (const char* t : {"module1", "module2", "module3"}) {
      json::array fiches;
      for (int i = 0; i < 12; ++i)
        fiches.push_back({{"id", "f" + std::to_string(suivant++)}, {"version", 1}, {"nom", "n"}});
      proprietaire["tables"].as_object()[t] = std::move(fiches);
    }
    entier.publierEntier(proprietaire);
    partiel.publierEntier(proprietaire);
    // The last snapshot published, against which the next changes are computed. Phone changes are
    // never copied into the owner's data, so the sides may hold records that this copy lacks.
    json::object publie = proprietaire;
    const std::uint64_t premiere = entier.etat.revision;
    const std::string lecteur = entier.connecter("lecteur", "l");
    const std::string gerant = entier.connecter("gerant", "g");
    // Both sides must give the same session tokens, because one token is used below to query and
    // modify both.
    ASSERT_EQ(partiel.connecter("lecteur", "l"), lecteur);
    ASSERT_EQ(partiel.connecter("gerant", "g"), gerant);
    int partiels = 0;

    for (int pas = 0; pas < 150; ++pas) {
      // Out of ten draws, 0 to 2 are a phone's change, 3 and 4 a pull, 5 to 9 a publication: about
      // 75 publications in 150 steps.
      const int choix = tirer(10);
      if (choix < 3) {  // a phone's change, on both
        // One time in eight the phone writes to a table that the owner's snapshot never contains.
        const std::string table = tirer(8) == 0 ? "autre" : "module" + std::to_string(1 + tirer(3));
        // The range goes three past the last id given. At the start f36 to f38 belong to no
        // record, and the owner may later create a record under an id that a phone already used.
        const std::string id = "f" + std::to_string(tirer(suivant + 3));
        const bool suppression = tirer(3) == 0;
        json::object corps{{"op_uuid", "op" + std::to_string(graine) + "-" + std::to_string(pas)},
                           {"type", suppression ? "delete" : "upsert"},
                           {"table", table}};
        if (suppression)
          corps["id"] = id;
        else
          corps["record"] = {{"id", id}, {"nom", "tel " + std::to_string(pas)}};
        // The answers must match as well as the states, so a divergence shows at the change that
        // reveals it.
        ASSERT_EQ(entier.muter(gerant, corps), partiel.muter(gerant, corps));
      } else if (choix < 5) {  // the owner's pull
        for (Cote* c : {&entier, &partiel}) {
          // These two fields are inputs of preparerSnapshot, so they have to change identically on
          // both sides.
          c->etat.mutations.clear();
          c->etat.tirages += 1;
        }
      } else {  // the owner publishes what changed in its store
        json::object& tables = proprietaire.at("tables").as_object();
        // Zero is possible, so a publication with no record changed is covered too.
        const int modifications = tirer(4);
        for (int m = 0; m < modifications; ++m) {
          // module4 comes up about once in 24 draws. It is missing from the first snapshot, so the
          // lines below create it as an empty array. The reference to the array is taken anew each
          // time, since adding a table can move the others.
          const std::string nom = "module" + std::to_string(1 + tirer(tirer(6) == 0 ? 4 : 3));
          json::array& fiches =
              tables[nom].is_array() ? tables[nom].as_array() : tables[nom].emplace_array();
          // Values 0 to 2 edit, 3 creates, 4 deletes and 5 swaps. The last branch takes 6 and the
          // draws whose size condition fails, and empties the table one time in five.
          const int genre = tirer(7);
          if (genre <= 2 && !fiches.empty()) {  // an edit
            json::object& f =
                fiches[static_cast<std::size_t>(tirer(static_cast<int>(fiches.size())))]
                    .as_object();
            f["version"] = f["version"].to_number<int>() + 1;
            // The quotes and the line break force escapes into the published JSON text.
            f["nom"] = "modifié \"" + std::to_string(pas) + "\"\n";
          } else if (genre == 3) {  // a creation
            fiches.push_back(
                {{"id", "f" + std::to_string(suivant++)}, {"version", 1}, {"nom", "x"}});
          } else if (genre == 4 && !fiches.empty()) {  // a deletion, with its tombstone
            const std::size_t i = static_cast<std::size_t>(tirer(static_cast<int>(fiches.size())));
            // The tombstone is written before the erase because it reads the id from the record
            // about to go.
            proprietaire.at("tombstones")
                .as_array()
                .push_back({{"table", nom},
                            {"id", fiches[i].at("id")},
                            {"deleted_at", std::to_string(pas)}});
            fiches.erase(fiches.begin() + static_cast<std::ptrdiff_t>(i));
          } else if (genre == 5 && fiches.size() > 1) {  // the store's order changed
            // No record changes here, so "ordre" alone has to carry the difference.
            std::swap(fiches[0], fiches[fiches.size() - 1]);
          } else if (tirer(5) == 0) {  // emptied
            // Unlike a single deletion, this leaves no tombstones: the records only stop being in
            // the table.
            fiches.clear();
          }
        }
        if (tirer(8) == 0)
          proprietaire.at("structure") = {{"nomOrganisme", "S" + std::to_string(pas)}};
        if (tirer(8) == 0) {  // an account switched off or on
          // Relies on the fixture supplying at least three accounts, with a boolean "actif" on the
          // third.
          json::object& agent = proprietaire.at("comptes").as_array()[2].as_object();
          agent["actif"] = !agent["actif"].as_bool();
        }
        if (json::array& invitations = proprietaire.at("invitations").as_array();
            tirer(10) == 0 && !invitations.empty())
          invitations.pop_back();
        entier.publierEntier(proprietaire);
        if (partiel.jeton().empty()) {
          partiel.publierEntier(proprietaire);
        } else if (partiel.publierPartiel(partiel.jeton(), changements(publie, proprietaire))) {
          ++partiels;
        } else {
          partiel.publierEntier(proprietaire);  // refused: the whole snapshot instead
        }
        // Updated whichever way the partial side was published, so the next changes start from
        // what both sides last received.
        publie = proprietaire;
      }
      // Looks back four revisions at most, never before the first publication. With premiere at 1,
      // revision 10 starts from 6 and revision 4 from 1. Adding to premiere in the test keeps the
      // unsigned subtraction from wrapping.
      const std::uint64_t depuis =
          entier.etat.revision > premiere + 4 ? entier.etat.revision - 4 : premiere;
      ASSERT_EQ(entier.vue(lecteur, depuis), partiel.vue(lecteur, depuis))
          << "graine " << graine << ", pas " << pas;
    }
    // Without this, a partial side that refused everything would still match, through the whole
    // snapshots sent instead.
    EXPECT_GT(partiels, 30) << "graine " << graine;  // the changes were taken, not refused
  }
}

TEST(SnapshotPartiel, BaseInconnueRefuseeSansToucherLEtat) {
  Cote cote;
  const json::object snapshot{{"structure", json::object{}},
                              {"tables", {{"module1", json::array{{{"id", "a"}}}}}},
                              {"tombstones", json::array{}}};
  cote.publierEntier(snapshot);
  const std::string lecteur = cote.connecter("lecteur", "l");
  const std::string base = cote.jeton();
  ASSERT_FALSE(base.empty());
  const std::string avant = cote.vue(lecteur, cote.etat.revision);
  // Carries no "ordre", so b is expected after a once it is accepted.
  const std::string changement = R"({"tables":{"module1":{"maj":[{"id":"b"}]}}})";
  EXPECT_FALSE(cote.publierPartiel(base + "x", changement));
  // an order that is not the table's ids once each
  EXPECT_FALSE(cote.publierPartiel(
      base, R"({"tables":{"module1":{"maj":[{"id":"b"}],"ordre":["b","b"]}}})"));
  // The table would hold a and b, and this order names b alone. The order before it had the right
  // length but repeated b, so comparing lengths would not be enough to refuse it.
  EXPECT_FALSE(
      cote.publierPartiel(base, R"({"tables":{"module1":{"maj":[{"id":"b"}],"ordre":["b"]}}})"));
  EXPECT_EQ(cote.vue(lecteur, cote.etat.revision), avant);
  // a whole snapshot since: the base is another one
  cote.publierEntier(snapshot);
  // The same snapshot was published again, yet the old token no longer fits: it identifies a
  // publication, not its content.
  EXPECT_FALSE(cote.publierPartiel(base, changement));
  // The same text passes with the current token, which shows that the refusal above came from the
  // base alone.
  EXPECT_TRUE(cote.publierPartiel(cote.jeton(), changement));
  EXPECT_EQ(json::serialize(cote.etat.tables), R"({"module1":[{"id":"a"},{"id":"b"}]})");
  // the published texts went stale (built again on the next read): changes are refused
  cote.etat.publication.reset();
  // The token is still the current one; only the published texts are gone, and that is enough to
  // refuse.
  EXPECT_FALSE(cote.publierPartiel(cote.jeton(), changement));
}

// The analysis sees no state, so any base text will do. It must catch wrong types, an empty id, an
// id given twice in "maj" and an id both updated and deleted; a string in the variant means
// refusal.
TEST(SnapshotPartiel, ChangementsMalFormesRefuses) {
  for (const char* texte :
       {"[", "[]", R"({"tables":[]})", R"({"tables":{"m":[]}})", R"({"tables":{"m":{"maj":{}}}})",
        R"({"tables":{"m":{"maj":[1]}}})", R"({"tables":{"m":{"maj":[{"id":""}]}}})",
        R"({"tables":{"m":{"maj":[{"id":"a"},{"id":"a"}]}}})",
        R"({"tables":{"m":{"supprimes":[3]}}})",
        R"({"tables":{"m":{"maj":[{"id":"a"}],"supprimes":["a"]}}})",
        R"({"tables":{"m":{"ordre":"a"}}})"})
    EXPECT_TRUE(std::holds_alternative<std::string>(analyserSnapshotPartiel("b", texte))) << texte;
}

}  // namespace
}  // namespace riviro::wifi::essais
