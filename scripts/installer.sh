#!/usr/bin/env bash
# Installs what is missing (Debian packages, npm packages), then builds the interface and the
# host. Safe to run again: each step is skipped when its result is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PAQUETS=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libwebkitgtk-6.0-dev libgtk-4-dev libboost-json1.81-dev libbrotli-dev zlib1g-dev libgtest-dev
  clang clang-format libclang-rt-14-dev libssl-dev poppler-utils
  chromium xvfb xauth dbus dbus-x11 fonts-dejavu-core
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin xdotool x11-utils file
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64 nsis
)

manquants=()
for paquet in "${PAQUETS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$paquet" 2>/dev/null | grep -q "install ok installed"; then
    manquants+=("$paquet")
  fi
done

# Vite and Vitest need Node.js 18 or newer; the distribution's package is enough.
version_node=0
if command -v node >/dev/null 2>&1; then
  version_node=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
fi
if [ "$version_node" -lt 18 ] || ! command -v npm >/dev/null 2>&1; then
  manquants+=(nodejs npm)
fi

if [ "${#manquants[@]}" -gt 0 ]; then
  echo "Installation des paquets : ${manquants[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi

# npm packages exactly as locked; reinstalled only when the lock file changed.
empreinte=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f node_modules/.riviro-lock ] || [ "$(cat node_modules/.riviro-lock)" != "$empreinte" ]; then
  npm ci --no-audit --no-fund
  echo "$empreinte" > node_modules/.riviro-lock
fi

# The host's build runs the interface's build first when an interface source changed.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build
