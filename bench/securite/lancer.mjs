// Unlock benchmark in headless Chromium on the test host's page: the duration of one PBKDF2-
// HMAC-SHA-256 run at 600,000 iterations (what every unlock costs) and of the whole unlock
// check. Prints the figures; asserts nothing.
//   node bench/securite/lancer.mjs [--tours 7]
import path from 'node:path';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { construirePaquet } from '../../e2e/magasin/paquet.mjs';

const { values } = parseArgs({ options: { tours: { type: 'string', default: '7' } } });
const TOURS = Number(values.tours);

const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const liste = (l) => l.map((x) => x.toFixed(0)).join(' ');

const ici = path.dirname(fileURLToPath(import.meta.url));
const code = await construirePaquet(path.join(ici, 'mesures.ts'));
const hote = await demarrerHote();
const navigateur = await lancerNavigateur();
try {
  const page = navigateur.page;
  await page.goto(hote.url, { waitUntil: 'load' });
  await page.evaluate(code);
  const jouer = (nom, ...args) =>
    page.evaluate(([n, a]) => window.riviroBenchSecurite[n](...a), [nom, args]);

  const version = navigateur.contexte.browser()?.version() ?? 'Chromium';
  console.log(
    `Déverrouillage par PIN — ${version} headless, contexte sécurisé : ${await jouer('secureContext')}`,
  );
  // A first run warms up the Web Crypto path; it is not counted.
  await jouer('hachages', 1);
  const hachages = await jouer('hachages', TOURS);
  console.log(
    `hacherSecret, PBKDF2-HMAC-SHA-256 600 000 itérations, ${TOURS} tours (ms) : ${liste(hachages)}`,
  );
  console.log(`  médiane : ${mediane(hachages).toFixed(0)} ms`);
  const deverrouillages = await jouer('deverrouillages', TOURS);
  console.log(
    `vérification complète du déverrouillage, ${TOURS} tours (ms) : ${liste(deverrouillages)}`,
  );
  console.log(`  médiane : ${mediane(deverrouillages).toFixed(0)} ms`);
} finally {
  await navigateur.fermer();
  await hote.arreter();
}
