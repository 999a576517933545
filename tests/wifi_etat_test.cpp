// Snapshot application, the state file across restarts, the static documents and the host
// commands of the collaboration server.
#include "main/commandes_application.hpp"
#include "wifi/dossier_etat.hpp"
#include "wifi/etat_fichier.hpp"
#include "wifi/securite.hpp"
#include "wifi/snapshot.hpp"
#include "wifi/statique.hpp"
#include "wifi/valeurs.hpp"
#include "wifi_fixtures.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

namespace riviro::wifi::essais {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Small rules

TEST(Valeurs, Sha256MinusculesHorodatage) {
  // SHA-256 is checked against published vectors, which fixes both the algorithm and the
  // lower-case hexadecimal form that the state file uses to recognise a session.
  EXPECT_EQ(sha256Hexa(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hexa("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string jeton = nouveauJetonSession();
  EXPECT_TRUE(estHexa64(jeton));
  EXPECT_NE(jeton, nouveauJetonSession());
  EXPECT_TRUE(egaliteConstante("abc", "abc"));
  // The two refusals cover a difference in the last byte and a length mismatch where one text is a
  // prefix of the other, so a comparison that stops at the shorter text would fail.
  EXPECT_FALSE(egaliteConstante("abc", "abd"));
  EXPECT_FALSE(egaliteConstante("abc", "abcd"));
  // Lower-casing works on Unicode characters rather than bytes. A sigma at the end of a word
  // becomes the ordinary σ, not the final form ς, so the result does not depend on the letter's
  // position.
  EXPECT_EQ(minuscules("ÉLODIE Çà ΣΑΣ"), "élodie çà σασ");
  // A byte that is not valid UTF-8 becomes U+FFFD, the three bytes EF BF BD, so the output is
  // still valid text.
  EXPECT_EQ(minuscules("a\xFF"), "a\xEF\xBF\xBD");
  // The limit counts characters, not bytes: each é takes two bytes in UTF-8, so a limit of 2 keeps
  // four bytes and never cuts a letter in half.
  EXPECT_EQ(premiersCaracteres("ééé", 2), "éé");
  EXPECT_EQ(horodatageIso(0), "1970-01-01T00:00:00.000Z");
  // The input is in milliseconds since 1970, in UTC: the last three digits, 123, come out as the
  // fraction. The next case checks the leap day of 2000, a century year that does have one.
  EXPECT_EQ(horodatageIso(1'796'124'719'123), "2026-12-01T11:31:59.123Z");
  EXPECT_EQ(horodatageIso(951'782'400'000), "2000-02-29T00:00:00.000Z");
}

TEST(Valeurs, NomDuDossierDEtat) {
  // Stands in for the process environment, so the test neither reads nor changes the real one. Any
  // name other than XDG_DATA_HOME gets the HOME value.
  const auto env = [](std::optional<std::string> xdg, std::optional<std::string> home) {
    return [=](std::string_view nom) { return nom == "XDG_DATA_HOME" ? xdg : home; };
  };
  // An identifier of ".." would climb out of the RIVIRO folder, so the default com.riviro.app
  // replaces it. XDG_DATA_HOME also wins over HOME when both are set.
  EXPECT_EQ(wifi::dossierEtatWifi("..", env("/x", "/h")), fs::path("/x/RIVIRO/com.riviro.app"));
  EXPECT_EQ(wifi::dossierEtatWifi("p", env(std::nullopt, "/h")),
            fs::path("/h/.local/share/RIVIRO/p"));
  // With neither variable there is no folder at all; the result is empty rather than a path
  // relative to the working directory.
  EXPECT_FALSE(wifi::dossierEtatWifi("p", env(std::nullopt, std::nullopt)));
}

// ---------------------------------------------------------------------------------------------
// Static documents

class Statique : public EtatEssai {};

// Runs a table of method and path pairs through the router without a socket. Page paths with no
// document of their own get the entry page, while a path containing ".." gets 404 and an
// unsupported method gets 405.
TEST_F(Statique, DocumentsEtDocumentEntree) {
  struct Cas {
    std::string methode, chemin;
    int code;
    std::string type;
    std::string corps;
  };
  // The expected page carries META_HOTE before both </head> sequences, including the one inside
  // the paragraph, so inserting it at the first one alone would not match.
  const std::string entree = "<html><head><title>R</title>" + std::string(META_HOTE) +
                             "</head><body><p>x" + std::string(META_HOTE) +
                             "</head></p></body></html>";
  // Some rows mark borders between rules: GET on the login path, which takes POST, falls through
  // to the entry page, a doubled leading slash still finds its document, and HEAD keeps the full
  // body at this level.
  const std::vector<Cas> cas{
      {"GET", "/", 200, "text/html; charset=utf-8", entree},
      {"GET", "/rejoindre-equipe", 200, "text/html; charset=utf-8", entree},
      {"HEAD", "/rejoindre-equipe/x", 200, "text/html; charset=utf-8", entree},
      {"GET", "/equipe", 200, "text/html; charset=utf-8", entree},
      {"GET", "/api/wifi/login", 200, "text/html; charset=utf-8", entree},
      {"GET", "/assets/index-abc.js", 200, typeMime("/assets/index-abc.js"), "console.log(1);"},
      {"GET", "//icones/accueil.svg", 200, "image/svg+xml", "<svg/>"},
      {"GET", "/assets/../secret.txt", 404, "text/plain", "Not Found"},
      {"PUT", "/api/wifi/info", 405, "text/plain", "Method Not Allowed"},
      {"DELETE", "/", 405, "text/plain", "Method Not Allowed"},
      {"OPTIONS", "/api/wifi/mutate", 204, "text/plain", ""},
  };
  for (const Cas& c : cas) {
    // Every row passes the same invite argument, and no expected result depends on it: an
    // invitation link opens the same entry page as a plain one.
    const ResultatRoute r = appeler(c.methode, c.chemin, "", "", "invite=123456");
    EXPECT_EQ(r.reponse.code, c.code) << c.chemin;
    EXPECT_EQ(r.reponse.type, c.type) << c.chemin;
    EXPECT_EQ(r.reponse.corpsComplet(), c.corps) << c.chemin;
  }
  // Compares the whole serialised answer byte for byte, so header order matters too. Even a 204
  // with no body states Content-Length: 0 and closes the connection.
  EXPECT_EQ(http::enOctets(appeler("OPTIONS", "/x").reponse),
            "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
}

TEST_F(Statique, DossierDeSecoursQuandLaTableNaRien) {
  const fs::path dossier =
      fs::temp_directory_path() /
      ("riviro-dist-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dossier / "assets");
  std::ofstream(dossier / "index.html") << "<p>sans tete</p>";
  std::ofstream(dossier / "assets" / "A.PNG") << "png";
  contexte.documents = {};
  contexte.dossierSecours = dossier;
  EXPECT_EQ(appeler("GET", "/").reponse.corpsComplet(),
            "<p>sans tete</p>" + std::string(META_HOTE));
  const ResultatRoute image = appeler("GET", "/assets/A.PNG");
  EXPECT_EQ(image.reponse.type, "image/png");
  EXPECT_EQ(image.reponse.corpsComplet(), "png");
  EXPECT_EQ(appeler("GET", "/absent.js").reponse.code, 404);
  fs::remove_all(dossier);
  const ResultatRoute sansEntree = appeler("GET", "/");
  EXPECT_EQ(sansEntree.reponse.code, 404);
  EXPECT_EQ(sansEntree.reponse.corpsComplet(), "index.html introuvable");
}

TEST(DocumentsServis, PreparesUneFoisPartagesEtCompressesSiAcceptes) {
  std::string script;
  for (int i = 0; i < 400; ++i)
    script += "console.log(" + std::to_string(i) + ");\n";
  const TableEssai table({{"/index.html", "<head></head>" + std::string(2000, ' ')},
                          {"/assets/grand.js", script},
                          {"/assets/petit.css", "p{}"},
                          {"/images/photo.png", std::string(4000, 'p')}});
  const DocumentsServis servis(table.table(), std::nullopt);

  // the same bytes every time, shared rather than copied; gzip only when asked, and then the
  // same compressed bytes every time too
  const http::Reponse simple = servis.servir("/assets/grand.js", false);
  ASSERT_EQ(simple.blocs.size(), 1u);
  EXPECT_EQ(*simple.blocs[0], script);
  EXPECT_EQ(servis.servir("/assets/grand.js", false).blocs[0], simple.blocs[0]);
  EXPECT_EQ(simple.enTetes, (decltype(simple.enTetes){{"Vary", "Accept-Encoding"}}));
  const http::Reponse compresse = servis.servir("/assets/grand.js", true);
  EXPECT_EQ(compresse.enTetes,
            (decltype(simple.enTetes){{"Content-Encoding", "gzip"}, {"Vary", "Accept-Encoding"}}));
  EXPECT_LT(compresse.tailleCorps(), script.size() / 4);
  EXPECT_EQ(inflerGzip(compresse.corpsComplet()), script);
  EXPECT_EQ(servis.servir("/assets/grand.js", true).blocs[0], compresse.blocs[0]);

  // small documents and compressed formats go as they are, whatever the client accepts
  for (const char* chemin : {"/assets/petit.css", "/images/photo.png"}) {
    const http::Reponse r = servis.servir(chemin, true);
    EXPECT_TRUE(r.enTetes.empty() || r.enTetes[0].first != "Content-Encoding") << chemin;
  }

  // the entry document carries the marker, the same document by its own name does not
  const http::Reponse entree = servis.servir("/rejoindre-equipe", true);
  EXPECT_EQ(entree.type, "text/html; charset=utf-8");
  EXPECT_EQ(inflerGzip(entree.corpsComplet()),
            "<head>" + std::string(META_HOTE) + "</head>" + std::string(2000, ' '));
  EXPECT_EQ(servis.servir("/index.html", false).corpsComplet(),
            "<head></head>" + std::string(2000, ' '));
}

TEST(Extensions, Types) {
  // The extension is compared without regard to case and needs its dot: "B.HTML" is HTML, but the
  // bare name "js" gets the generic binary type, as does the unlisted .txt.
  const std::vector<std::pair<std::string, std::string>> cas{
      {"a/B.HTML", "text/html; charset=utf-8"},
      {"x.mjs", "application/javascript; charset=utf-8"},
      {"x.css", "text/css; charset=utf-8"},
      {"x.jpeg", "image/jpeg"},
      {"x.JPG", "image/jpeg"},
      {"x.json", "application/json; charset=utf-8"},
      {"x.woff2", "font/woff2"},
      {"x.ico", "image/x-icon"},
      {"x.txt", "application/octet-stream"},
      {"js", "application/octet-stream"},
  };
  for (const auto& [chemin, type] : cas)
    EXPECT_EQ(typeParExtension(chemin), type) << chemin;
}

// ---------------------------------------------------------------------------------------------
// Snapshots

TEST_F(EtatEssai, SnapshotAppliqueEtRejoueLesMutationsEnAttente) {
  // Queues three mutations the owner has not pulled yet, then applies an older snapshot over them.
  // The replay must put each one back: an upsert on an existing record, an upsert into a table the
  // snapshot lacks, and a delete.
  const std::string jeton = connecter("gerant", "g");
  muter(jeton, {{"op_uuid", "u"},
                {"type", "upsert"},
                {"table", "module1"},
                {"record", {{"id", "f1"}, {"nom", "modifié"}}}});
  muter(jeton,
        {{"op_uuid", "n"}, {"type", "upsert"}, {"table", "module3"}, {"record", {{"id", "z"}}}});
  muter(jeton, {{"op_uuid", "d"}, {"type", "delete"}, {"table", "module2"}, {"id", "k"}});
  const std::uint64_t revision = etat.revision;

  // The snapshot still holds the old f1, has no module3 and lists k twice in module2, so the
  // replayed delete must remove both copies, not just the first match.
  auto analyse = analyserSnapshot(
      R"({"app_nom":"RIVIRO Sécurité Privée Pro","app_version":5,"structure":{"nomOrganisme":"S"},)"
      R"("tables":{"module1":[{"id":"f1","nom":"ancien"},{"id":"f0"}],"module2":[{"id":"k"},{"id":"k"}]},)"
      R"("tombstones":[],"comptes":[{"id":"g","identifiant":"gerant","actif":true}]})");
  ASSERT_TRUE(std::holds_alternative<Snapshot>(analyse));
  appliquerSnapshot(etat, std::move(std::get<Snapshot>(analyse)));
  EXPECT_EQ(etat.app_nom, "RIVIRO Sécurité Privée Pro");
  EXPECT_EQ(etat.app_version, "1.2.0");  // not a text: kept
  // Applying a snapshot costs exactly one revision, however many pending mutations are replayed
  // with it; here three are replayed and the number still rises by 1.
  EXPECT_EQ(etat.revision, revision + 1);
  // The replayed f1 replaces the snapshot's record where it stands: it stays at index 0 and the
  // table keeps its two records, instead of gaining a second f1.
  EXPECT_EQ(etat.tables.at("module1").at(0).at("nom"), "modifié");
  EXPECT_EQ(etat.tables.at("module1").as_array().size(), 2u);
  EXPECT_EQ(etat.tables.at("module3").as_array().size(), 1u);
  EXPECT_TRUE(etat.tables.at("module2").as_array().empty());
  EXPECT_TRUE(etat.tombstones.empty());
  // The session survives because account g is in the new snapshot and still active; the next test
  // covers the two ways of losing it.
  EXPECT_EQ(etat.sessions[0].at("revoquee"), false);

  // The parser returns either a Snapshot or an error text. Valid JSON whose root is not an object
  // is refused with its own message, and broken JSON is refused as well.
  EXPECT_EQ(std::get<std::string>(analyserSnapshot("[1]")), "un objet JSON est attendu");
  EXPECT_TRUE(std::holds_alternative<std::string>(analyserSnapshot("{")));
}

TEST_F(EtatEssai, SnapshotRevoqueLesSessionsDesComptesRetiresOuInactifs) {
  const std::string agent = connecter("agent", "o");
  const std::string gerant = connecter("gerant", "g");
  // Account o is present but inactive, and account g is absent. Either is enough to revoke the
  // account's sessions, so both logins above end here.
  auto snapshot = std::get<Snapshot>(analyserSnapshot(
      R"({"comptes":[{"id":"o","identifiant":"agent","actif":false},{"id":"p","actif":true}]})"));
  appliquerSnapshot(etat, std::move(snapshot));
  EXPECT_EQ(etat.sessions[0].at("revoquee"), true);
  EXPECT_EQ(etat.sessions[1].at("revoquee"), true);
  EXPECT_EQ(json("GET", "/api/wifi/snapshot", "", agent).second.at("erreur"),
            "Session révoquée par le Propriétaire.");
}

TEST_F(EtatEssai, ComptesEtInvitationsChangesParLeServeurNeSontPasEcrases) {
  // These flags mean the server holds account or invitation changes that the owner has not taken
  // over. While they are set, the snapshot's lists are ignored: the empty lists below would
  // otherwise wipe the 5 accounts and 6 invitations.
  etat.comptes_maj = true;
  etat.invitations_maj = true;
  appliquerSnapshot(etat,
                    std::get<Snapshot>(analyserSnapshot(R"({"comptes":[],"invitations":[]})")));
  EXPECT_EQ(etat.comptes.size(), 5u);
  EXPECT_EQ(etat.invitations.size(), 6u);
}

// ---------------------------------------------------------------------------------------------
// The state file

TEST_F(EtatEssai, FichierDEtatSansJetonEnClairEtRestaurationFiltree) {
  const std::string jeton = connecter("agent", "o");
  etat.applied_op_uuids = {"a", "b"};
  etat.revision = 41;
  json::object vieille = etat.sessions[0].as_object();
  // This session expires exactly at T0, the moment the file is read, so it checks the boundary: a
  // session whose expiry equals the current time already counts as expired.
  vieille["cree_le_ms"] = T0 - DUREE_SESSION_MS;
  vieille["expire_le_ms"] = T0;  // 24 hours old at T0
  json::object revoquee = etat.sessions[0].as_object();
  revoquee["revoquee"] = true;
  etat.sessions.push_back(vieille);
  etat.sessions.push_back(revoquee);
  const std::string texte = serialiserEtatFichier(etat);
  EXPECT_EQ(texte.find(jeton), std::string::npos);
  // A search from the end limited to position 0 is a prefix test, so this fixes the order of the
  // fields. The revision has to come before the sessions: a file cut short within its sessions
  // then still yields its revision.
  EXPECT_EQ(texte.rfind(
                R"({"applied_op_uuids":["a","b"],"revision":41,"sessions":[{"token_sha256":")", 0),
            0u);

  const auto fichier = lireEtatFichier(texte, T0);
  ASSERT_TRUE(fichier.has_value());
  WifiState neuf;
  // Restores from a copy because the same file content is applied again at the end of the test to
  // a state with a higher revision.
  restaurerEtatFichier(neuf, EtatFichier(*fichier));
  EXPECT_EQ(neuf.revision, 41u);
  EXPECT_EQ(neuf.applied_op_uuids, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(neuf.sessions.size(), 1u);  // the 24-hour-old and the revoked ones are not restored
  // The file holds only the hash, so the restored session carries that hash in its token field;
  // the clear token cannot be recovered from it.
  EXPECT_EQ(neuf.sessions[0].at("token"), sha256Hexa(jeton).c_str());

  // hostile or old files: ignored or filtered, never trusted
  EXPECT_FALSE(lireEtatFichier("pas du json", T0));
  EXPECT_FALSE(lireEtatFichier("[]", T0));
  // Each entry breaks one rule: the revision is text and the number 1 is not an operation
  // identifier, so both are dropped, as are the malformed hash "court" and the bare 7. The session
  // with a clear token is kept, but hashed on reading. Both sessions expire after T0, so expiry
  // explains none of the losses.
  const auto ancien = lireEtatFichier(
      R"({"revision":"9","applied_op_uuids":[1,"x"],"sessions":[{"token":"clair","revoquee":false,)"
      R"("expire_le_ms":)" +
          std::to_string(T0 + 5) +
          R"(},{"token_sha256":"court","revoquee":false,)"
          R"("expire_le_ms":)" +
          std::to_string(T0 + 5) + "},7]}",
      T0);
  ASSERT_TRUE(ancien.has_value());
  EXPECT_FALSE(ancien->revision);
  EXPECT_EQ(*ancien->applied_op_uuids, (std::vector<std::string>{"x"}));
  ASSERT_EQ(ancien->sessions->size(), 1u);
  EXPECT_EQ(ancien->sessions->at(0).at("token_sha256"), sha256Hexa("clair").c_str());
  WifiState plusRecent;
  // Restoring never moves the revision backwards: the state is at 50 and the file says 41, so 50
  // stays.
  plusRecent.revision = 50;
  restaurerEtatFichier(plusRecent, EtatFichier(*fichier));
  EXPECT_EQ(plusRecent.revision, 50u);
}

TEST(FichierAtomique, EcritPuisRemplace) {
  const fs::path dossier =
      fs::temp_directory_path() /
      ("riviro-etat-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  const fs::path chemin = dossier / "a" / "wifi_state.json";
  EXPECT_TRUE(ecrireFichierAtomique(chemin, "un"));
  EXPECT_TRUE(ecrireFichierAtomique(chemin, "deux"));
  {
    std::ifstream lu(chemin);  // closed before the folder goes (Windows keeps open files)
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lu), {}), "deux");
  }
  EXPECT_FALSE(fs::exists(chemin.string() + ".tmp"));
  EXPECT_FALSE(ecrireFichierAtomique(chemin / "sous-un-fichier", "x"));
  fs::remove_all(dossier);
}

// ---------------------------------------------------------------------------------------------
// The host commands over a runtime that never listens (start is covered by the socket tests)

class Commandes : public testing::Test {
 protected:
  Commandes() {
    dossier = fs::temp_directory_path() /
              ("riviro-cmd-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(dossier);
    ConfigurationWifi configuration;
    configuration.horloge = [this] { return maintenant; };
    configuration.dossierEtat = [this](std::string_view id) {
      return std::optional<fs::path>(dossier / std::string(id));
    };
    configuration.documents = tableEssai().table();
    runtime = std::make_shared<WifiRuntime>(std::move(configuration));
    enregistrerCommandesApplication(table, runtime, [this] { return maintenant; });
  }
  ~Commandes() override { fs::remove_all(dossier); }

  json::value appeler(std::string_view nom, json::object arguments = {}) {
    const ResultatCommande r = table.appeler(nom, arguments);
    EXPECT_TRUE(r.ok) << nom << " : " << r.erreur;
    return r.valeur.is_string() ? json::parse(r.valeur.as_string()) : r.valeur;
  }
  http::Reponse requete(std::string methode, std::string chemin, std::string corps = {},
                        std::string jeton = {}) {
    http::Requete r;
    r.methode = std::move(methode);
    r.chemin = std::move(chemin);
    r.corps = std::move(corps);
    r.jeton = std::move(jeton);
    r.hote = "127.0.0.1";
    if (r.methode == "POST")
      r.typeContenu = "application/json";
    return runtime->traiter(r);
  }

  fs::path dossier;
  // Declared before the runtime, whose clock reads it: members are destroyed in reverse order, so
  // it outlives the runtime.
  std::int64_t maintenant = T0;
  std::shared_ptr<WifiRuntime> runtime;
  TableCommandes table;
};

// The identifiant_paquet value also names the subfolder of the state file, which is why the tests
// below look for wifi_state.json under it.
const std::string SNAPSHOT = R"({"identifiant_paquet":"com.riviro.zurovaro_zeriro",)"
                             R"("comptes":[{"id":"o","identifiant":"agent","role":"operateur",)"
                             R"("pin_hash_hex":"p","actif":true}],"tables":{"t":[]}})";

TEST_F(Commandes, PublierTirerRevoquer) {
  const json::value publie = appeler("maj_snapshot_wifi", {{"snapshotJson", SNAPSHOT}});
  EXPECT_EQ(publie.at("ok"), true);
  EXPECT_EQ(publie.at("revision"), 2);
  const std::string base(publie.at("base").as_string());
  const ResultatCommande invalide =
      table.appeler("maj_snapshot_wifi", json::object{{"snapshotJson", "{"}});
  EXPECT_FALSE(invalide.ok);
  EXPECT_TRUE(invalide.erreur.starts_with("Snapshot JSON invalide : ")) << invalide.erreur;

  const auto login = json::parse(
      requete("POST", "/api/wifi/login", R"({"identifiant":"agent","pin_hash_hex":"p"})")
          .corpsComplet());
  const std::string jeton(login.at("token").as_string());
  EXPECT_TRUE(fs::exists(dossier / "com.riviro.zurovaro_zeriro" / "wifi_state.json"));
  requete("POST", "/api/wifi/mutate",
          R"({"op_uuid":"x","type":"upsert","table":"t","record":{"id":"1"}})", jeton);

  const json::value tire = appeler("tirer_mutations_wifi");
  EXPECT_EQ(tire.at("mutations").as_array().size(), 1u);
  EXPECT_EQ(tire.at("comptes_maj"), nullptr);
  EXPECT_EQ(tire.at("revision"), 3);
  ASSERT_EQ(tire.at("sessions").as_array().size(), 1u);
  EXPECT_EQ(tire.at("sessions").at(0).at("token"), jeton.c_str());
  EXPECT_FALSE(tire.at("sessions").at(0).as_object().contains("token_sha256"));
  EXPECT_TRUE(appeler("tirer_mutations_wifi").at("mutations").as_array().empty());

  // The owner's next snapshot as its changes: taken from the base it names, refused from any
  // other (the owner then sends it whole), an error when it is not changes.
  const std::string changements = R"({"tables":{"t":{"maj":[{"id":"2"}]}}})";
  const json::value partielle =
      appeler("maj_partielle_snapshot_wifi", {{"base", base}, {"changementsJson", changements}});
  EXPECT_EQ(partielle.at("ok"), true);
  EXPECT_EQ(partielle.at("revision"), 4);
  EXPECT_NE(partielle.at("base"), base.c_str());
  EXPECT_EQ(
      json::parse(requete("GET", "/api/wifi/snapshot", "", jeton).corpsComplet()).at("tables"),
      json::parse(R"({"t":[{"id":"2"}]})"));
  EXPECT_EQ(
      appeler("maj_partielle_snapshot_wifi", {{"base", base}, {"changementsJson", changements}}),
      json::value({{"ok", false}, {"code", "base_differente"}, {"revision", 4}}));
  const ResultatCommande illisible = table.appeler(
      "maj_partielle_snapshot_wifi",
      json::object{{"base", partielle.at("base")}, {"changementsJson", R"({"tables":[]})"}});
  EXPECT_EQ(illisible.erreur, "Changements du snapshot invalides : « tables » doit être un objet");

  EXPECT_EQ(appeler("revoquer_session_wifi", {{"token", "inconnu"}}), nullptr);
  EXPECT_EQ(appeler("revoquer_session_wifi", {{"token", jeton}}), nullptr);
  EXPECT_EQ(
      json::parse(requete("GET", "/api/wifi/snapshot", "", jeton).corpsComplet()).at("erreur"),
      "Session révoquée par le Propriétaire.");
  EXPECT_TRUE(appeler("etat_serveur_wifi").at("sessions").as_array().empty());
}

TEST_F(Commandes, ArgumentsDuDemarrage) {
  for (const json::value& port : {json::value(-1), json::value(65536)}) {
    const ResultatCommande r = table.appeler("demarrer_serveur_wifi",
                                             json::object{{"port", port}, {"snapshotJson", "{}"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Port Wi-Fi invalide : un entier de 0 à 65535 est attendu.");
  }
  EXPECT_FALSE(table.appeler("demarrer_serveur_wifi", json::object{{"snapshotJson", "{}"}}).ok);
  EXPECT_EQ(appeler("arreter_serveur_wifi"), nullptr);
}

TEST_F(Commandes, RedemarrageGardeRevisionEtSessionsRestaurables) {
  appeler("maj_snapshot_wifi", {{"snapshotJson", SNAPSHOT}});
  const auto login = json::parse(
      requete("POST", "/api/wifi/login", R"({"identifiant":"agent","pin_hash_hex":"p"})")
          .corpsComplet());
  const std::string jeton(login.at("token").as_string());
  requete("POST", "/api/wifi/mutate",
          R"({"op_uuid":"x","type":"upsert","table":"t","record":{"id":"1"}})", jeton);
  const std::string proprietaire =
      runtime->statut(maintenant).at("sessions").at(0).at("token").as_string().c_str();
  EXPECT_EQ(proprietaire, jeton);

  // a new process: a fresh runtime reading the same folder
  ConfigurationWifi configuration;
  configuration.horloge = [this] { return maintenant; };
  configuration.dossierEtat = [this](std::string_view id) {
    return std::optional<fs::path>(dossier / std::string(id));
  };
  configuration.adresseEcoute = "127.0.0.1";
  configuration.documents = tableEssai().table();
  WifiRuntime relance(std::move(configuration));
  maintenant += 60'000;
  auto statut = relance.demarrer(0, SNAPSHOT);
  ASSERT_TRUE(std::holds_alternative<json::object>(statut)) << std::get<std::string>(statut);
  relance.arreter();
  const json::object s = std::get<json::object>(statut);
  // the file promised a ceiling above every revision handed out (3): the new run goes on from it
  EXPECT_EQ(s.at("revision"), 2 + RESERVE_REVISIONS);
  http::Requete r;
  r.methode = "POST";
  r.chemin = "/api/wifi/mutate";
  r.hote = "127.0.0.1";
  r.typeContenu = "application/json";
  r.jeton = jeton;
  r.corps = R"({"op_uuid":"x","type":"upsert","table":"t","record":{"id":"1"}})";
  EXPECT_EQ(relance.traiter(r).corpsComplet(), R"({"ok":true,"idempotent":true,"revision":)" +
                                                   std::to_string(2 + RESERVE_REVISIONS) + "}");
  // the owner can still revoke the restored session with the token the status shows
  const std::string montre(relance.statut(maintenant).at("sessions").at(0).at("token").as_string());
  EXPECT_NE(montre, jeton);
  relance.revoquerSession(montre);
  r.methode = "GET";
  r.chemin = "/api/wifi/snapshot";
  EXPECT_EQ(json::parse(relance.traiter(r).corpsComplet()).at("erreur"),
            "Session révoquée par le Propriétaire.");
}

/// A runtime of its own over the fixture's folder (a new run of the program), listening on
/// loopback only.
std::unique_ptr<WifiRuntime> nouveauProcessus(const fs::path& dossier, std::int64_t& maintenant) {
  // The clock is captured by reference, so the variable passed in must outlive the runtime; the
  // folder is copied.
  ConfigurationWifi configuration;
  configuration.horloge = [&maintenant] { return maintenant; };
  configuration.dossierEtat = [dossier](std::string_view id) {
    return std::optional<fs::path>(dossier / std::string(id));
  };
  configuration.adresseEcoute = "127.0.0.1";
  configuration.documents = tableEssai().table();
  return std::make_unique<WifiRuntime>(std::move(configuration));
}

std::string alerte(const WifiRuntime& runtime) {
  return std::string(runtime.statut(0).at("alerte_etat").as_string());
}

TEST_F(Commandes, FichierDEtatIllisibleMisDeCoteSansReculDeRevision) {
  const fs::path sousDossier = dossier / "com.riviro.zurovaro_zeriro";
  const fs::path fichier = sousDossier / "wifi_state.json";
  struct Cas {
    const char* nom;
    std::function<void()> abimer;
    std::uint64_t revisionMin;
    std::uint64_t revisionMax;
  };
  const auto ecrire = [&](std::string texte) {
    return [&fichier, texte] {
      fs::create_directories(fichier.parent_path());
      std::ofstream(fichier, std::ios::binary) << texte;
    };
  };
  const auto moment = static_cast<std::uint64_t>(T0);
  const std::vector<Cas> cas{
      // cut after its revision: that ceiling still holds
      {"tronqué", ecrire(R"({"applied_op_uuids":["a"],"revision":5057,"sessions":[{"tok)"), 5057,
       5057},
      // cut inside its revision: the number is not trusted, the clock is above any revision
      {"tronqué dans la révision", ecrire(R"({"applied_op_uuids":[],"revision":50)"), moment,
       moment + 1000},
      {"déchets", ecrire(std::string("\0\xff{{ pas du json", 17)), moment, moment + 1000},
      {"vide", ecrire(""), moment, moment + 1000},
      {"un dossier à sa place", [&] { fs::create_directories(fichier / "x"); }, moment,
       moment + 1000},
  };
  for (const Cas& c : cas) {
    fs::remove_all(dossier);
    c.abimer();
    auto processus = nouveauProcessus(dossier, maintenant);
    auto statut = processus->demarrer(0, SNAPSHOT);
    ASSERT_TRUE(std::holds_alternative<json::object>(statut)) << c.nom;
    const std::uint64_t revision =
        std::get<json::object>(statut).at("revision").to_number<std::uint64_t>();
    EXPECT_GE(revision, c.revisionMin) << c.nom;
    EXPECT_LE(revision, c.revisionMax) << c.nom;

    // the damaged file is kept aside, named in the status, and a new one replaces it
    std::vector<fs::path> aCote;
    for (const auto& entree : fs::directory_iterator(sousDossier)) {
      if (entree.path().filename().string().starts_with("wifi_state.json.illisible-"))
        aCote.push_back(entree.path());
    }
    ASSERT_EQ(aCote.size(), 1u) << c.nom;
    EXPECT_EQ(aCote[0].filename().string(), "wifi_state.json.illisible-20260921T141320Z");
    EXPECT_NE(
        alerte(*processus).find("mis de côté sous le nom « " + aCote[0].filename().string() + " »"),
        std::string::npos)
        << alerte(*processus);
    processus->arreter();
    std::ifstream relu(fichier);
    const std::string texte((std::istreambuf_iterator<char>(relu)), {});
    EXPECT_GE(json::parse(texte).at("revision").to_number<std::uint64_t>(), revision) << c.nom;
  }

  // a state file that cannot be written is reported, and the report goes once it can
  fs::remove_all(dossier);
  fs::create_directories(fichier.string() + ".tmp");
  auto processus = nouveauProcessus(dossier, maintenant);
  ASSERT_TRUE(std::holds_alternative<json::object>(processus->demarrer(0, SNAPSHOT)));
  EXPECT_NE(alerte(*processus).find("ne peut pas être enregistré (un dossier porte déjà ce nom)"),
            std::string::npos)
      << alerte(*processus);
  fs::remove_all(fichier.string() + ".tmp");
  processus->revoquerSession("x");
  EXPECT_EQ(alerte(*processus), "");
  EXPECT_EQ(alerte(*runtime), "");
}

TEST_F(Commandes, ArretPuisDemarrageGardeLesSessionsVivantesEtRevoquees) {
  auto processus = nouveauProcessus(dossier, maintenant);
  const std::string deuxComptes =
      R"({"identifiant_paquet":"com.riviro.zurovaro_zeriro","comptes":[)"
      R"({"id":"o","identifiant":"agent","role":"lecteur","pin_hash_hex":"p","actif":true},)"
      R"({"id":"g","identifiant":"gerant","role":"gestionnaire","pin_hash_hex":"q","actif":true}]})";
  ASSERT_TRUE(std::holds_alternative<json::object>(processus->demarrer(0, deuxComptes)));
  const auto connecter = [&](const char* corps) {
    http::Requete r;
    r.methode = "POST";
    r.chemin = "/api/wifi/login";
    r.hote = "127.0.0.1";
    r.typeContenu = "application/json";
    r.corps = corps;
    return std::string(json::parse(processus->traiter(r).corpsComplet()).at("token").as_string());
  };
  const std::string lecteur = connecter(R"({"identifiant":"agent","pin_hash_hex":"p"})");
  const std::string gerant = connecter(R"({"identifiant":"gerant","pin_hash_hex":"q"})");
  const auto lire = [&](const std::string& jeton) {
    http::Requete r;
    r.methode = "GET";
    r.chemin = "/api/wifi/snapshot";
    r.hote = "127.0.0.1";
    r.jeton = jeton;
    return json::parse(processus->traiter(r).corpsComplet());
  };
  // from here the file cannot follow: only memory knows the reader's activity and the revocation
  fs::create_directories(dossier / "com.riviro.zurovaro_zeriro" / "wifi_state.json.tmp");
  maintenant += 240'000;
  EXPECT_EQ(lire(lecteur).at("ok"), true);
  ASSERT_TRUE(std::holds_alternative<json::object>(processus->majSnapshot(
      R"({"comptes":[{"id":"o","identifiant":"agent","role":"lecteur","pin_hash_hex":"p",)"
      R"("actif":true}]})")));
  processus->arreter();
  maintenant += 120'000;  // 6 minutes after the login, 2 after the reader's last request
  ASSERT_TRUE(std::holds_alternative<json::object>(processus->demarrer(0, "{}")));
  EXPECT_EQ(lire(lecteur).at("ok"), true);
  EXPECT_EQ(lire(gerant).at("erreur"), "Session révoquée par le Propriétaire.");
  processus->arreter();
}

TEST_F(Commandes, DocumentsServisSansAttendreLeVerrouDeLEtat) {
  // While the owner's command (or a long route) holds the state, a phone still gets its pages.
  http::Requete requete;
  requete.methode = "GET";
  requete.chemin = "/assets/index-abc.js";
  requete.hote = "127.0.0.1";
  std::future<http::Reponse> reponse;
  bool servi = false;
  runtime->avecEtat([&](WifiState&) {
    reponse = std::async(std::launch::async, [&] { return runtime->traiter(requete); });
    servi = reponse.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  });
  ASSERT_TRUE(servi);
  EXPECT_EQ(reponse.get().corpsComplet(), "console.log(1);");
}

}  // namespace
}  // namespace riviro::wifi::essais
