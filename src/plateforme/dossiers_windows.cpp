#include "plateforme/dossiers.hpp"

#include "plateforme/texte_windows.hpp"

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

namespace riviro::plateforme {

namespace {

std::optional<std::filesystem::path> dossierConnu(const KNOWNFOLDERID& identifiant) {
  PWSTR chemin = nullptr;
  std::optional<std::filesystem::path> resultat;
  if (SUCCEEDED(SHGetKnownFolderPath(identifiant, KF_FLAG_DEFAULT, nullptr, &chemin)) &&
      chemin != nullptr && chemin[0] != L'\0') {
    resultat = std::filesystem::path(chemin);
  }
  CoTaskMemFree(chemin);
  return resultat;
}

/// True when `profil` names the profile of the user running the program: its known folders are
/// then the ones to use.
bool profilDuProcessus(const std::string& profil) {
  const wchar_t* reel = _wgetenv(L"USERPROFILE");
  return reel != nullptr &&
         CompareStringOrdinal(reel, -1, versUtf16(profil).c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::optional<std::filesystem::path> dossierDocuments(const LectureEnvironnement& env) {
  const auto profil = env("USERPROFILE");
  if (!profil || profil->empty()) {
    return std::nullopt;
  }
  if (profilDuProcessus(*profil)) {
    if (auto documents = dossierConnu(FOLDERID_Documents)) {
      return documents;
    }
  }
  return cheminUtf8(*profil) / "Documents";
}

std::filesystem::path dossierTemporaire(const LectureEnvironnement&) {
  wchar_t tampon[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, tampon);
  if (n == 0 || n > MAX_PATH + 1) {
    return std::filesystem::path(L"C:\\Windows\\Temp");
  }
  return std::filesystem::path(std::wstring(tampon, n));
}

}  // namespace riviro::plateforme
