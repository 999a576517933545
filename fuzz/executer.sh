#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) into build-fuzz/ and runs each one for
# a fixed time on the committed corpus. New inputs go to build-fuzz/corpus/, never to fuzz/.
# Usage: bash fuzz/executer.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
duree=${1:-20}
cibles=(requete routes snapshot connexion)

if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DRIVIRO_FUZZ=ON -DRIVIRO_FENETRE=OFF >/dev/null
fi
mkdir -p build-fuzz && echo "*" > build-fuzz/.gitignore
cmake --build build-fuzz --target "${cibles[@]/#/fuzz_}"

echec=0
for cible in "${cibles[@]}"; do
  mkdir -p "build-fuzz/corpus/$cible" "build-fuzz/crashs/$cible"
  echo "=== fuzz_$cible : ${duree} s ==="
  journal="build-fuzz/journal-$cible.txt"
  set +e
  "build-fuzz/fuzz_$cible" -max_total_time="$duree" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/crashs/$cible/" \
    "build-fuzz/corpus/$cible" "fuzz/corpus/$cible" >"$journal" 2>&1
  code=$?
  set -e
  grep -E 'INFO: seed corpus|Done|stat::number_of_executed_units|ERROR|SUMMARY|crash-' "$journal" || true
  if [ "$code" -ne 0 ]; then
    echo "fuzz_$cible : échec (code $code, voir $journal et build-fuzz/crashs/$cible/)"
    echec=1
  fi
done
exit "$echec"
