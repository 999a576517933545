// CSV benchmark in headless Chromium: export of a 10,000-line visible list (text, base64 and
// the save flow), and import of a 5,000-line file on the test host's page through the real
// save path with a progress bar, beside the store's own cost for the same saves. Prints the
// figures; asserts nothing.
//   node bench/csv/lancer.mjs [--export 10000] [--export-hote 7000] [--import 5000]
//                             [--nus 1000] [--tours 3]
import path from 'node:path';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { construirePaquet } from '../../e2e/magasin/paquet.mjs';

const { values } = parseArgs({
  options: {
    export: { type: 'string', default: '10000' },
    'export-hote': { type: 'string', default: '7000' },
    import: { type: 'string', default: '5000' },
    nus: { type: 'string', default: '1000' },
    tours: { type: 'string', default: '3' },
  },
});
const EXPORT = Number(values.export);
const EXPORT_HOTE = Number(values['export-hote']);
const IMPORT = Number(values.import);
const NUS = Number(values.nus);
const TOURS = Number(values.tours);

const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const ms = (x) => `${x.toFixed(0)} ms`;

const ici = path.dirname(fileURLToPath(import.meta.url));
const code = await construirePaquet(path.join(ici, 'mesures.ts'));

async function exporter(page, nombre, titre) {
  const tours = [];
  for (let i = 0; i < TOURS; i++) {
    tours.push(await page.evaluate((n) => window.riviroBenchCsv.exporter(n), nombre));
  }
  const dernier = tours.at(-1);
  console.log(
    `${titre} : ${nombre} lignes (${dernier.octets} caractères), médiane de ${TOURS} : ` +
      `${ms(mediane(tours.map((t) => t.totalMs)))} en tout, ` +
      `dont texte ${ms(mediane(tours.map((t) => t.texteMs)))}`,
  );
  console.log(`  message : ${dernier.message}`);
}

const hote = await demarrerHote();
const navigateur = await lancerNavigateur();
try {
  console.log('CSV — Chromium headless');
  // A plain page has no desktop bridge: the file goes out as a browser download.
  const simple = await navigateur.contexte.newPage();
  await simple.goto('about:blank');
  await simple.evaluate(code);
  await exporter(simple, EXPORT, 'export, page sans hôte (téléchargement), cible < 1 s');
  await simple.close();

  const page = navigateur.page;
  await page.goto(hote.url, { waitUntil: 'load' });
  await page.evaluate(code);
  const jouer = (nom, ...args) =>
    page.evaluate(([n, a]) => window.riviroBenchCsv[n](...a), [nom, args]);
  await exporter(page, EXPORT_HOTE, 'export par la commande de l’hôte de test');

  const imp = await jouer('importer', 'bench_csv_import', IMPORT);
  const nus = await jouer('enregistrementsNus', 'bench_csv_nus', NUS);
  console.log(
    `import de ${IMPORT} lignes (enregistrerFiche et journal par ligne) : ${ms(imp.duree)} ` +
      `(cible < 20 s), ${(imp.duree / IMPORT).toFixed(2)} ms par ligne`,
  );
  console.log(
    `  même série, ${NUS} enregistrerFiche séquentiels sans CSV : ${nus.toFixed(2)} ms par ligne`,
  );
  console.log(
    `  progression : ${imp.mises} mises à jour, ${imp.images} images peintes pendant l’import, ` +
      `plus long écart entre deux images ${ms(imp.ecartMaxMs)} ; dernier affichage « ${imp.derniere} »`,
  );
  console.log(`  message : ${imp.message} (fiches en table : ${imp.enTable})`);
} finally {
  await navigateur.fermer();
  await hote.arreter();
}
