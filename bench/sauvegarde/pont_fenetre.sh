#!/bin/sh
# The desktop backup through the real window's bridge under Xvfb: the envelope's parts of
# FICHES records (default 50,000, about 45 MB of base64) handed to "enregistrer_sauvegarde_locale"
# and the file the host wrote checked; prints the time from the call to its answer.
#   sh bench/sauvegarde/pont_fenetre.sh [FICHES]
set -eu
racine=$(cd "$(dirname "$0")/../.." && pwd)
. "$racine/tests/fenetre/profil_temporaire.sh"
export GSK_RENDERER=cairo
export RIVIRO_FENETRE_FICHES="${1:-50000}"
xvfb-run -a -s "-screen 0 1440x900x24" dbus-run-session -- \
  "$racine/build/tests/fenetre/riviro_test_fenetre" \
  --gtest_filter=Pont.SauvegardeChiffreeEcriteParLHote 2>&1 | grep -E "fiches|OK|FAILED"
