// Start-up of the Windows edition under wine64 beside the Linux window, in one run: the sizes of
// both executables, and for the Windows one the time from the process's start to the entry
// document loaded in Chromium (its window here), median of 7 runs after one uncounted warm-up.
// The Linux window's figures come from bench/demarrage.sh, run in the same session.
//
// Usage: node bench/windows/lancer.mjs   (after scripts/installer.sh and scripts/windows.sh)
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { EXE_WINDOWS, demarrerWindows } from '../../e2e/outils/windows.mjs';

const RACINE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const EXECUTIONS = 7;

const mediane = (valeurs) => [...valeurs].sort((a, b) => a - b)[Math.floor(valeurs.length / 2)];

async function uneExecution(page) {
  const debut = performance.now();
  const programme = await demarrerWindows();
  const pret = performance.now();
  await page.goto(programme.url, { waitUntil: 'load' });
  const charge = performance.now();
  await page.waitForFunction(() => document.getElementById('root')?.childElementCount > 0);
  const monte = performance.now();
  await page.goto('about:blank');
  await programme.arreter();
  return { pret: pret - debut, charge: charge - debut, monte: monte - debut };
}

const navigateur = await lancerNavigateur({ largeur: 1200, hauteur: 800 });
const mesures = [];
try {
  await uneExecution(navigateur.page); // Wine's server and the prefix warm up: not counted
  for (let i = 0; i < EXECUTIONS; i++) mesures.push(await uneExecution(navigateur.page));
} finally {
  await navigateur.fermer();
}

/** The bytes of every compressed value of a generated document table. */
function tailleTable(dossierConstruction) {
  const source = readFileSync(
    path.join(dossierConstruction, 'genere', 'table_documents.cpp'),
    'utf8',
  );
  let total = 0;
  for (const [, n] of source.matchAll(/constexpr std::uint8_t D\d+\[(\d+)\]/g))
    total += Number(n) - 1;
  return total;
}

const arrondi = (v) => Math.round(v);
console.log(`windows_taille_octets ${statSync(EXE_WINDOWS).size}`);
console.log(`windows_table_deflate_octets ${tailleTable(path.join(RACINE, 'build-windows'))}`);
console.log(`linux_table_brotli_octets ${tailleTable(path.join(RACINE, 'build'))}`);
for (const cle of ['pret', 'charge', 'monte']) {
  const valeurs = mesures.map((m) => arrondi(m[cle]));
  console.log(`windows_${cle}_ms_mesures ${valeurs.join(' ')}`);
  console.log(`windows_${cle}_ms_mediane ${mediane(valeurs)}`);
}

// The Linux window in the same run.
const linux = execFileSync('sh', [path.join(RACINE, 'bench', 'demarrage.sh')], {
  encoding: 'utf8',
});
process.stdout.write(`${linux.trimEnd().replace(/^/gm, 'linux_')}\n`);
const medianeLinux = Number(/demarrage_ms_mediane (\d+)/.exec(linux)?.[1]);
const medianeWindows = mediane(mesures.map((m) => m.charge));
console.log(`rapport_windows_sur_linux ${(medianeWindows / medianeLinux).toFixed(2)}`);
