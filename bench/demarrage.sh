#!/bin/sh
# Start-up benchmark of the desktop host: the executable's size, and the time from the process's
# start to the entry document being loaded in the window, median of 7 runs under Xvfb.
#
# Usage: bench/demarrage.sh [build folder]   (default: build; the targets are built if needed)
set -eu
racine=$(cd "$(dirname "$0")/.." && pwd)
construction=${1:-$racine/build}
executions=7

cmake --build "$construction" --target riviro_zurovaro_zeriro riviro_test_fenetre >/dev/null
executable=$construction/riviro_zurovaro_zeriro
mesureur=$construction/tests/fenetre/riviro_test_fenetre

# Sizes.
depouille=$(mktemp)
strip -o "$depouille" "$executable"
echo "taille_octets $(stat -c %s "$executable")"
echo "taille_depouillee_octets $(stat -c %s "$depouille")"
rm -f "$depouille"

# Start-up: one Xvfb for every run, one throw-away profile; the first run creates the profile
# and is not counted (a user's start finds the profile already there).
. "$racine/tests/fenetre/profil_temporaire.sh"
export GSK_RENDERER=cairo
export RIVIRO_MESUREUR="$mesureur" RIVIRO_EXECUTIONS="$executions"
export RIVIRO_MESURES="$RIVIRO_TMP/mesures"
xvfb-run -a -s "-screen 0 1440x900x24" dbus-run-session -- sh -c '
  "$RIVIRO_MESUREUR" --mesure-demarrage >/dev/null 2>&1
  i=0
  while [ "$i" -lt "$RIVIRO_EXECUTIONS" ]; do
    "$RIVIRO_MESUREUR" --mesure-demarrage 2>/dev/null | sed -n "s/^demarrage_ms //p" \
      >>"$RIVIRO_MESURES"
    i=$((i + 1))
  done' >/dev/null 2>&1
mesures=$(cat "$RIVIRO_MESURES")

nombre=$(echo "$mesures" | grep -c .)
[ "$nombre" -eq "$executions" ] || { echo "only $nombre of $executions runs measured" >&2; exit 1; }
echo "demarrage_ms_mesures $(echo "$mesures" | tr '\n' ' ')"
echo "demarrage_ms_mediane $(echo "$mesures" | sort -n | sed -n "$(((executions + 1) / 2))p")"
