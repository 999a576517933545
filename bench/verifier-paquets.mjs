// Build check of the benchmarks, run by the test command (it measures nothing): every page
// script is bundled as its launcher bundles it, and every launcher's own imports are linked
// (a renamed or moved export fails here, not at the next measurement). Nothing is run.
//   node bench/verifier-paquets.mjs
import { build } from 'esbuild';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PAQUETS_DES_BANCS } from './paquets.mjs';

const ICI = path.dirname(fileURLToPath(import.meta.url));

const lanceurs = readdirSync(ICI, { recursive: true })
  .filter((f) => f.endsWith('.mjs'))
  .map((f) => path.join(ICI, f));

const echecs = [];
for (const lanceur of lanceurs) {
  try {
    await build({
      entryPoints: [lanceur],
      bundle: true,
      write: false,
      platform: 'node',
      format: 'esm',
      packages: 'external',
      logLevel: 'silent',
    });
  } catch (e) {
    echecs.push(`${path.relative(ICI, lanceur)} : ${e.message}`);
  }
}
for (const [nom, construire] of Object.entries(PAQUETS_DES_BANCS)) {
  try {
    if (!(await construire())) echecs.push(`${nom} : paquet vide`);
  } catch (e) {
    echecs.push(`${nom} : ${e.message}`);
  }
}

const total = lanceurs.length + Object.keys(PAQUETS_DES_BANCS).length;
if (echecs.length > 0) {
  console.error(echecs.join('\n'));
  console.error(`${echecs.length} of ${total} benchmark bundles failed`);
  process.exit(1);
}
console.log(
  `${total} benchmark bundles built (${lanceurs.length} launchers, ${total - lanceurs.length} page scripts)`,
);
