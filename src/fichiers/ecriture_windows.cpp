// Whole-file replacement on Windows: a new temporary file in the same folder, written, flushed
// to the disk, then moved over the target with MoveFileExW (replace, write-through).
#include "fichiers/ecriture.hpp"

#include "plateforme/texte_windows.hpp"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace riviro::fichiers {

namespace {

constexpr int ESSAIS_NOM_TEMPORAIRE = 100;
constexpr std::size_t LONGUEUR_MAX_BASE_TEMPORAIRE = 100;
// A file held for a moment by an indexer or an antivirus is tried again before giving up.
constexpr int ESSAIS_REMPLACEMENT = 5;
constexpr std::chrono::milliseconds PAUSE_REMPLACEMENT{100};

std::error_code erreurWindows(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

bool estDossier(const std::wstring& chemin) {
  const DWORD attributs = GetFileAttributesW(chemin.c_str());
  return attributs != INVALID_FILE_ATTRIBUTES && (attributs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

/// Windows refuses to write over a folder with "access denied"; the cause is the folder.
std::error_code erreurSur(const std::wstring& chemin, DWORD code) {
  if (code == ERROR_ACCESS_DENIED && estDossier(chemin))
    return std::make_error_code(std::errc::is_a_directory);
  return erreurWindows(code);
}

std::filesystem::path nomTemporaire(const std::filesystem::path& cible) {
  static std::atomic<unsigned long> compteur{0};
  const auto instant = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::wstring base = cible.filename().wstring().substr(0, LONGUEUR_MAX_BASE_TEMPORAIRE);
  return cible.parent_path() /
         (L"." + base + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(compteur++) + L"-" + std::to_wstring(instant));
}

HANDLE creerTemporaire(const std::filesystem::path& cible, std::filesystem::path& chemin) {
  for (int essai = 0; essai < ESSAIS_NOM_TEMPORAIRE; ++essai) {
    chemin = nomTemporaire(cible);
    const HANDLE fichier =
        CreateFileW(plateforme::cheminLong(chemin).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (fichier != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
      return fichier;
  }
  return INVALID_HANDLE_VALUE;
}

std::error_code remplirEtFermer(HANDLE fichier, std::string_view octets) {
  std::error_code erreur;
  while (!erreur && !octets.empty()) {
    const auto morceau = static_cast<DWORD>(std::min<std::size_t>(octets.size(), 1u << 30));
    DWORD ecrits = 0;
    if (!WriteFile(fichier, octets.data(), morceau, &ecrits, nullptr))
      erreur = erreurWindows(GetLastError());
    octets.remove_prefix(ecrits);
  }
  if (!erreur && !FlushFileBuffers(fichier))
    erreur = erreurWindows(GetLastError());
  if (!CloseHandle(fichier) && !erreur)
    erreur = erreurWindows(GetLastError());
  return erreur;
}

/// True when another program holds `cible` open without letting others replace it.
bool ouvertAilleurs(const std::wstring& cible) {
  const HANDLE h = CreateFileW(cible.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::error_code remplacer(const std::filesystem::path& temporaire,
                          const std::filesystem::path& cible) {
  const std::wstring source = plateforme::cheminLong(temporaire);
  const std::wstring destination = plateforme::cheminLong(cible);
  DWORD code = ERROR_SUCCESS;
  for (int essai = 0; essai < ESSAIS_REMPLACEMENT; ++essai) {
    if (MoveFileExW(source.c_str(), destination.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return {};
    code = GetLastError();
    if (code == ERROR_ACCESS_DENIED && ouvertAilleurs(destination))
      code = ERROR_SHARING_VIOLATION;
    if (code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION)
      break;
    std::this_thread::sleep_for(PAUSE_REMPLACEMENT);
  }
  return erreurSur(destination, code);
}

}  // namespace

std::error_code ecrireEnRemplacant(const std::filesystem::path& cible, std::string_view octets,
                                   Acces, const std::filesystem::path* temporaireFixe) {
  std::filesystem::path temporaire;
  HANDLE fichier = INVALID_HANDLE_VALUE;
  if (temporaireFixe != nullptr) {
    temporaire = *temporaireFixe;
    fichier = CreateFileW(plateforme::cheminLong(temporaire).c_str(), GENERIC_WRITE, 0, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  } else {
    fichier = creerTemporaire(cible, temporaire);
  }
  if (fichier == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return erreurSur(plateforme::cheminLong(temporaire), code);
  }
  std::error_code erreur = remplirEtFermer(fichier, octets);
  if (!erreur)
    erreur = remplacer(temporaire, cible);
  if (erreur)
    DeleteFileW(plateforme::cheminLong(temporaire).c_str());
  return erreur;
}

}  // namespace riviro::fichiers
