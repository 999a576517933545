// Store benchmark in headless Chromium on the test host's page: whole-table reads against a
// raw IndexedDB getAll, reads of an unchanged table, sequential saves with strict and relaxed
// durability, and the journal verification. Prints the figures; asserts nothing.
//   node bench/magasin/lancer.mjs [--fiches 10000] [--tours 5] [--enregistrements 1000]
import path from 'node:path';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { construirePaquet, injecterPaquet } from '../../e2e/magasin/paquet.mjs';

const { values } = parseArgs({
  options: {
    fiches: { type: 'string', default: '10000' },
    tours: { type: 'string', default: '5' },
    enregistrements: { type: 'string', default: '1000' },
  },
});
const FICHES = Number(values.fiches);
const TOURS = Number(values.tours);
const ENREGISTREMENTS = Number(values.enregistrements);

const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const ms = (x) => `${x.toFixed(x < 10 ? 3 : 1)} ms`;

const ici = path.dirname(fileURLToPath(import.meta.url));
const code = await construirePaquet(path.join(ici, 'mesures.ts'));
const hote = await demarrerHote();
const navigateur = await lancerNavigateur();
try {
  const page = navigateur.page;
  await page.goto(hote.url, { waitUntil: 'load' });
  await page.evaluate(code);
  const jouer = (nom, ...args) =>
    page.evaluate(([n, a]) => window.riviroBench[n](...a), [nom, args]);

  console.log(`Magasin local — ${FICHES} fiches par module, Chromium headless`);
  await jouer('remplir', 'bench_lectures', FICHES);
  const tours = [];
  // Alternate which read goes first so neither benefits from the other's warm caches.
  for (let i = 0; i < TOURS; i++)
    tours.push(await jouer('lectures', 'bench_lectures', i % 2 === 0));
  const premiere = mediane(tours.map((t) => t.premiere));
  const brut = mediane(tours.map((t) => t.brut));
  const seconde = mediane(tours.map((t) => t.seconde));
  console.log(
    `première lecture d'une table (${tours[0].nombre} fiches), médiane de ${TOURS} : ${ms(premiere)}`,
  );
  console.log(`getAll IndexedDB brut de la même table, même série : ${ms(brut)}`);
  console.log(
    `rapport première lecture / getAll brut : ${(premiere / brut).toFixed(3)} (cible ≤ 1,15)`,
  );
  console.log(`seconde lecture de la table inchangée : ${ms(seconde)} (cible < 5 ms)`);

  const strict = await jouer('enregistrements', 'bench_strict', 'strict', ENREGISTREMENTS);
  const relache = await jouer('enregistrements', 'bench_relache', 'relaxed', ENREGISTREMENTS);
  console.log(
    `${ENREGISTREMENTS} enregistrerFiche séquentiels, durabilité stricte : ${ms(strict)} en moyenne`,
  );
  console.log(`même série, durabilité relâchée : ${ms(relache)} en moyenne`);
  console.log(
    `part du vidage sur disque (strict − relâché) : ${ms(strict - relache)} par enregistrement`,
  );

  const verification = await jouer('verification', 'bench_journal', FICHES);
  console.log(
    `verifierJournal sur ${verification.total} entrées : ${ms(verification.duree)} ` +
      `(intact : ${verification.intact}, cible < 2 s)`,
  );
} finally {
  await navigateur.fermer();
  await hote.arreter();
}
