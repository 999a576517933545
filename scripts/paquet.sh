#!/usr/bin/env bash
# Builds the Debian package of the desktop program from the CMake install rules:
#   bash scripts/paquet.sh [output folder] [build folder]
# Without a build folder it first sets everything up (scripts/installer.sh) and uses build/.
# The package goes to paquets/ by default (not dist/: Vite empties dist/ on every interface
# build and the host embeds whatever dist/ holds). Prints the package's path on the last line.
set -euo pipefail
umask 022
cd "$(dirname "$0")/.."

sortie=${1:-paquets}
if [ "$#" -ge 2 ]; then
  construction=$2
else
  bash scripts/installer.sh
  construction=build
fi
cmake --build "$construction" --target riviro_zurovaro_zeriro riviro_installation

travail=$(mktemp -d "${TMPDIR:-/tmp}/riviro-paquet.XXXXXX")
trap 'rm -rf "$travail"' EXIT
racine="$travail/racine"

# The installed tree, stripped, exactly as the install rules lay it out under /usr.
DESTDIR="$racine" cmake --install "$construction" --prefix /usr --strip >/dev/null
chmod 0755 "$racine"
executable="$racine/usr/bin/riviro_zurovaro_zeriro"

# Dependencies: the libraries the executable links, as dpkg-shlibdeps names their packages.
mkdir -p "$travail/debian"
printf 'Source: riviro-zurovaro-zeriro\n\nPackage: riviro-zurovaro-zeriro\nArchitecture: any\n' \
  >"$travail/debian/control"
dependances=$(cd "$travail" && dpkg-shlibdeps -O -e"$executable" 2>/dev/null \
  | sed -n 's/^shlibs:Depends=//p')
[ -n "$dependances" ] || { echo "dpkg-shlibdeps n'a trouvé aucune dépendance" >&2; exit 1; }

mkdir -p "$racine/DEBIAN"
(cd "$racine" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$racine/DEBIAN/md5sums"
# The measured fields go before the description, which ends the stanza.
awk -v arch="$(dpkg --print-architecture)" -v taille="$(du -sk --exclude=DEBIAN "$racine" | cut -f1)" \
  -v dependances="$dependances" '
  /^Description:/ {
    print "Architecture: " arch; print "Installed-Size: " taille; print "Depends: " dependances
  }
  { print }' "$construction/installation/control" >"$racine/DEBIAN/control"
chmod 0644 "$racine/DEBIAN/control" "$racine/DEBIAN/md5sums"

paquet=$(sed -n 's/^Package: //p' "$racine/DEBIAN/control")
version=$(sed -n 's/^Version: //p' "$racine/DEBIAN/control")
nom="${paquet}_${version}_$(dpkg --print-architecture).deb"
dpkg-deb --root-owner-group -Zxz --build "$racine" "$travail/$nom" >/dev/null
mkdir -p "$sortie"
mv "$travail/$nom" "$sortie/$nom"
echo "$(cd "$sortie" && pwd)/$nom"
