// Invoicing benchmark in headless Chromium on the test host's page: the monthly run for N
// contracts beside a bare bulk write of the same invoices and journal entries, and the
// receivables ageing over M invoices beside a bare pass. Prints the figures; asserts nothing.
//   node bench/facturation/lancer.mjs [--contrats 500] [--factures 20000] [--tours 5]
import path from 'node:path';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { construirePaquet } from '../../e2e/magasin/paquet.mjs';

const { values } = parseArgs({
  options: {
    contrats: { type: 'string', default: '500' },
    factures: { type: 'string', default: '20000' },
    tours: { type: 'string', default: '5' },
  },
});
const CONTRATS = Number(values.contrats);
const FACTURES = Number(values.factures);
const TOURS = Number(values.tours);

const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const ms = (x) => `${x.toFixed(x < 10 ? 2 : 1)} ms`;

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

  console.log(`Facturation — ${CONTRATS} contrats, ${FACTURES} factures, Chromium headless`);
  const tournees = [];
  const brutes = [];
  // Alternate which goes first so neither benefits from the other's warm caches.
  for (let i = 0; i < TOURS; i++) {
    const ordre = i % 2 === 0 ? ['tournee', 'ecritureBrute'] : ['ecritureBrute', 'tournee'];
    for (const nom of ordre) {
      const duree = await jouer(nom, `bench_facturation_${nom}_${i}`, CONTRATS);
      (nom === 'tournee' ? tournees : brutes).push(duree);
    }
  }
  const t = mediane(tournees);
  const b = mediane(brutes);
  console.log(`facturation du mois, ${CONTRATS} contrats, médiane de ${TOURS} : ${ms(t)}`);
  console.log(`écriture en masse brute des mêmes factures et journal, même série : ${ms(b)}`);
  console.log(`rapport facturation / écriture brute : ${(t / b).toFixed(2)} (cible ≤ 1,5)`);

  const a = await jouer('ageing', FACTURES, TOURS);
  const lecture = mediane(a.lecture);
  const calcul = mediane(a.calcul);
  console.log(
    `balance âgée sur ${FACTURES} factures, médiane de ${TOURS} : lecture des factures ${ms(lecture)}, ` +
      `calcul ${ms(calcul)}, total ${ms(lecture + calcul)} (cible ≤ 100 ms)`,
  );
  console.log(
    `passage brut sur les mêmes fiches (somme des soldes par client) : ${ms(mediane(a.brut))}`,
  );
  console.log(`contrôle : écart des totaux ${a.ecart / TOURS} (attendu 0)`);
} finally {
  await navigateur.fermer();
  await hote.arreter();
}
