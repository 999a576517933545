#!/usr/bin/env bash
# Sets everything up, then runs every test: host (GoogleTest), window (WebKitGTK under Xvfb),
# interface (type check, lint, Vitest) and browser (Playwright in Debian's Chromium against the
# test host). Ends with one summary line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer.sh || { echo "Échec de l'installation ou de la construction"; exit 1; }

mkdir -p test-results
reussis=0
echoues=0
etapes_en_echec=()

compter() { # name, passed, failed, exit code
  reussis=$((reussis + $2))
  echoues=$((echoues + $3))
  if [ "$4" -ne 0 ]; then
    etapes_en_echec+=("$1")
    if [ "$3" -eq 0 ]; then echoues=$((echoues + 1)); fi
  fi
}

etape() { printf '\n=== %s ===\n' "$1"; }

etape "Hôte : tests unitaires et fenêtre (ctest)"
ctest --test-dir build --output-on-failure 2>&1 | tee test-results/ctest.log
code=${PIPESTATUS[0]}
ligne=$(grep -E 'tests passed, [0-9]+ tests? failed out of' test-results/ctest.log | tail -1)
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$ligne"); total=${total:-0}
ko=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$ligne"); ko=${ko:-0}
compter "ctest" $((total - ko)) "$ko" "$code"

etape "Édition Windows : construction croisée et tests de l'hôte sous Wine"
debut_windows=$(date +%s)
bash scripts/windows.sh --tester 2>&1 | tee test-results/windows.log
code=${PIPESTATUS[0]}
ok=$(grep -E '^\[  PASSED  \] [0-9]+ tests?' test-results/windows.log | grep -oE '[0-9]+' | tail -1)
ko=$(grep -E '^\[  FAILED  \] [0-9]+ tests?' test-results/windows.log | grep -oE '[0-9]+' | tail -1)
compter "windows" "${ok:-0}" "${ko:-0}" "$code"
echo "Édition Windows : $(( $(date +%s) - debut_windows )) s"

etape "Hôte : fuzzing (libFuzzer, ASan + UBSan, 20 s par cible)"
bash fuzz/executer.sh 20 2>&1 | tee test-results/fuzz.log
code=${PIPESTATUS[0]}
compter "fuzz" $((code == 0)) 0 "$code"

etape "Mise en forme (clang-format, Prettier)"
git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tools/*.cpp' 'tools/*.hpp' 'fuzz/*.cpp' \
  | xargs clang-format --dry-run --Werror \
  && npx prettier --check --log-level warn "interface/**/*.{ts,tsx,css}" "e2e/**/*.mjs" "bench/**/*.{mjs,ts}"
code=$?; compter "format" $((code == 0)) 0 "$code"

etape "Interface : types"
npx tsc --noEmit -p tsconfig.json
code=$?; compter "tsc" $((code == 0)) 0 "$code"

etape "Bancs : construction, sans mesure"
git ls-files 'bench/*.sh' | xargs -n1 bash -n && node bench/verifier-paquets.mjs
code=$?; compter "bancs" $((code == 0)) 0 "$code"

etape "Interface : lint"
npx eslint interface e2e
code=$?; compter "eslint" $((code == 0)) 0 "$code"

etape "Interface : cercles d'imports (fichiers et dossiers)"
node tools/cercles-imports.mjs interface
code=$?; compter "cercles" $((code == 0)) 0 "$code"

etape "Typographie : espaces insécables des textes affichés"
node --test tools/typographie.test.mjs && node tools/typographie.mjs
code=$?; compter "typographie" $((code == 0)) 0 "$code"

etape "Interface : tests unitaires (Vitest)"
npx vitest run 2>&1 | tee test-results/vitest.log
code=${PIPESTATUS[0]}
# Vitest colours its summary when CI is set, even into a pipe: the codes are removed first.
resume=$(sed -E 's/\x1b\[[0-9;]*m//g' test-results/vitest.log | grep -E '^ +Tests +')
ok=$(grep -oE '[0-9]+ passed' <<<"$resume" | grep -oE '[0-9]+' | tail -1)
ko=$(grep -oE '[0-9]+ failed' <<<"$resume" | grep -oE '[0-9]+' | tail -1)
compter "vitest" "${ok:-0}" "${ko:-0}" "$code"

etape "Navigateur : Playwright + Chromium contre l'hôte de test"
node --test --test-concurrency=1 e2e/ 2>&1 | tee test-results/e2e.log
code=${PIPESTATUS[0]}
ok=$(grep -E '^# pass ' test-results/e2e.log | grep -oE '[0-9]+' | tail -1)
ko=$(grep -E '^# fail ' test-results/e2e.log | grep -oE '[0-9]+' | tail -1)
compter "e2e" "${ok:-0}" "${ko:-0}" "$code"

echo
if [ "${#etapes_en_echec[@]}" -gt 0 ]; then
  echo "Étapes en échec : ${etapes_en_echec[*]}"
fi
echo "${reussis} passed, ${echoues} failed"
[ "$echoues" -eq 0 ]
