#include "fichiers/erreurs_systeme.hpp"

#include "plateforme/texte_windows.hpp"

#include <cerrno>
#include <string_view>

namespace riviro::fichiers {

namespace {

struct CauseFrancaise {
  int code;
  std::string_view texte;
};

constexpr std::string_view FICHIER_OUVERT =
    "le fichier est ouvert dans un autre programme : fermez-le (par exemple dans Excel) puis "
    "réessayez";

// Windows' own codes, as the file and socket calls of the Windows edition report them.
constexpr CauseFrancaise CAUSES_WINDOWS[] = {
    {ERROR_SHARING_VIOLATION, FICHIER_OUVERT},
    {ERROR_LOCK_VIOLATION, FICHIER_OUVERT},
    {ERROR_USER_MAPPED_FILE, FICHIER_OUVERT},
    {ERROR_DISK_FULL, "plus d'espace libre sur le disque"},
    {ERROR_HANDLE_DISK_FULL, "plus d'espace libre sur le disque"},
    {ERROR_ACCESS_DENIED, "permission refusée"},
    {ERROR_WRITE_PROTECT, "le disque ou le dossier est en lecture seule"},
    {ERROR_FILENAME_EXCED_RANGE, "nom de fichier ou chemin trop long"},
    {ERROR_BUFFER_OVERFLOW, "nom de fichier ou chemin trop long"},
    {ERROR_INVALID_NAME, "nom de fichier refusé par Windows"},
    {ERROR_BAD_PATHNAME, "nom de fichier refusé par Windows"},
    {ERROR_DIRECTORY, "un élément du chemin n'est pas un dossier"},
    {ERROR_FILE_EXISTS, "un fichier porte déjà ce nom"},
    {ERROR_ALREADY_EXISTS, "un fichier porte déjà ce nom"},
    {ERROR_PATH_NOT_FOUND, "dossier introuvable"},
    {ERROR_FILE_NOT_FOUND, "fichier introuvable"},
    {ERROR_CRC, "erreur matérielle de lecture ou d'écriture sur le disque"},
    {ERROR_NOT_READY, "le disque n'est pas prêt (clé USB ou lecteur retiré ?)"},
    {ERROR_TOO_MANY_OPEN_FILES, "trop de fichiers ouverts"},
    {ERROR_NOT_ENOUGH_MEMORY, "mémoire insuffisante"},
    {ERROR_OUTOFMEMORY, "mémoire insuffisante"},
    {WSAEADDRINUSE, "le port est déjà utilisé par un autre programme"},
    {WSAEACCES, "le port est réservé ou interdit par Windows"},
    {WSAEADDRNOTAVAIL, "adresse réseau absente de cet ordinateur"},
};

// errno values, as the C library and std::filesystem report some failures.
constexpr CauseFrancaise CAUSES_ERRNO[] = {
    {ENOSPC, "plus d'espace libre sur le disque"},
    {EACCES, "permission refusée"},
    {EPERM, "opération non permise"},
    {EROFS, "le disque ou le dossier est en lecture seule"},
    {ENAMETOOLONG, "nom de fichier ou chemin trop long"},
    {EFBIG, "fichier trop volumineux"},
    {EISDIR, "un dossier porte déjà ce nom"},
    {EEXIST, "un fichier porte déjà ce nom"},
    {ENOTDIR, "un élément du chemin n'est pas un dossier"},
    {ENOENT, "dossier introuvable"},
    {EIO, "erreur matérielle de lecture ou d'écriture sur le disque"},
    {EMFILE, "trop de fichiers ouverts"},
    {ENOMEM, "mémoire insuffisante"},
    {EBUSY, "fichier ou dossier occupé"},
    {EINVAL, "nom de fichier refusé par Windows"},
};

template <std::size_t N>
const std::string_view* chercher(const CauseFrancaise (&causes)[N], int code) {
  for (const auto& cause : causes) {
    if (cause.code == code)
      return &cause.texte;
  }
  return nullptr;
}

}  // namespace

std::string texteErreurSysteme(const std::error_code& erreur) {
  const std::string_view* texte = nullptr;
  if (erreur.category() == std::system_category())
    texte = chercher(CAUSES_WINDOWS, erreur.value());
  else if (erreur.category() == std::generic_category())
    texte = chercher(CAUSES_ERRNO, erreur.value());
  if (texte != nullptr)
    return std::string(*texte);
  if (erreur.category() == std::system_category()) {
    // The system's own sentence, in UTF-8 (the C++ library gives it in the ANSI code page).
    wchar_t* message = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(erreur.value()), 0,
                                   reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring_view vue(message != nullptr ? message : L"", n);
    while (!vue.empty() && (vue.back() == L'\r' || vue.back() == L'\n' || vue.back() == L'.'))
      vue.remove_suffix(1);
    std::string resultat = plateforme::depuisUtf16(vue);
    LocalFree(message);
    if (!resultat.empty())
      return resultat;
    return "erreur système " + std::to_string(erreur.value());
  }
  return erreur.message();
}

}  // namespace riviro::fichiers
