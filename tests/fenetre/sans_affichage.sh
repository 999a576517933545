#!/bin/sh
# Without a display the executable writes the start-up failure text and exits non-zero.
set -u
executable=$1
. "$(dirname "$0")/profil_temporaire.sh"
attendu="Erreur au démarrage de l'application RIVIRO : "

sortie=$(env -u DISPLAY -u WAYLAND_DISPLAY "$executable" 2>&1 >/dev/null)
statut=$?
echo "statut $statut, erreur: $sortie"
[ "$statut" -ne 0 ] || { echo "ÉCHEC : statut nul sans affichage"; exit 1; }
case "$sortie" in
  "$attendu"*) ;;
  *) echo "ÉCHEC : message attendu « $attendu… »"; exit 1 ;;
esac
