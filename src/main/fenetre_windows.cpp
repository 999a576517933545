// riviro_zurovaro_zeriro.exe: the Windows edition. The host serves the interface and its
// command bridge on 127.0.0.1 at its own fixed port and shows it in Microsoft Edge (else
// Chrome) as an application window with a profile of its own. The program ends when that
// window's browser ends; a second start opens the window again.
//
//   riviro_zurovaro_zeriro.exe            the program
//   riviro_zurovaro_zeriro.exe --essai    tests: prints "RIVIRO_FENETRE {address}" instead of
//                                         starting a browser, and ends when its input closes
#include "documents/documents.hpp"
#include "fichiers/nom_fichier.hpp"
#include "main/commandes_application.hpp"
#include "main/contexte.hpp"
#include "main/etats_partages.hpp"
#include "main/identite.hpp"
#include "main/navigateur_windows.hpp"
#include "main/pont_local.hpp"
#include "main/shell.hpp"
#include "plateforme/chemins.hpp"
#include "plateforme/texte_windows.hpp"
#include "wifi/boucle_serveur.hpp"
#include "wifi/reseau.hpp"
#include "wifi/securite.hpp"
#include "wifi/wifi_runtime.hpp"

#include <shellapi.h>

#include <memory>
#include <string>
#include <thread>

namespace {

using namespace riviro;

const std::wstring NOM_VERROU = L"Local\\RIVIRO-com.riviro.zurovaro-privee";
const std::wstring NOM_ROUVRIR = L"Local\\RIVIRO-com.riviro.zurovaro-privee-rouvrir";
constexpr std::string_view DOSSIER_PAQUET = "com.riviro.zurovaro_zeriro";

bool modeEssai = false;

void ecrire(DWORD flux, std::string_view texte) {
  const HANDLE sortie = GetStdHandle(flux);
  if (sortie == nullptr || sortie == INVALID_HANDLE_VALUE)
    return;
  DWORD ecrits = 0;
  WriteFile(sortie, texte.data(), static_cast<DWORD>(texte.size()), &ecrits, nullptr);
}

/// The start-up failure: on the error stream, and in a dialog since a window program has no
/// console to show it in.
int echec(std::string_view raison) {
  const std::string message = std::string(MESSAGE_ECHEC_DEMARRAGE) + " : " + std::string(raison);
  ecrire(STD_ERROR_HANDLE, message + "\n");
  if (!modeEssai) {
    MessageBoxW(nullptr, plateforme::versUtf16(message).c_str(),
                plateforme::versUtf16(identite::TITRE_FENETRE).c_str(), MB_OK | MB_ICONERROR);
  }
  return 1;
}

void informer(std::string_view texte) {
  MessageBoxW(nullptr, plateforme::versUtf16(texte).c_str(),
              plateforme::versUtf16(identite::TITRE_FENETRE).c_str(), MB_OK | MB_ICONINFORMATION);
}

/// {LOCALAPPDATA}\RIVIRO\{package folder}\Navigateur: the window's browser profile.
std::optional<std::filesystem::path> dossierProfilNavigateur() {
  const auto base = plateforme::dossierDonneesUtilisateur();
  if (!base)
    return std::nullopt;
  return *base / "RIVIRO" / fichiers::nettoyerNom(DOSSIER_PAQUET, "com.riviro.app") / "Navigateur";
}

/// Shows the window: Edge or Chrome, whose process is returned; else the default browser,
/// with a notice that keeps the program alive until it is closed (null is returned then).
HANDLE ouvrirFenetre(const std::string& adresse, const std::filesystem::path& profil,
                     bool premiereFois) {
  if (const auto navigateur = fenetre::trouverNavigateur()) {
    if (HANDLE processus = fenetre::lancerNavigateur(*navigateur, adresse, profil))
      return processus;
  }
  ShellExecuteW(nullptr, L"open", plateforme::versUtf16(adresse).c_str(), nullptr, nullptr,
                SW_SHOWNORMAL);
  if (premiereFois) {
    informer("Microsoft Edge et Google Chrome sont introuvables sur cet ordinateur : RIVIRO "
             "Sécurité Privée Pro s'ouvre dans votre navigateur par défaut. Vos données sont "
             "alors gardées dans le profil de ce navigateur : n'effacez pas ses données de "
             "navigation, et faites des sauvegardes régulières.\n\nFermez ce message pour "
             "quitter RIVIRO.");
  }
  return nullptr;
}

/// Until the window's browser ends (or, in tests, the input closes); a second start of the
/// program, signalled on `rouvrir`, opens the window again.
void attendreFin(HANDLE rouvrir, const std::string& adresse, const std::filesystem::path& profil) {
  if (modeEssai) {
    ecrire(STD_OUTPUT_HANDLE, "RIVIRO_FENETRE " + adresse + "\n");
    char octet = 0;
    DWORD lus = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &octet, 1, &lus, nullptr) && lus == 1) {
    }
    return;
  }
  HANDLE navigateur = ouvrirFenetre(adresse, profil, true);
  while (navigateur != nullptr) {
    const HANDLE attentes[2] = {navigateur, rouvrir};
    const DWORD signal = WaitForMultipleObjects(2, attentes, FALSE, INFINITE);
    if (signal != WAIT_OBJECT_0 + 1)
      break;  // the browser ended (or the wait failed): the program ends with it
    // Edge hands a new window of the same profile to the browser already running; a new
    // process is kept only when the old one has gone meanwhile.
    HANDLE nouveau = ouvrirFenetre(adresse, profil, false);
    if (nouveau != nullptr && WaitForSingleObject(navigateur, 0) == WAIT_OBJECT_0) {
      CloseHandle(navigateur);
      navigateur = nouveau;
    } else if (nouveau != nullptr) {
      CloseHandle(nouveau);
    }
  }
  if (navigateur != nullptr)
    CloseHandle(navigateur);
}

int executer() {
  const HANDLE verrou = CreateMutexW(nullptr, FALSE, NOM_VERROU.c_str());
  if (verrou != nullptr && GetLastError() == ERROR_ALREADY_EXISTS && !modeEssai) {
    // Already running: its window opens again, and this start ends here.
    if (HANDLE rouvrir = OpenEventW(EVENT_MODIFY_STATE, FALSE, NOM_ROUVRIR.c_str())) {
      SetEvent(rouvrir);
      CloseHandle(rouvrir);
    }
    return 0;
  }
  const HANDLE rouvrir = CreateEventW(nullptr, FALSE, FALSE, NOM_ROUVRIR.c_str());

  const ContexteApplication contexte = construireContexte(tableDocuments());
  EtatsPartages etats;
  etats.gerer(std::make_shared<WifiRuntime>());
  TableCommandes commandes;
  enregistrerCommandesApplication(commandes, etats.obtenir<WifiRuntime>());

  const auto profil = dossierProfilNavigateur();
  if (!profil)
    return echec("dossier du profil introuvable (la variable LOCALAPPDATA n'est pas définie)");

  const std::uint16_t port = pont_local::PORT_FENETRE;
  auto ecoute = wifi::ouvrirEcouteurFixe(port, "127.0.0.1");
  if (const auto* raison = std::get_if<std::string>(&ecoute)) {
    return echec("le port " + std::to_string(port) +
                 " de cet ordinateur, celui de la fenêtre de RIVIRO, est indisponible (" + *raison +
                 "). Fermez le programme qui l'utilise (ou une autre copie de RIVIRO), puis "
                 "relancez RIVIRO.");
  }
  const std::string jeton = wifi::nouveauJetonSession();
  auto service =
      std::make_shared<pont_local::ServicePontLocal>(jeton, port, commandes, contexte.documents);
  std::unique_ptr<wifi::ServeurConnexions> serveur;
  try {
    wifi::ReglagesServeur reglages;
    reglages.limites.corpsMax = pont_local::CORPS_MAX_FENETRE;
    reglages.corpsEnCoursMax = pont_local::CORPS_MAX_FENETRE;
    serveur = std::make_unique<wifi::ServeurConnexions>(
        std::get<wifi::Ecouteur>(ecoute).descripteur, reglages,
        [service](http::Requete&& requete) { return service->traiter(requete); });
  } catch (const std::exception& erreur) {
    return echec(std::string("serveur de la fenêtre impossible : ") + erreur.what());
  }

  attendreFin(rouvrir, pont_local::adresseFenetre(port, jeton), *profil);

  // The window is gone: the collaboration server stops now, then the window's own server.
  etats.obtenir<WifiRuntime>()->arreter();
  serveur.reset();
  if (rouvrir != nullptr)
    CloseHandle(rouvrir);
  if (verrou != nullptr)
    CloseHandle(verrou);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int nombre = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &nombre);
  for (int i = 1; arguments != nullptr && i < nombre; ++i) {
    if (std::wstring_view(arguments[i]) == L"--essai")
      modeEssai = true;
  }
  LocalFree(arguments);
  try {
    return executer();
  } catch (const std::exception& erreur) {
    return echec(erreur.what());
  }
}
