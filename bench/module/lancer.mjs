// Module screen benchmark in headless Chromium on the test host's page: the real screen mounted
// on 10,000 records of module1. Cold opening beside the store's first read of the same table,
// warm opening, one search keystroke, sort changes, and long tasks while scrolling the whole
// list. Prints the figures; asserts nothing.
//   node bench/module/lancer.mjs [--fiches 10000] [--tours 5] [--pas 400]
import { parseArgs } from 'node:util';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { paquetModule } from '../paquets.mjs';

const { values } = parseArgs({
  options: {
    fiches: { type: 'string', default: '10000' },
    tours: { type: 'string', default: '5' },
    pas: { type: 'string', default: '400' },
  },
});
const FICHES = Number(values.fiches);
const TOURS = Number(values.tours);
const PAS = Number(values.pas);

const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

const script = await paquetModule();
const hote = await demarrerHote();
const navigateur = await lancerNavigateur({ largeur: 1440, hauteur: 900 });
try {
  const page = navigateur.page;
  await page.goto(hote.url, { waitUntil: 'load' });
  await page.evaluate(script);
  const jouer = (nom, ...args) =>
    page.evaluate(([n, a]) => window.riviroBenchModule[n](...a), [nom, args]);

  console.log(`Écran de module — ${FICHES} fiches dans module1, Chromium headless`);
  await jouer('remplir', FICHES);

  const froids = [];
  for (let i = 0; i < TOURS; i++) froids.push(await jouer('froid'));
  const lecture = mediane(froids.map((f) => f.lecture));
  const froid = mediane(froids.map((f) => f.ouverture));
  console.log(
    `première lecture de la table par le magasin (${froids[0].fiches} fiches), médiane de ${TOURS} : ${ms(lecture)}`,
  );
  console.log(
    `ouverture à froid jusqu'à la première image des lignes, même série : ${ms(froid)} ` +
      `(${froids[0].lignes} lignes dessinées)`,
  );
  console.log(
    `rapport ouverture à froid / première lecture : ${(froid / lecture).toFixed(2)} (cible ≤ 1,3)`,
  );

  const chauds = [];
  for (let i = 0; i < TOURS; i++) chauds.push(await jouer('chaud'));
  console.log(
    `ouverture à chaud (table inchangée), médiane de ${TOURS} : ${ms(mediane(chauds))} (cible < 100 ms)`,
  );

  const recherches = [];
  for (let i = 0; i < TOURS; i++) recherches.push(await jouer('recherche'));
  console.log(
    `une frappe dans la recherche jusqu'à l'image suivante, médiane : ${ms(mediane(recherches.map((r) => r.frappe)))}, ` +
      `frappe suivante : ${ms(mediane(recherches.map((r) => r.seconde)))} (cible < 60 ms ; ${recherches[0].visibles} après « r »)`,
  );

  const tris = [];
  for (let i = 0; i < TOURS; i++) tris.push(await jouer('tri'));
  for (const libelle of Object.keys(tris[0])) {
    console.log(
      `tri par « ${libelle} » jusqu'à l'image suivante, médiane : ${ms(mediane(tris.map((t) => t[libelle])))} (cible < 60 ms)`,
    );
  }

  const d = await jouer('defilement', PAS);
  console.log(
    `défilement de toute la liste (${d.hauteur} px par pas de ${PAS} px, ${d.images} images en ${ms(d.duree)}) : ` +
      `${d.longues.length} tâche(s) longue(s)` +
      (d.longues.length
        ? ` (${d.longues.map(([t, duree]) => `${ms(duree)} à ${ms(t)}`).join(', ')})`
        : '') +
      ', ' +
      `au plus ${d.maxLignes} lignes dessinées, dernière ligne ${d.derniereLigne}`,
  );
} finally {
  await navigateur.fermer();
  await hote.arreter();
}
