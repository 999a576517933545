#!/usr/bin/env bash
# Builds the Windows edition with Debian's mingw-w64 cross compiler, into build-windows/:
# riviro_zurovaro_zeriro.exe, its tests and its setup program. Needs the Linux build first
# (scripts/installer.sh): its interface build (dist/) and its table generator are reused.
#
#   bash scripts/windows.sh            build
#   bash scripts/windows.sh --tester   build, then run the host's tests under wine64
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/CMakeCache.txt ]; then
  echo "Construisez d'abord l'édition Linux : bash scripts/installer.sh" >&2
  exit 1
fi
# The interface (dist/) and the table generator are the Linux build's: brought up to date first.
cmake --build build >/dev/null

if [ ! -f build-windows/CMakeCache.txt ]; then
  cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/windows-mingw64.cmake \
    -DRIVIRO_GENERATEUR="$PWD/build/riviro_generer_table"
fi
cmake --build build-windows -j "${RIVIRO_TACHES:-$(nproc)}"

if [ "${1:-}" = "--tester" ]; then
  # One process for every suite (a wine start costs more than most tests). Left out: the
  # Linux folder rules (XDG variables), which the Windows cases replace.
  bash scripts/wine.sh build-windows/riviro_tests.exe --gtest_brief=1 \
    --gtest_filter=-Valeurs.NomDuDossierDEtat
fi
