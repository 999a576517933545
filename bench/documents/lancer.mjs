// A4 documents benchmark in headless Chromium on the test host's page: the first single-record
// sheet including the engine's on-demand load, then a 1,000-row statement beside the bare
// engine rendering a plain table of the same cells, in the same rounds. Prints; asserts nothing.
//   node bench/documents/lancer.mjs [--lignes 1000] [--tours 5]
import { parseArgs } from 'node:util';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { paquetDocuments } from '../paquets.mjs';

const { values } = parseArgs({
  options: {
    lignes: { type: 'string', default: '1000' },
    tours: { type: 'string', default: '5' },
  },
});
const LIGNES = Number(values.lignes);
const TOURS = Number(values.tours);

const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const ms = (x) => `${x.toFixed(0)} ms`;

const script = await paquetDocuments();

const hote = await demarrerHote();
const navigateur = await lancerNavigateur();
try {
  const page = navigateur.page;
  await page.goto(hote.url, { waitUntil: 'load' });
  await page.evaluate(script);
  const jouer = (nom, ...args) =>
    page.evaluate(([n, a]) => window.riviroBenchDocuments[n](...a), [nom, args]);

  console.log('Documents A4 — Chromium headless, moteur chargé à la demande par la page');
  const premiere = await jouer('premiereFiche');
  console.log(
    `première fiche individuelle (chargement du moteur et des fontes compris) : ` +
      `${ms(premiere.duree)} (cible < 2 s), PDF de ${premiere.octets} octets`,
  );
  const tours = [];
  for (let i = 0; i < TOURS; i++) tours.push(await jouer('etat', LIGNES, i % 2 === 0));
  const etat = mediane(tours.map((t) => t.etat));
  const brut = mediane(tours.map((t) => t.brut));
  const composition = mediane(tours.map((t) => t.composition));
  console.log(
    `état de ${tours[0].lignes} lignes × ${tours[0].colonnes} colonnes (composition, définition, PDF), ` +
      `médiane de ${TOURS} : ${ms(etat)} dont composition ${ms(composition)}`,
  );
  console.log(`moteur nu, tableau simple des mêmes cellules, même série : ${ms(brut)}`);
  console.log(`rapport état / moteur nu : ${(etat / brut).toFixed(2)} (cible ≤ 1,3)`);
} finally {
  await navigateur.fermer();
  await hote.arreter();
}
