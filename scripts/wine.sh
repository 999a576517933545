#!/usr/bin/env bash
# Runs a Windows program under Debian's wine64 in the build's own prefix (build-windows/wine),
# created on first use; later runs reuse it. Quiet: wine's own diagnostics are off.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$racine/build-windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
WINE64=$(command -v wine64 || echo /usr/lib/wine/wine64)
# Wine links the profile's Documents, Desktop... to the Unix user's folders: a home of the
# prefix's own keeps every file the tests write inside the build.
export HOME="$WINEPREFIX/maison"
mkdir -p "$HOME"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINE64" wineboot --init >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w 2>/dev/null || wineserver -w 2>/dev/null || true
  # Real folders in place of those links, as on Windows.
  for lien in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos}; do
    if [ -L "$lien" ]; then rm "$lien" && mkdir -p "$lien"; fi
  done
fi
exec "$WINE64" "$@"
