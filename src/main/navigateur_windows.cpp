#include "main/navigateur_windows.hpp"

#include "main/identite.hpp"
#include "plateforme/texte_windows.hpp"

#include <knownfolders.h>
#include <shlobj.h>

#include <array>
#include <vector>

namespace riviro::fenetre {

namespace {

namespace fs = std::filesystem;

struct Candidat {
  const wchar_t* module;       // the App Paths key
  const wchar_t* sousDossier;  // under Program Files or LocalAppData
  const wchar_t* nom;
};

constexpr std::array<Candidat, 2> CANDIDATS = {{
    {L"msedge.exe", L"Microsoft\\Edge\\Application\\msedge.exe", L"Microsoft Edge"},
    {L"chrome.exe", L"Google\\Chrome\\Application\\chrome.exe", L"Google Chrome"},
}};

std::optional<fs::path> cheminAppPaths(HKEY racine, const wchar_t* module) {
  const std::wstring cle =
      std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + module;
  DWORD taille = 0;
  if (RegGetValueW(racine, cle.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &taille) !=
          ERROR_SUCCESS ||
      taille < sizeof(wchar_t))
    return std::nullopt;
  std::wstring valeur(taille / sizeof(wchar_t), L'\0');
  if (RegGetValueW(racine, cle.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, valeur.data(), &taille) !=
      ERROR_SUCCESS)
    return std::nullopt;
  valeur.resize(wcsnlen(valeur.c_str(), valeur.size()));
  if (valeur.size() >= 2 && valeur.front() == L'"' && valeur.back() == L'"')
    valeur = valeur.substr(1, valeur.size() - 2);
  return fs::path(valeur);
}

std::optional<fs::path> dossierConnu(const KNOWNFOLDERID& identifiant) {
  PWSTR chemin = nullptr;
  std::optional<fs::path> resultat;
  if (SUCCEEDED(SHGetKnownFolderPath(identifiant, KF_FLAG_DEFAULT, nullptr, &chemin)))
    resultat = fs::path(chemin);
  CoTaskMemFree(chemin);
  return resultat;
}

bool estFichier(const fs::path& chemin) {
  std::error_code ignoree;
  return fs::is_regular_file(chemin, ignoree);
}

}  // namespace

std::optional<Navigateur> trouverNavigateur() {
  for (const Candidat& candidat : CANDIDATS) {
    std::vector<fs::path> essais;
    for (HKEY racine : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      if (auto chemin = cheminAppPaths(racine, candidat.module))
        essais.push_back(*chemin);
    }
    for (const KNOWNFOLDERID* dossier :
         {&FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesX64, &FOLDERID_LocalAppData}) {
      if (auto base = dossierConnu(*dossier))
        essais.push_back(*base / candidat.sousDossier);
    }
    for (const fs::path& essai : essais) {
      if (estFichier(essai))
        return Navigateur{essai, candidat.nom};
    }
  }
  return std::nullopt;
}

std::wstring argumentCite(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring cite = L"\"";
  std::size_t barres = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++barres;
      continue;
    }
    // Backslashes are literal unless a quote follows them: then each one is doubled.
    cite.append(c == L'"' ? barres * 2 + 1 : barres, L'\\');
    barres = 0;
    cite.push_back(c);
  }
  cite.append(barres * 2, L'\\');
  cite.push_back(L'"');
  return cite;
}

std::wstring ligneCommande(const Navigateur& navigateur, std::string_view adresse,
                           const fs::path& profil) {
  const std::wstring taille = std::to_wstring(identite::LARGEUR_INITIALE) + L"," +
                              std::to_wstring(identite::HAUTEUR_INITIALE);
  const std::vector<std::wstring> arguments = {
      navigateur.executable.wstring(),
      L"--app=" + plateforme::versUtf16(adresse),
      L"--user-data-dir=" + profil.wstring(),
      L"--window-size=" + taille,
      L"--no-first-run",
      L"--no-default-browser-check",
      L"--disable-sync",
      L"--disable-background-mode",
      L"--no-pings",
  };
  std::wstring ligne;
  for (const std::wstring& argument : arguments) {
    if (!ligne.empty())
      ligne.push_back(L' ');
    ligne += argumentCite(argument);
  }
  return ligne;
}

HANDLE lancerNavigateur(const Navigateur& navigateur, std::string_view adresse,
                        const fs::path& profil) {
  std::wstring ligne = ligneCommande(navigateur, adresse, profil);
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  if (!CreateProcessW(navigateur.executable.c_str(), ligne.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &demarrage, &processus))
    return nullptr;
  CloseHandle(processus.hThread);
  return processus.hProcess;
}

}  // namespace riviro::fenetre
