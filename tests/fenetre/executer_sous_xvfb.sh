#!/bin/sh
# Runs the window test twice under Xvfb with one temporary profile: the first run checks the
# page and the bridge and writes to IndexedDB, the second run (a new process) reads it back.
set -eu
programme=$1
. "$(dirname "$0")/profil_temporaire.sh"
export GSK_RENDERER=cairo

sous_xvfb() {
  if command -v dbus-run-session >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1440x900x24" dbus-run-session -- "$@"
  else
    xvfb-run -a -s "-screen 0 1440x900x24" "$@"
  fi
}

echo "== première exécution"
sous_xvfb "$programme" --gtest_filter=-Persistance.RelectureApresRedemarrage
echo "== seconde exécution, même profil"
sous_xvfb "$programme" --gtest_filter=Persistance.RelectureApresRedemarrage
echo "== fermeture demandée, la page répond après 1,5 s"
sous_xvfb "$programme" --fermeture-utilisateur lente
echo "== fermeture demandée, la page ne répond pas"
sous_xvfb "$programme" --fermeture-utilisateur muette
echo "== fermeture demandée avec une saisie en cours"
sous_xvfb "$programme" --fermeture-utilisateur saisie
