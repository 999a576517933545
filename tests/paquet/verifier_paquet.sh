#!/usr/bin/env bash
# Builds the Debian package into a temporary folder, checks it with lintian, desktop-file-validate
# and appstreamcli, unpacks it with dpkg-deb -x and starts the unpacked executable under Xvfb with
# a throw-away profile: its window must carry the menu entry's StartupWMClass and the entry
# document must load (the interface opens its IndexedDB database in the profile).
# Usage: tests/paquet/verifier_paquet.sh <build folder>
set -euo pipefail
construction=$(cd "$1" && pwd)
depot=$(cd "$(dirname "$0")/../.." && pwd)
identifiant=com.riviro.zurovaro-privee
delai_s=90

echecs=0
echec() { echo "ÉCHEC : $*"; echecs=$((echecs + 1)); }

travail=$(mktemp -d "${TMPDIR:-/tmp}/riviro-test-paquet.XXXXXX")
trap 'rm -rf "$travail"' EXIT

echo "== construction du paquet"
deb=$(bash "$depot/scripts/paquet.sh" "$travail/sortie" "$construction" | tail -1)
echo "$deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

echo "== lintian"
# Errors fail the test; warnings and notes are shown for the reader.
lintian --fail-on error --display-info "$deb" || echec "lintian signale une erreur"

echo "== contenu"
racine="$travail/racine"
dpkg-deb -x "$deb" "$racine"
entree="$racine/usr/share/applications/$identifiant.desktop"
metainfo="$racine/usr/share/metainfo/$identifiant.metainfo.xml"
executable="$racine/usr/bin/riviro_zurovaro_zeriro"
for fichier in "$executable" "$entree" "$metainfo" \
  "$racine/usr/share/man/man1/riviro_zurovaro_zeriro.1.gz" \
  "$racine/usr/share/icons/hicolor/scalable/apps/$identifiant.svg"; do
  [ -f "$fichier" ] || echec "absent du paquet : ${fichier#"$racine"}"
done
for taille in 16 24 32 48 64 128 256 512; do
  png="$racine/usr/share/icons/hicolor/${taille}x${taille}/apps/$identifiant.png"
  dimensions=$(file -b "$png" 2>/dev/null | grep -oE '[0-9]+ x [0-9]+' || true)
  [ "$dimensions" = "$taille x $taille" ] || echec "icône ${taille}x${taille} : « $dimensions »"
done
champ() { sed -n "s/^$1=//p" "$entree"; }
[ "$(champ Icon)" = "$identifiant" ] || echec "Icon=$(champ Icon)"
[ "$(champ Exec)" = riviro_zurovaro_zeriro ] || echec "Exec=$(champ Exec)"
version_paquet=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version_paquet\"" "$metainfo" \
  || echec "la version $version_paquet manque aux versions du metainfo"
# Nothing runs at install or removal time: no maintainer scripts at all.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'inst$|rm$' || true)
[ -z "$scripts" ] || echec "scripts de maintenance dans le paquet : $scripts"

echo "== desktop-file-validate"
desktop-file-validate "$entree" || echec "entrée de menu invalide"

echo "== appstreamcli validate"
appstreamcli validate --no-net --explain "$metainfo" || echec "metainfo invalide"

echo "== démarrage de l'exécutable extrait, sous Xvfb"
. "$depot/tests/fenetre/profil_temporaire.sh"
trap 'rm -rf "$travail"; nettoyer_profil' EXIT
export GSK_RENDERER=cairo
export RIVIRO_EXECUTABLE="$executable" RIVIRO_DELAI_S="$delai_s" RIVIRO_IDENTIFIANT="$identifiant"
export RIVIRO_RAPPORT="$RIVIRO_TMP/rapport"
# The inner script expands its variables itself, inside the Xvfb session.
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1440x900x24" dbus-run-session -- bash -c '
  "$RIVIRO_EXECUTABLE" 2>"$RIVIRO_TMP/erreurs" &
  pid=$!
  profil="$XDG_DATA_HOME/$RIVIRO_IDENTIFIANT"
  fenetre="" classe="" base=""
  for _ in $(seq "$RIVIRO_DELAI_S"); do
    kill -0 "$pid" 2>/dev/null || break
    [ -n "$fenetre" ] || fenetre=$(xdotool search --onlyvisible --classname "$RIVIRO_IDENTIFIANT" 2>/dev/null | head -1)
    [ -z "$fenetre" ] || classe=$(xprop -id "$fenetre" WM_CLASS 2>/dev/null | sed -n "s/.*= \"\([^\"]*\)\".*/\1/p")
    base=$(find "$profil" -iname "IndexedDB.sqlite3" 2>/dev/null | head -1)
    [ -z "$fenetre" ] || [ -z "$base" ] || break
    sleep 1
  done
  vivant=non; kill -0 "$pid" 2>/dev/null && vivant=oui
  printf "vivant=%s\nclasse=%s\nbase=%s\n" "$vivant" "$classe" "$base" >"$RIVIRO_RAPPORT"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  true'
cat "$RIVIRO_RAPPORT"
valeur() { sed -n "s/^$1=//p" "$RIVIRO_RAPPORT"; }
[ "$(valeur vivant)" = oui ] || { echec "le programme s'est arrêté"; cat "$RIVIRO_TMP/erreurs"; }
[ "$(valeur classe)" = "$(champ StartupWMClass)" ] \
  || echec "classe de la fenêtre « $(valeur classe) » ≠ StartupWMClass « $(champ StartupWMClass) »"
[ -n "$(valeur base)" ] || echec "le document d'entrée n'a pas ouvert sa base dans le profil"

[ "$echecs" -eq 0 ] || { echo "$echecs échec(s)"; exit 1; }
echo "paquet vérifié"
