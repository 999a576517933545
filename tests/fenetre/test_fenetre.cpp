// The real window under Xvfb: the host's start-up and shell, observed from inside the page.
//
// The program starts the application exactly as the executable does, waits for the entry
// document, runs the tests inside the event loop and closes the window. Run it twice with the
// same profile: the first run writes to IndexedDB, the second (filter Persistance.Relecture*)
// reads it back.
#include "documents/documents.hpp"
#include "fichiers/enveloppe_sauvegarde.hpp"
#include "main/commandes_application.hpp"
#include "main/identite.hpp"
#include "main/shell.hpp"
#include "main/shell_fenetre.hpp"
#include "page.hpp"
#include "plateforme/chemins.hpp"

#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>

#include <boost/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace riviro {
namespace {

// Set by main()'s creation hook before it connects any load handler, because those handlers, and
// the tests they start, reach the page through it.
ShellFenetre* shellEnCours = nullptr;

// Blocks while iterating the main loop, so callbacks of the window can run inside this call.
boost::json::value page(const std::string& corps, unsigned delaiS = 30) {
  return test::executerDansPage(shellEnCours->vue(), corps, delaiS);
}

// The value of a page script that must not fail.
boost::json::value valeur(const std::string& corps) {
  // The result is an object with one of two keys, or with neither: JSON leaves out an undefined
  // member, so a script that returns nothing ends as a JSON null here.
  const boost::json::value resultat = page(corps);
  const auto* erreur = resultat.as_object().if_contains("erreur");
  EXPECT_EQ(erreur, nullptr) << corps << " -> " << resultat;
  const auto* v = resultat.as_object().if_contains("valeur");
  return v != nullptr ? *v : boost::json::value();
}

// The rejection text of a page script that must fail.
std::string rejet(const std::string& corps) {
  const boost::json::value resultat = page(corps);
  const auto* erreur = resultat.as_object().if_contains("erreur");
  EXPECT_NE(erreur, nullptr) << corps << " -> " << resultat;
  // EXPECT does not stop the function, so a script that wrongly succeeded falls through to an
  // empty text.
  return erreur != nullptr && erreur->is_string() ? std::string(erreur->get_string()) : "";
}

std::string titreDe(const std::vector<std::uint8_t>& html) {
  const std::string texte(html.begin(), html.end());
  const auto debut = texte.find("<title>");
  const auto fin = texte.find("</title>");
  // Only a plain tag without attributes is found. The empty text returned otherwise is refused by
  // the caller.
  if (debut == std::string::npos || fin == std::string::npos) {
    return "";
  }
  // 7 is the length of the opening tag. For "<title>AB</title>" debut is 0 and fin is 9, so 9 - 0
  // - 7 = 2 characters are taken from position 7.
  return texte.substr(debut + 7, fin - debut - 7);
}

TEST(Fenetre, DocumentEntreeServiParLaTable) {
  const auto entree = chercherDocument("/index.html", tableDocuments());
  ASSERT_TRUE(entree.has_value());
  const std::string titre = titreDe(entree->octets);
  // A page without a title also reports an empty document.title, so an empty expectation would
  // match the wrong page.
  ASSERT_FALSE(titre.empty());

  // The title is read from the embedded document and not written here, so changing the page's
  // title needs no change in this test.
  EXPECT_STREQ(webkit_web_view_get_uri(shellEnCours->vue()), "riviro://app/index.html");
  EXPECT_EQ(valeur("return document.title;"), boost::json::value(titre));
  EXPECT_EQ(valeur("return document.getElementById('root') !== null;"), true);
}

TEST(Fenetre, ReponsesDuSchemaPorteEnTetes) {
  // fetch() sees the type and the policy; an unknown path lands on the entry document.
  const auto reponse = valeur(R"(
    const r = await fetch('/favicon.svg');
    const inconnu = await fetch('/equipe');
    return { statut: r.status, type: r.headers.get('Content-Type'),
             politique: r.headers.get('Content-Security-Policy'),
             inconnu: (await inconnu.text()).includes('id="root"') };)");
  ASSERT_TRUE(reponse.is_object());
  EXPECT_EQ(reponse.at("statut"), 200);
  // Both expected headers come from the host's own functions. This checks that they reach the page
  // unchanged, not what they should say.
  EXPECT_EQ(reponse.at("type"), boost::json::value(typeMime("/favicon.svg")));
  EXPECT_EQ(reponse.at("politique"), boost::json::value(politiqueContenu()));
  EXPECT_EQ(reponse.at("inconnu"), true);
}

// Browsers expose crypto.subtle and crypto.randomUUID only in a secure context, and IndexedDB
// needs an origin that is not opaque. The application's own scheme must therefore have both
// properties, which a custom scheme does not get by default.
TEST(Fenetre, ContexteSecuriseAvecStockageEtCrypto) {
  const auto page = valeur(R"(
    return { origine: location.origin, securise: window.isSecureContext,
             indexedDB: typeof indexedDB === 'object' && indexedDB !== null,
             subtle: typeof crypto.subtle?.digest === 'function',
             uuid: typeof crypto.randomUUID === 'function' };)");
  EXPECT_EQ(page.at("origine"), "riviro://app");
  EXPECT_EQ(page.at("securise"), true);
  EXPECT_EQ(page.at("indexedDB"), true);
  EXPECT_EQ(page.at("subtle"), true);
  EXPECT_EQ(page.at("uuid"), true);
}

TEST(Fenetre, Base64DuMoteurStandard) {
  // Backups take the engine's Uint8Array.prototype.toBase64 when it has one: it must give the
  // standard padded text, the same as btoa, whatever the length modulo 3.
  const auto page = valeur(R"(
    const differences = [];
    for (const n of [0, 1, 2, 3, 4, 5, 259]) {
      const o = Uint8Array.from({ length: n }, (_, i) => (i * 37 + 11) % 256);
      const attendu = btoa(String.fromCharCode(...o));
      if (typeof o.toBase64 === 'function' && o.toBase64() !== attendu) differences.push(n);
    }
    return { natif: typeof Uint8Array.prototype.toBase64 === 'function', differences };)");
  EXPECT_TRUE(page.at("differences").as_array().empty()) << page;
  // An engine without the method leaves the list of differences empty and passes, so the run
  // prints which of the two cases it met.
  std::printf("  toBase64 du moteur : %s\n", page.at("natif").as_bool() ? "oui" : "non");
}

TEST(Fenetre, TailleMinimaleImposee) {
  // The test asked for a 200 x 200 default size; the minimum inner size wins.
  GtkWidget* vue = GTK_WIDGET(shellEnCours->vue());
  int largeur = 0;
  int hauteur = 0;
  // The size request is what was set on the view, so it can be compared exactly. The allocated
  // size below may be larger, so there the minimum is only a lower bound.
  gtk_widget_get_size_request(vue, &largeur, &hauteur);
  EXPECT_EQ(largeur, identite::LARGEUR_MIN);
  EXPECT_EQ(hauteur, identite::HAUTEUR_MIN);
  EXPECT_GE(gtk_widget_get_width(vue), identite::LARGEUR_MIN);
  EXPECT_GE(gtk_widget_get_height(vue), identite::HAUTEUR_MIN);
  // Measured again from inside, since the page lays itself out on these numbers and not on the
  // widget's.
  const auto interieur = valeur("return [window.innerWidth, window.innerHeight];");
  EXPECT_GE(interieur.at(0).to_number<int>(), identite::LARGEUR_MIN);
  EXPECT_GE(interieur.at(1).to_number<int>(), identite::HAUTEUR_MIN);
}

TEST(Fenetre, NavigationsHorsApplicationRefusees) {
  for (const char* permise : {"riviro://app/index.html", "riviro://app/", "riviro://app",
                              "about:blank", "blob:riviro://app/1b4e28ba", "data:text/plain,x"}) {
    EXPECT_TRUE(navigationPermise(permise)) << permise;
  }
  for (const char* refusee :
       {"https://example.org/", "http://127.0.0.1:47820/", "file:///etc/passwd",
        "riviro://autre/index.html", "riviro://application/", "blob:https://x/1"}) {
    EXPECT_FALSE(navigationPermise(refusee)) << refusee;
  }
  EXPECT_FALSE(navigationPermise(nullptr));
}

TEST(Pont, EtatServeurWifiAllerRetour) {
  const auto etat = valeur(R"(
    const texte = await window.__RIVIRO__.invoke('etat_serveur_wifi');
    return { memeObjet: window.__RIVIRO__ === window.__RIVIRO_INTERNE__,
             type: typeof texte, etat: JSON.parse(texte) };)");
  EXPECT_EQ(etat.at("memeObjet"), true);
  EXPECT_EQ(etat.at("type"), "string");
  // Expects a server that has not been started. The test that starts it is declared last, and
  // GoogleTest keeps the order of declaration unless asked to shuffle.
  EXPECT_EQ(etat.at("etat").at("actif"), false);
  EXPECT_EQ(etat.at("etat").at("port"), 47820);
  EXPECT_EQ(etat.at("etat").at("revision"), 1);
}

TEST(Pont, ErreursDesCommandesTransmisesTellesQuelles) {
  // The page receives, as the rejection text, exactly the French error of the command table.
  TableCommandes reference;
  // A second table with its own WifiRuntime gives the expected errors, so the direct calls below
  // do not go through the running application's runtime.
  enregistrerCommandesApplication(reference, std::make_shared<WifiRuntime>());
  struct Cas {
    const char* commande;
    const char* arguments;  // JSON, also read as JavaScript by the page
  };
  for (const Cas& cas :
       {Cas{"commande_inconnue", "{}"}, Cas{"revoquer_session_wifi", R"({"token": 5})"},
        Cas{"revoquer_session_wifi", "{}"}, Cas{"ouvrir_url_externe", R"({"url": null})"}}) {
    const ResultatCommande attendu =
        reference.appeler(cas.commande, boost::json::parse(cas.arguments));
    // The direct call must fail with a text first. An empty expectation would equal what rejet()
    // returns for a script that did not fail.
    ASSERT_FALSE(attendu.ok) << cas.commande << " " << cas.arguments;
    ASSERT_FALSE(attendu.erreur.empty());
    EXPECT_EQ(rejet(std::string("return await window.__RIVIRO__.invoke('") + cas.commande + "', " +
                    cas.arguments + ");"),
              attendu.erreur)
        << cas.commande << " " << cas.arguments;
  }
}

// Posts straight to the message handler instead of going through invoke, so that the host itself
// meets a bare string, a command that is not text, a missing command, null and an array.
TEST(Pont, MessagesMalFormesRefuses) {
  for (const char* message :
       {"'etat_serveur_wifi'", "{ commande: 3 }", "{ arguments: {} }", "null", "[1, 2]"}) {
    EXPECT_EQ(rejet(std::string("return await window.webkit.messageHandlers.riviro.postMessage(") +
                    message + ");"),
              "Message du pont invalide")
        << message;
  }
}

TEST(Pont, ArgumentsNonClonablesNeBloquentPas) {
  // A function among the arguments is dropped on the way; the call still settles.
  const auto texte =
      valeur("return await window.__RIVIRO__.invoke('etat_serveur_wifi', { rappel: () => 1 });");
  EXPECT_TRUE(texte.is_string());
  // An object that contains itself has no JSON form. Only the presence of an error text is
  // checked, not its wording.
  const auto cycle = rejet(
      "const a = {}; a.a = a; return await window.__RIVIRO__.invoke('etat_serveur_wifi', a);");
  EXPECT_FALSE(cycle.empty());
}

TEST(Pont, SauvegardeChiffreeEcriteParLHote) {
  // A backup of 5,000 records (about 675 encrypted bytes each) crosses the window's bridge as
  // the envelope's parts, and the host writes the very envelope the page would write.
  // RIVIRO_FENETRE_FICHES sets another count (bench/sauvegarde/pont_fenetre.sh).
  const char* demande = std::getenv("RIVIRO_FENETRE_FICHES");
  // Text that does not begin with a number gives 0, which the next assertion refuses.
  const long fiches = demande != nullptr ? std::strtol(demande, nullptr, 10) : 5000;
  ASSERT_GT(fiches, 0);
  // 'QUJD' is the base64 of "ABC", so 225 repeats make 900 characters for 675 bytes. The default
  // 5,000 records give 4,500,000 characters, or 3,375,000 bytes once decoded. page() is called
  // directly because valeur() has no parameter for the longer limit of 600 seconds.
  const auto r = page(R"(
    const donneesBase64 = 'QUJD'.repeat()" +
                          std::to_string(fiches * 225) + R"();
    const debut = performance.now();
    const chemin = await window.__RIVIRO__.invoke('enregistrer_sauvegarde_locale', {
      dossierApp: 'RIVIRO Pro', nomFichier: 'sec-sauvegarde-1765000000000.riviro.json',
      iterations: 600000, selBase64: 'AAECAwQFBgcICQoLDA0ODw==', ivBase64: 'yMnKy8zNzs/Q0dLT',
      donneesBase64 });
    return { chemin, ms: performance.now() - debut, base64: donneesBase64.length };)",
                      600);
  ASSERT_NE(r.as_object().if_contains("valeur"), nullptr) << r;
  const auto& v = r.at("valeur");
  const std::filesystem::path chemin(std::string(v.at("chemin").as_string()));
  fichiers::PartiesEnveloppe parties;
  parties.iterations = 600000;
  // The salt and the IV went out as base64. They are rebuilt here as raw bytes, 16 of them from 0
  // to 15 and 12 from 200 to 211, and must stay in step with the two literals in the script.
  for (int i = 0; i < 16; ++i) {
    parties.sel.push_back(static_cast<char>(i));
  }
  for (int i = 200; i < 212; ++i) {
    parties.iv.push_back(static_cast<char>(i));
  }
  for (long i = 0; i < fiches * 225; ++i) {
    parties.donnees += "ABC";
  }
  std::ifstream fichier(chemin, std::ios::binary);
  const std::string ecrit((std::istreambuf_iterator<char>(fichier)),
                          std::istreambuf_iterator<char>());
  // EXPECT_TRUE on the comparison, rather than EXPECT_EQ, keeps a failure from printing several
  // megabytes of text. Only the size is shown.
  EXPECT_TRUE(ecrit == fichiers::texteEnveloppe(parties)) << ecrit.size() << " octets";
  // Reached even when the comparison failed, since EXPECT does not stop the test, so the large
  // file is not left in the profile.
  std::filesystem::remove(chemin);
  std::printf(
      "  %ld fiches : %.1f Mo de base64 par le pont, enveloppe de %.1f Mo écrite en %.0f ms\n",
      fiches, v.at("base64").to_number<double>() / 1e6, static_cast<double>(ecrit.size()) / 1e6,
      v.at("ms").to_number<double>());
}

// Placed in front of a script, it leaves two names for it: base, the open database, and attendre,
// which turns a request into a promise. The store is created in onupgradeneeded, which runs when
// the database is new. A later run at the same version 1 opens it with its content untouched.
constexpr const char* OUVRIR_BASE = R"(
  const base = await new Promise((ok, ko) => {
    const r = indexedDB.open('riviro-test-fenetre', 1);
    r.onupgradeneeded = () => r.result.createObjectStore('valeurs');
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });
  const attendre = (r) => new Promise((ok, ko) => { r.onsuccess = () => ok(r.result);
                                                     r.onerror = () => ko(r.error); });)";

// Pasted between single quotes in the writing script, so it must hold no apostrophe or backslash.
// Both runs must be built with the same text.
constexpr const char* VALEUR_PERSISTANTE = "écrite avant le redémarrage";

TEST(Persistance, EcritureAvantRedemarrage) {
  // The old value is read and the new one written in one transaction. Awaiting the get is possible
  // because the continuation runs while the request's success event keeps the transaction active.
  // Awaiting something unrelated there would let it commit before the put. Waiting for oncomplete
  // means the value is committed before the window can close.
  const auto avant = valeur(std::string(OUVRIR_BASE) + R"(
    const t = base.transaction('valeurs', 'readwrite');
    const precedente = await attendre(t.objectStore('valeurs').get('cle'));
    t.objectStore('valeurs').put(')" +
                            VALEUR_PERSISTANTE + R"(', 'cle');
    await new Promise((ok, ko) => { t.oncomplete = ok; t.onerror = () => ko(t.error); });
    base.close();
    return precedente ?? null;)");
  // The key must be absent beforehand. Otherwise the second run could read back a value left by an
  // older one.
  EXPECT_TRUE(avant.is_null()) << "the profile was not fresh: " << avant;

  // The profile's data folder is found with the same identifier constant as the application's, so
  // this also shows that the run used the expected place on disk.
  const auto profil = plateforme::dossiersProfil(std::string(identite::IDENTIFIANT));
  ASSERT_TRUE(profil.has_value());
  EXPECT_TRUE(std::filesystem::is_directory(profil->donnees)) << profil->donnees;
}

// Shows persistence only when run in a second process through the filter. In the same process as
// the writing test it reads back what that test has just stored.
TEST(Persistance, RelectureApresRedemarrage) {
  const auto apres = valeur(std::string(OUVRIR_BASE) + R"(
    const lue = await attendre(base.transaction('valeurs').objectStore('valeurs').get('cle'));
    base.close();
    return lue ?? null;)");
  EXPECT_EQ(apres, boost::json::value(VALEUR_PERSISTANTE));
}

// Slow readers of a large snapshot are still connected when the window closes: the process must
// not wait for them (main() measures the closing).
std::vector<int> lecteursLents;
// Taken in lancerTests() just before the window is closed and read by main() once the application
// has returned.
std::chrono::steady_clock::time_point fermetureDemandee;

// Returns a connected socket that the caller owns, or -1. With a tampon of 0 the system's buffer
// size is kept. A positive one is set before connect(), because the receive window is negotiated
// during the connection.
int connecterBoucleLocale(std::uint16_t port, int tampon) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (tampon > 0)
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &tampon, sizeof tampon);
  // Limits each recv() to 5 seconds, so a read loop also ends when the server keeps the connection
  // open.
  timeval delai{5, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  // Also covers a failed socket(): connect() on -1 fails, and the caller gets -1 in both cases.
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// Helpers of the page scripts below: wait for a condition, find by test id, type into a field
// the way the interface's own inputs read it.
constexpr const char* OUTILS_PAGE = R"(
    const attendre = async (f, ms = 20000) => {
      for (const fin = Date.now() + ms; ; await new Promise((ok) => setTimeout(ok, 50))) {
        const v = f();
        if (v) return v;
        if (Date.now() > fin) throw new Error('délai dépassé : ' + f);
      }
    };
    const q = (id) => document.querySelector(`[data-testid="${id}"]`);
    const saisir = (champ, texte) => {
      const proto = Object.getPrototypeOf(champ);
      Object.getOwnPropertyDescriptor(proto, 'value').set.call(champ, texte);
      champ.dispatchEvent(new Event(champ.tagName === 'SELECT' ? 'change' : 'input',
                                    { bubbles: true }));
    };)";

// Opens a new contract form and types `texte` into it, the focus left in the field; returns
// where the page is.
constexpr const char* FORMULAIRE_TAPE = R"(
    (await attendre(() => q('ajouter-module1'))).click();
    const champ = await attendre(() => q('champ-nom_client'));
    champ.focus();
    saisir(champ, texte);
    await new Promise((ok) => setTimeout(ok, 200));
    return { adresse: location.href, niveau: history.state?.riviroNiveau };)";

// After a Back: the page is still the program's, asking about the typed text, which stays.
// (Abandoning keeps a new record's draft: the next form starts from it.)
constexpr const char* QUESTION_PUIS_ABANDON = R"(
    await attendre(() => q('modal-protection-saisie'));
    const texte = q('champ-nom_client').value;
    q('btn-abandonner-saisie').click();
    await attendre(() => !q('champ-nom_client'));
    return { adresse: location.href, texte };)";

// The engine's own Back (what a back gesture does in the window), then Alt+Left typed on the
// X display, from a form with typed text: the page stays the program's, which asks first.
TEST(Retour, LeRetourResteDansLeProgramme) {
  const auto debut = valeur(std::string(OUTILS_PAGE) + R"(
    await attendre(() => q('init-identifiant') || q('tableau-de-bord') || q('ecran-connexion'));
    if (q('init-identifiant')) {
      saisir(q('init-identifiant'), 'Patron');
      saisir(q('init-pin'), '482913');
      q('init-creer').click();
    }
    (await attendre(() => q('laterale-module1'))).click();
    return true;)");
  ASSERT_EQ(debut, true);

  const auto parMoteur =
      valeur(std::string(OUTILS_PAGE) + "const texte = 'Tapé avant le retour';" + FORMULAIRE_TAPE);
  ASSERT_TRUE(parMoteur.is_object()) << parMoteur;
  EXPECT_GE(parMoteur.at("niveau").to_number<int>(), 2) << parMoteur;
  ASSERT_TRUE(webkit_web_view_can_go_back(shellEnCours->vue()));
  webkit_web_view_go_back(shellEnCours->vue());
  auto apres = valeur(std::string(OUTILS_PAGE) + QUESTION_PUIS_ABANDON);
  EXPECT_EQ(apres.at("adresse"), parMoteur.at("adresse"));
  EXPECT_EQ(apres.at("texte"), "Tapé avant le retour");

  const auto parClavier =
      valeur(std::string(OUTILS_PAGE) + "const texte = 'Tapé avant Alt+Gauche';" + FORMULAIRE_TAPE);
  ASSERT_TRUE(parClavier.is_object()) << parClavier;
  // Typed while the page waits below, so that the key arrives inside the event loop.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(std::system("xdotool key --clearmodifiers alt+Left"), 0);
  }).detach();
  apres = valeur(std::string(OUTILS_PAGE) + QUESTION_PUIS_ABANDON);
  EXPECT_EQ(apres.at("adresse"), parClavier.at("adresse"));
  EXPECT_EQ(apres.at("texte"), "Tapé avant Alt+Gauche");
}

// Ctrl+N reaches the page in the window (a browser keeps it for itself) and opens a new record;
// Escape closes that clean form again.
TEST(Raccourcis, CtrlNPuisEchapDansLaFenetre) {
  // Each key is typed while the page waits below for what it does.
  const auto taper = [](const char* touches) {
    std::thread([commande = std::string("xdotool key --clearmodifiers ") + touches] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(std::system(commande.c_str()), 0);
    }).detach();
  };
  taper("ctrl+n");
  EXPECT_EQ(
      valeur(std::string(OUTILS_PAGE) + "return !!(await attendre(() => q('champ-nom_client')));"),
      true);
  taper("Escape");
  EXPECT_EQ(
      valeur(std::string(OUTILS_PAGE) + "return await attendre(() => !q('champ-nom_client'));"),
      true);
}

// Printing from the A4 preview goes through the system's print dialog, which the user may
// take longer to answer than the hidden frame lives. Answered with the file printer, the PDF
// holds the document on A4, not the program's screen.
struct ReponseImpression {
  std::string uri;
  bool vu = false;
  bool repondu = false;
  std::string imprimante;
  std::chrono::steady_clock::time_point vuLe;
};

constexpr auto REFLEXION_UTILISATEUR = std::chrono::milliseconds(4000);

gboolean repondreDialogueImpression(gpointer donnees) {
  auto* r = static_cast<ReponseImpression*>(donnees);
  GtkWidget* dialogue = nullptr;
  GListModel* fenetres = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(fenetres); ++i) {
    auto* f = static_cast<GtkWidget*>(g_list_model_get_item(fenetres, i));
    g_object_unref(f);  // the list keeps its own reference
    if (std::string_view(G_OBJECT_TYPE_NAME(f)) == "GtkPrintUnixDialog" &&
        gtk_widget_get_visible(f)) {
      dialogue = f;
    }
  }
  if (dialogue == nullptr) {
    return r->repondu ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
  }
  const auto maintenant = std::chrono::steady_clock::now();
  if (!r->vu) {
    // What the user does first: pick the file printer in the list (its name is the toolkit's
    // own, translated: the test runs without a locale).
    r->vu = true;
    r->vuLe = maintenant;
    GtkPrintSettings* choix = gtk_print_settings_new();
    gtk_print_settings_set_printer(choix, "Print to File");
    gtk_print_settings_set(choix, GTK_PRINT_SETTINGS_OUTPUT_URI, r->uri.c_str());
    gtk_print_settings_set(choix, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    g_object_set(dialogue, "print-settings", choix, nullptr);
    g_object_unref(choix);
  }
  GObject* imprimante = nullptr;
  g_object_get(dialogue, "selected-printer", &imprimante, nullptr);
  const bool details = imprimante != nullptr && gtk_printer_has_details(GTK_PRINTER(imprimante));
  if (imprimante != nullptr && !details) {
    gtk_printer_request_details(GTK_PRINTER(imprimante));
  }
  if (maintenant - r->vuLe < REFLEXION_UTILISATEUR || imprimante == nullptr || !details) {
    g_clear_object(&imprimante);
    return G_SOURCE_CONTINUE;
  }
  gchar* nom = nullptr;
  g_object_get(imprimante, "name", &nom, nullptr);
  r->imprimante = nom != nullptr ? nom : "";
  g_free(nom);
  g_object_unref(imprimante);
  r->repondu = true;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_dialog_response(GTK_DIALOG(dialogue), GTK_RESPONSE_OK);  // the dialog's "Imprimer"
  G_GNUC_END_IGNORE_DEPRECATIONS
  return G_SOURCE_REMOVE;
}

std::string sortieDe(const std::string& commande) {
  std::string texte;
  if (FILE* f = popen(commande.c_str(), "r"); f != nullptr) {
    char tampon[4096];
    for (std::size_t n; (n = fread(tampon, 1, sizeof tampon, f)) > 0;) {
      texte.append(tampon, n);
    }
    pclose(f);
  }
  return texte;
}

TEST(Impression, ApercuImprimeParLeDialogueDuSysteme) {
  const std::filesystem::path pdf =
      std::filesystem::path(g_get_user_cache_dir()) / "impression-essai.pdf";
  std::filesystem::remove(pdf);
  ReponseImpression reponse;
  gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
  reponse.uri = uri;
  g_free(uri);
  const guint veille = g_timeout_add(100, repondreDialogueImpression, &reponse);

  const auto ouvert = valeur(std::string(OUTILS_PAGE) + R"(
    (await attendre(() => q('btn-parametres'))).click();
    (await attendre(() => q('generer-exemples'))).click();
    await new Promise((ok) => setTimeout(ok, 1500));
    (await attendre(() => q('laterale-module1'))).click();
    await attendre(() => q('btn-outils-mobile') || q('apercu-module1'));
    q('btn-outils-mobile')?.click();  // the window's smallest size has the phone's drawer
    await attendre(() => q('apercu-module1') && !q('apercu-module1').disabled);
    (await attendre(() => q('apercu-module1'))).click();
    (await attendre(() => q('apercu-imprimer'))).click();
    return true;)");
  ASSERT_EQ(ouvert, true);

  // The dialog opens, waits for the "user", prints; the file is complete once its size holds.
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  std::uintmax_t taille = 0;
  int stable = 0;
  while (std::chrono::steady_clock::now() < fin && stable < 10) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::error_code e;
    const auto t = std::filesystem::file_size(pdf, e);
    stable = !e && t > 0 && t == taille ? stable + 1 : 0;
    taille = e ? 0 : t;
  }
  if (!reponse.repondu) {
    g_source_remove(veille);
  }
  ASSERT_TRUE(reponse.vu) << "the system's print dialog never opened";
  ASSERT_TRUE(reponse.repondu) << "no printer was offered";
  ASSERT_GT(taille, 0u) << "nothing printed to " << pdf << " with " << reponse.imprimante;

  const std::string texte = sortieDe("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_NE(texte.find("CONTRATS DE GARDIENNAGE"), std::string::npos) << texte;
  EXPECT_EQ(texte.find("Masquer menu"), std::string::npos) << "the screen was printed: " << texte;
  // The list's statement is landscape: the paper is A4 turned, not portrait with the page
  // squeezed into it.
  const std::string infos = sortieDe("pdfinfo '" + pdf.string() + "'");
  EXPECT_NE(infos.find("(A4)"), std::string::npos) << infos;
  double largeur = 0;
  double hauteur = 0;
  const auto taillePage = infos.find("Page size:");
  ASSERT_NE(taillePage, std::string::npos) << infos;
  std::sscanf(infos.c_str() + taillePage, "Page size: %lf x %lf", &largeur, &hauteur);
  const auto rotation = infos.find("Page rot:");
  const bool tournee =
      rotation != std::string::npos && (infos.compare(rotation, 14, "Page rot:     90") == 0 ||
                                        infos.compare(rotation, 15, "Page rot:     270") == 0);
  EXPECT_TRUE(largeur > hauteur || tournee) << infos;

  valeur(std::string(OUTILS_PAGE) + R"(
    document.querySelector('[data-testid="fermer-apercu"]')?.click();
    return true;)");
}

// Leaves the server running and its readers connected on purpose. The closing time is judged
// later, in main(), when the list of readers is not empty.
TEST(Fermeture, ServeurEnMarcheAvecLecteursLents) {
  // 5,000 records with 1,000 letters each make a snapshot of more than 5 MB, far more than the
  // readers' small receive buffers can take, so the answers stay unfinished. Port 0 is requested
  // and the port to connect to is taken from the returned status.
  const auto port = valeur(R"(
    const fiches = Array.from({ length: 5000 }, (_, i) => ({ id: 'f' + i, version_enregistrement: 1,
                                                           observations: 'a'.repeat(1000) }));
    const snapshot = { comptes: [{ id: 'g', identifiant: 'gerant', role: 'lecteur',
                                   pin_hash_hex: 'p', actif: true }],
                       tables: { module1: fiches } };
    const statut = await window.__RIVIRO__.invoke('demarrer_serveur_wifi',
      { port: 0, snapshotJson: JSON.stringify(snapshot) });
    return JSON.parse(statut).port;)");
  ASSERT_TRUE(port.is_number());
  const auto numero = static_cast<std::uint16_t>(port.to_number<int>());

  // Must match the identifiant and pin_hash_hex of the account in the snapshot above, or no token
  // comes back.
  const std::string corps = R"({"identifiant":"gerant","pin_hash_hex":"p"})";
  const std::string login = "POST /api/wifi/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/json\r\nContent-Length: " +
                            std::to_string(corps.size()) + "\r\n\r\n" + corps;
  const int s = connecterBoucleLocale(numero, 0);
  ASSERT_GE(s, 0);
  send(s, login.data(), login.size(), MSG_NOSIGNAL);
  std::string reponse;
  char tampon[4096];
  // Reads until the server closes the connection or the receive limit expires. Both give a result
  // of 0 or less and end the loop.
  for (ssize_t n; (n = recv(s, tampon, sizeof tampon, 0)) > 0;)
    reponse.append(tampon, static_cast<std::size_t>(n));
  close(s);
  const auto debutCorps = reponse.find("\r\n\r\n");
  ASSERT_NE(debutCorps, std::string::npos) << reponse;
  // The body starts 4 characters after the position found, past the blank line that ends the
  // headers.
  const std::string jeton(
      boost::json::parse(reponse.substr(debutCorps + 4)).at("token").as_string());

  const std::string demande = "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Authorization: Bearer " +
                              jeton + "\r\n\r\n";
  // Twenty connections ask for the snapshot with a requested receive buffer of 4,096 bytes. Their
  // descriptors go into the list so that they stay open after the test ends, as a local socket
  // closed here would end the situation under test.
  for (int i = 0; i < 20; ++i) {
    const int lecteur = connecterBoucleLocale(numero, 4096);
    ASSERT_GE(lecteur, 0);
    send(lecteur, demande.data(), demande.size(), MSG_NOSIGNAL);
    lecteursLents.push_back(lecteur);  // read nothing, close nothing
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the answers are being written
}

// ---------------------------------------------------------------------------------------------

constexpr guint DELAI_CHARGEMENT_S = 60;
/// Longest time from the window's closing to the end of the start-up function, server stopped.
constexpr auto FERMETURE_MAX = std::chrono::seconds(2);

// Shared by main() and the callbacks by address, so it must outlive the event loop. statut starts
// as a failure, so a run whose tests never began does not exit with 0. lancee lets the load
// handler and the timeout exclude each other.
struct Execution {
  int statut = 1;
  bool lancee = false;
};

gboolean lancerTests(gpointer donnees) {
  auto* execution = static_cast<Execution*>(donnees);
  // The tests run inside this idle callback, and their page scripts iterate the same main loop
  // again from here.
  execution->statut = RUN_ALL_TESTS();
  // Taken after the last test, so that the measured time holds the closing and not the tests.
  fermetureDemandee = std::chrono::steady_clock::now();
  shellEnCours->fermer();
  return G_SOURCE_REMOVE;
}

void surChargement(WebKitWebView*, WebKitLoadEvent evenement, gpointer donnees) {
  auto* execution = static_cast<Execution*>(donnees);
  // The signal reports several stages of a load and comes again for later loads. The flag keeps
  // the tests to one run.
  if (evenement == WEBKIT_LOAD_FINISHED && !execution->lancee) {
    execution->lancee = true;
    // Deferred to an idle callback so that the signal handler returns first. Running the tests
    // here would iterate the loop from within WebKit's own emission.
    g_idle_add(lancerTests, execution);
  }
}

gboolean chargementTropLong(gpointer donnees) {
  auto* execution = static_cast<Execution*>(donnees);
  if (!execution->lancee) {
    // Set so that a load finishing late cannot start the tests in a window that is closing. statut
    // keeps its initial 1, which is what makes the process fail.
    execution->lancee = true;
    ADD_FAILURE() << "the entry document did not finish loading";
    shellEnCours->fermer();
  }
  return G_SOURCE_REMOVE;
}

// --mesure-demarrage (bench/demarrage.sh): prints the time from the process's start to the
// entry document's load, then closes the window. The kernel counts the start in clock ticks.
double millisecondesDepuisLeLancement() {
  std::ifstream stat("/proc/self/stat");
  std::string ligne;
  std::getline(stat, ligne);
  // The second field is the program's name in parentheses and may itself hold spaces or
  // parentheses, so the search goes for the last one. Skipping ") " puts the stream at field 3.
  std::istringstream champs(ligne.substr(ligne.rfind(')') + 2));
  std::string champ;
  // Reading fields 3 to 22 means 20 words. Each overwrites the one before, so the start time is
  // what remains in champ.
  for (int i = 3; i <= 22; ++i) {  // field 22: start time after boot
    champs >> champ;
  }
  // At 100 ticks per second, a start at 123456 ticks is 1234.56 seconds after boot, and the result
  // cannot be finer than 10 ms.
  const double debutS = std::stod(champ) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec maintenant{};
  // The kernel's start time includes time spent suspended. CLOCK_MONOTONIC leaves that out and
  // would give too small a difference after a suspend.
  clock_gettime(CLOCK_BOOTTIME, &maintenant);
  const double maintenantS = static_cast<double>(maintenant.tv_sec) + maintenant.tv_nsec / 1e9;
  return (maintenantS - debutS) * 1000.0;
}

// Takes the place of surChargement() when measuring, so no test runs. The time is read in the
// signal itself, before the deferred closing can add to it.
void mesurerChargement(WebKitWebView*, WebKitLoadEvent evenement, gpointer donnees) {
  auto* execution = static_cast<Execution*>(donnees);
  if (evenement == WEBKIT_LOAD_FINISHED && !execution->lancee) {
    execution->lancee = true;
    std::printf("demarrage_ms %.0f\n", millisecondesDepuisLeLancement());
    std::fflush(stdout);
    // Reaching the load is the whole success condition. Without it the initial 1 remains.
    execution->statut = 0;
    g_idle_add(
        [](gpointer) {
          shellEnCours->fermer();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
}

// --fermeture-utilisateur {lente|muette}: a close the user asks for (the signal a window
// manager's close button raises). The page's `riviroAvantFermeture` answers after 1.5 s
// ("lente", after writing to IndexedDB) or never ("muette"); main() checks that the window
// waited for the answer, and never longer than the host's limit.
std::chrono::steady_clock::time_point fermetureUtilisateur;
// Only "lente" is compared, so any other word selects the page that never answers and its bounds.
std::string modeFermeture;

// The closing "return true" gives the caller a "valeur", its sign that the handler was installed.
// The 1500 ms wait is tied to the lower bound in verifierFermetureUtilisateur().
constexpr const char* PAGE_LENTE = R"(
  window.riviroAvantFermeture = async () => {
    await new Promise((ok) => setTimeout(ok, 1500));
    localStorage.setItem('fermeture', 'faite');
    return { etat: 'faite' };
  };
  return true;)";
// Kept reachable: WebKit ends the wait early for a pending promise the page dropped.
constexpr const char* PAGE_MUETTE = R"(
  window.attenteSansFin = new Promise(() => {});
  window.riviroAvantFermeture = () => window.attenteSansFin;
  return true;)";

// --fermeture-utilisateur saisie: a form holds typed text (a real key typed on the display,
// which the engine needs before it asks anything) when the user closes the window. Our French
// question must appear; "Continuer la saisie" keeps the window and the text; a second close
// answered "Fermer quand même" closes it.
struct FermetureAvecSaisie {
  int questions = 0;
  bool texteGardeApresRester = false;
  bool fermeeApresQuitter = false;
  std::string texteQuestion;
} saisieEnCours;

GtkWidget* widgetNomme(GtkWidget* racine, std::string_view nom) {
  if (racine == nullptr || nom == gtk_widget_get_name(racine)) {
    return racine;
  }
  for (GtkWidget* e = gtk_widget_get_first_child(racine); e != nullptr;
       e = gtk_widget_get_next_sibling(e)) {
    if (GtkWidget* trouve = widgetNomme(e, nom); trouve != nullptr) {
      return trouve;
    }
  }
  return nullptr;
}

GtkWidget* attendreQuestion() {
  const auto fin = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(ShellFenetre::DELAI_FERMETURE_MS + 5000);
  while (std::chrono::steady_clock::now() < fin) {
    GListModel* fenetres = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(fenetres); ++i) {
      auto* f = static_cast<GtkWidget*>(g_list_model_get_item(fenetres, i));
      g_object_unref(f);  // the list keeps its own reference
      if (std::string_view(gtk_widget_get_name(f)) == NOM_QUESTION_FERMETURE &&
          gtk_widget_get_visible(f)) {
        return f;
      }
    }
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

void repondreQuestion(const char* bouton) {
  GtkWidget* question = attendreQuestion();
  if (question == nullptr) {
    return;
  }
  ++saisieEnCours.questions;
  // The text is the label that wraps; its presence is what the user reads.
  std::function<void(GtkWidget*)> lire = [&lire](GtkWidget* w) {
    if (GTK_IS_LABEL(w) && gtk_label_get_wrap(GTK_LABEL(w))) {
      saisieEnCours.texteQuestion = gtk_label_get_text(GTK_LABEL(w));
    }
    for (GtkWidget* e = gtk_widget_get_first_child(w); e != nullptr;
         e = gtk_widget_get_next_sibling(e)) {
      lire(e);
    }
  };
  lire(question);
  GtkWidget* cible = widgetNomme(question, bouton);
  if (cible != nullptr) {
    g_signal_emit_by_name(cible, "clicked");
  }
}

void fermerAvecSaisie() {
  const auto r = page(std::string(OUTILS_PAGE) + R"(
    await attendre(() => q('init-identifiant') || q('laterale-module1') || q('ecran-connexion'));
    if (q('init-identifiant')) {
      saisir(q('init-identifiant'), 'Patron');
      saisir(q('init-pin'), '482913');
      q('init-creer').click();
    } else if (q('ecran-connexion')) {
      saisir(q('connexion-pin'), '482913');
      q('connexion-deverrouiller').click();
    }
    (await attendre(() => q('laterale-module1'))).click();
    const texte = 'Tapé avant la fermeture';)" +
                      FORMULAIRE_TAPE);
  if (!r.as_object().contains("valeur")) {
    std::printf("ÉCHEC : formulaire non ouvert : %s\n", boost::json::serialize(r).c_str());
    return;
  }
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::system("xdotool type --delay 40 xy");
  }).detach();
  page(std::string(OUTILS_PAGE) +
       "await attendre(() => q('champ-nom_client').value.endsWith('xy')); return true;");

  gtk_window_close(shellEnCours->fenetre());
  repondreQuestion("question-fermeture-rester");
  const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < fin) {
    g_main_context_iteration(nullptr, FALSE);
  }
  if (shellEnCours->fenetre() != nullptr) {
    const auto texte = page(std::string(OUTILS_PAGE) + "return q('champ-nom_client').value;");
    saisieEnCours.texteGardeApresRester =
        texte.as_object().contains("valeur") && texte.at("valeur") == "Tapé avant la fermeturexy";
    gtk_window_close(shellEnCours->fenetre());
    repondreQuestion("question-fermeture-quitter");
    saisieEnCours.fermeeApresQuitter = true;  // checked once the loop has ended
  }
}

int verifierFermetureAvecSaisie() {
  std::printf("questions : %d ; texte gardé après « Continuer la saisie » : %s\n",
              saisieEnCours.questions, saisieEnCours.texteGardeApresRester ? "oui" : "non");
  std::printf("texte de la question : %s\n", saisieEnCours.texteQuestion.c_str());
  const bool ok = saisieEnCours.questions == 2 && saisieEnCours.texteGardeApresRester &&
                  saisieEnCours.fermeeApresQuitter &&
                  saisieEnCours.texteQuestion == TEXTE_QUESTION_FERMETURE;
  if (!ok) {
    std::printf("ÉCHEC : la fermeture avec une saisie en cours n'a pas suivi la réponse\n");
  }
  return ok ? 0 : 1;
}

void fermerCommeUtilisateur(WebKitWebView*, WebKitLoadEvent evenement, gpointer donnees) {
  auto* execution = static_cast<Execution*>(donnees);
  if (evenement != WEBKIT_LOAD_FINISHED || execution->lancee) {
    return;
  }
  execution->lancee = true;
  if (modeFermeture == "saisie") {
    g_idle_add(
        [](gpointer) {
          fermerAvecSaisie();
          return G_SOURCE_REMOVE;
        },
        nullptr);
    return;
  }
  g_idle_add(
      [](gpointer d) {
        auto* ex = static_cast<Execution*>(d);
        const auto r = page(modeFermeture == "lente" ? PAGE_LENTE : PAGE_MUETTE);
        ex->statut = r.as_object().contains("valeur") ? 0 : 1;
        fermetureUtilisateur = std::chrono::steady_clock::now();
        gtk_window_close(shellEnCours->fenetre());  // emits "close-request"
        return G_SOURCE_REMOVE;
      },
      execution);
}

int verifierFermetureUtilisateur(int statut) {
  if (modeFermeture == "saisie") {
    return verifierFermetureAvecSaisie();
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - fermetureUtilisateur)
                      .count();
  std::printf("fermeture demandée (page %s) : %lld ms\n", modeFermeture.c_str(),
              static_cast<long long>(ms));
  const long long limite = ShellFenetre::DELAI_FERMETURE_MS;
  const bool attendue = modeFermeture == "lente" ? ms >= 1400 && ms < limite
                                                 : ms >= limite - 100 && ms < limite + 2000;
  if (!attendue) {
    std::printf("ÉCHEC : fermeture hors des bornes attendues\n");
    return 1;
  }
  return statut;
}

}  // namespace
}  // namespace riviro

int main(int argc, char** argv) {
  // Needs the mode as a second argument. Without it the option is not recognised here and the
  // ordinary tests run.
  if (argc > 2 && std::string_view(argv[1]) == "--fermeture-utilisateur") {
    riviro::modeFermeture = argv[2];
    riviro::Execution execution;
    riviro::OptionsShell options;
    // The hook captures execution by reference, and the signal keeps its address. Both stay valid
    // because demarrerApplication() returns only after the window has closed.
    options.apresCreation = [&execution](riviro::ShellFenetre& shell) {
      riviro::shellEnCours = &shell;
      g_signal_connect(shell.vue(), "load-changed", G_CALLBACK(riviro::fermerCommeUtilisateur),
                       &execution);
    };
    const int demarrage = riviro::demarrerApplication(riviro::tableDocuments(), options);
    // A start-up failure comes first, since there may then be no closing time to judge.
    return demarrage != 0 ? demarrage : riviro::verifierFermetureUtilisateur(execution.statut);
  }
  const bool mesure = argc > 1 && std::string_view(argv[1]) == "--mesure-demarrage";
  testing::InitGoogleTest(&argc, argv);
  riviro::Execution execution;
  riviro::OptionsShell options;
  options.apresCreation = [&execution, mesure](riviro::ShellFenetre& shell) {
    // Must come before the signals are connected, as their handlers use this pointer.
    riviro::shellEnCours = &shell;
    if (mesure) {
      g_signal_connect(shell.vue(), "load-changed", G_CALLBACK(riviro::mesurerChargement),
                       &execution);
      // Measuring keeps the normal window size and sets no loading timeout, so that the start-up
      // is timed as the user meets it.
      return;
    }
    gtk_window_set_default_size(shell.fenetre(), 200, 200);
    g_signal_connect(shell.vue(), "load-changed", G_CALLBACK(riviro::surChargement), &execution);
    // Left pending when the load succeeds. If it fires during long tests, it finds lancee set and
    // only removes itself.
    g_timeout_add_seconds(riviro::DELAI_CHARGEMENT_S, riviro::chargementTropLong, &execution);
  };
  const int demarrage = riviro::demarrerApplication(riviro::tableDocuments(), options);
  // Empty when a filter left out the slow readers' test or when it failed before connecting, and
  // then the closing is not judged.
  if (!riviro::lecteursLents.empty()) {
    const auto duree = std::chrono::steady_clock::now() - riviro::fermetureDemandee;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duree).count();
    std::printf("fermeture avec %zu lecteurs lents connectés : %lld ms\n",
                riviro::lecteursLents.size(), static_cast<long long>(ms));
    if (duree > riviro::FERMETURE_MAX) {
      std::printf("ÉCHEC : la fermeture a pris plus de 2 s\n");
      // Overrides the status of the tests, which were already finished when the closing began and
      // could not report it.
      return 1;
    }
  }
  return demarrage != 0 ? demarrage : execution.statut;
}
