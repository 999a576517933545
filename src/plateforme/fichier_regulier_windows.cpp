// Regular files of one folder on Windows: a reparse point (symbolic link, junction, mount
// point) is never followed, neither for the folder nor for a file in it.
#include "plateforme/fichier_regulier.hpp"

#include "plateforme/chemins.hpp"
#include "plateforme/texte_windows.hpp"

namespace riviro::plateforme {

namespace {

std::error_code derniereErreur() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

std::int64_t millisecondes(const FILETIME& instant) {
  // 100 ns steps since 1601-01-01, of which 11 644 473 600 s come before 1970.
  const std::uint64_t pas =
      (static_cast<std::uint64_t>(instant.dwHighDateTime) << 32) | instant.dwLowDateTime;
  return static_cast<std::int64_t>(pas / 10'000) - 11'644'473'600'000;
}

std::uint64_t taille(DWORD haut, DWORD bas) {
  return (static_cast<std::uint64_t>(haut) << 32) | bas;
}

bool nomSimple(std::string_view nom) {
  return !nom.empty() && nom != "." && nom != ".." &&
         nom.find_first_of("/\\:") == std::string_view::npos;
}

/// The folder as it is, not followed: refused when it is a reparse point or not a folder.
/// `absent` tells a folder that does not exist.
std::error_code verifierDossier(const std::filesystem::path& dossier, bool& absent) {
  absent = false;
  const DWORD attributs = GetFileAttributesW(cheminLong(dossier).c_str());
  if (attributs == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    absent = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    return {static_cast<int>(code), std::system_category()};
  }
  if ((attributs & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  if ((attributs & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return std::make_error_code(std::errc::not_a_directory);
  return {};
}

/// `nom` in `dossier` opened as it is (a reparse point is opened itself, not followed), then
/// refused unless it is a plain file on a disk.
HANDLE ouvrirRegulier(const std::filesystem::path& dossier, std::string_view nom, DWORD acces,
                      std::error_code& erreur, BY_HANDLE_FILE_INFORMATION& info) {
  bool absent = false;
  if ((erreur = verifierDossier(dossier, absent)))
    return INVALID_HANDLE_VALUE;
  if (!nomSimple(nom)) {
    erreur = std::make_error_code(std::errc::invalid_argument);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE h = CreateFileW(cheminLong(dossier / cheminUtf8(nom)).c_str(), acces,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    erreur = derniereErreur();
    return h;
  }
  if (!GetFileInformationByHandle(h, &info) || GetFileType(h) != FILE_TYPE_DISK ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    erreur = std::make_error_code(std::errc::not_supported);
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// The handle kept in the descriptor's place: Windows handles fit in 32 bits.
int versDescripteur(HANDLE h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); }
HANDLE versPoignee(int d) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(d)); }

}  // namespace

std::vector<EntreeDossier> fichiersReguliers(const std::filesystem::path& dossier,
                                             std::error_code& erreur) {
  erreur.clear();
  std::vector<EntreeDossier> entrees;
  bool absent = false;
  if (const std::error_code e = verifierDossier(dossier, absent)) {
    if (!absent)
      erreur = e;
    return entrees;
  }
  WIN32_FIND_DATAW trouve{};
  const HANDLE recherche =
      FindFirstFileExW(cheminLong(dossier / L"*").c_str(), FindExInfoBasic, &trouve,
                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (recherche == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
      erreur = derniereErreur();
    return entrees;
  }
  do {
    if ((trouve.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
      continue;
    entrees.push_back({depuisUtf16(trouve.cFileName),
                       {taille(trouve.nFileSizeHigh, trouve.nFileSizeLow),
                        millisecondes(trouve.ftLastWriteTime)}});
  } while (FindNextFileW(recherche, &trouve));
  FindClose(recherche);
  return entrees;
}

std::optional<FichierRegulier> FichierRegulier::ouvrir(const std::filesystem::path& dossier,
                                                       std::string_view nom,
                                                       std::error_code& erreur) {
  erreur.clear();
  BY_HANDLE_FILE_INFORMATION info{};
  const HANDLE h = ouvrirRegulier(dossier, nom, GENERIC_READ, erreur, info);
  if (h == INVALID_HANDLE_VALUE)
    return std::nullopt;
  return FichierRegulier(versDescripteur(h), {taille(info.nFileSizeHigh, info.nFileSizeLow),
                                              millisecondes(info.ftLastWriteTime)});
}

FichierRegulier::FichierRegulier(FichierRegulier&& autre) noexcept
    : descripteur_(autre.descripteur_), etat_(autre.etat_) {
  autre.descripteur_ = -1;
}

FichierRegulier::~FichierRegulier() {
  if (descripteur_ != -1)
    CloseHandle(versPoignee(descripteur_));
}

std::error_code FichierRegulier::lire(std::uint64_t position, std::size_t n,
                                      std::string& octets) const {
  octets.resize(n);
  std::size_t lus = 0;
  while (lus < n) {
    OVERLAPPED ou{};
    const std::uint64_t depuis = position + lus;
    ou.Offset = static_cast<DWORD>(depuis);
    ou.OffsetHigh = static_cast<DWORD>(depuis >> 32);
    DWORD r = 0;
    const auto morceau = static_cast<DWORD>(std::min<std::size_t>(n - lus, 1u << 30));
    if (!ReadFile(versPoignee(descripteur_), octets.data() + lus, morceau, &r, &ou)) {
      if (GetLastError() == ERROR_HANDLE_EOF)
        break;
      octets.resize(lus);
      return derniereErreur();
    }
    if (r == 0)
      break;
    lus += r;
  }
  octets.resize(lus);
  return {};
}

bool supprimerFichierRegulier(const std::filesystem::path& dossier, std::string_view nom,
                              std::error_code& erreur) {
  erreur.clear();
  BY_HANDLE_FILE_INFORMATION info{};
  // The very file that was checked is the one removed: by its handle, not by its name again.
  const HANDLE h = ouvrirRegulier(dossier, nom, DELETE | FILE_READ_ATTRIBUTES, erreur, info);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  const bool ok =
      SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
  if (!ok)
    erreur = derniereErreur();
  CloseHandle(h);
  return ok;
}

}  // namespace riviro::plateforme
