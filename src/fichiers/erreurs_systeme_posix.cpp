#include "fichiers/erreurs_systeme.hpp"

#include <cerrno>
#include <string_view>

namespace riviro::fichiers {

namespace {

struct CauseFrancaise {
  int code;
  std::string_view texte;
};

constexpr CauseFrancaise CAUSES[] = {
    {ENOSPC, "plus d'espace libre sur le disque"},
    {EDQUOT, "quota d'espace disque dépassé"},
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
    {ENFILE, "trop de fichiers ouverts sur le système"},
    {ENOMEM, "mémoire insuffisante"},
    {ELOOP, "trop de liens symboliques dans le chemin"},
    {EBUSY, "fichier ou dossier occupé"},
    {ETXTBSY, "fichier occupé par un programme"},
    {EADDRINUSE, "le port est déjà utilisé par un autre programme"},
    {EADDRNOTAVAIL, "adresse réseau absente de cet ordinateur"},
};

}  // namespace

std::string texteErreurSysteme(const std::error_code& erreur) {
  const auto& categorie = erreur.category();
  if (categorie == std::system_category() || categorie == std::generic_category()) {
    for (const auto& cause : CAUSES) {
      if (erreur.value() == cause.code) {
        return std::string(cause.texte);
      }
    }
  }
  return erreur.message();
}

}  // namespace riviro::fichiers
