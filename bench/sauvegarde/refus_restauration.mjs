// Choosing a file of random bytes to restore, in headless Chromium on the test host: the time
// from the choice to the settings' refusal message (the file is judged from its opening bytes),
// beside the time the page takes to read the same file whole as text, as it did before. Prints
// the figures; asserts nothing.
//   node bench/sauvegarde/refus_restauration.mjs [--mo 300]
import { randomBytes } from 'node:crypto';
import { open, rm } from 'node:fs/promises';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { Application } from '../../e2e/shell/application.mjs';

const { values } = parseArgs({ options: { mo: { type: 'string', default: '300' } } });
const MO = Number(values.mo);

const hote = await demarrerHote();
const navigateur = await lancerNavigateur({ largeur: 1440, hauteur: 900 });
const fichier = path.join(hote.maison, 'aleatoire.riviro.json');
try {
  const f = await open(fichier, 'w');
  for (let i = 0; i < MO; i++) await f.write(randomBytes(1 << 20));
  await f.close();
  const page = navigateur.page;
  const app = await Application.ouvrir(page, hote.url);
  await app.initialiser({ identifiant: 'Patron' });
  await app.ouvrirParametres();

  const debut = performance.now();
  await page.getByTestId('fichier-sauvegarde').setInputFiles(fichier);
  await page
    .getByTestId('message-parametres')
    .getByText('Phrase secrète incorrecte ou fichier de sauvegarde invalide.')
    .waitFor({ timeout: 120000 });
  const refus = performance.now() - debut;

  // The former way: the whole file read as text in the page.
  await page.evaluate(() => {
    const i = document.createElement('input');
    i.type = 'file';
    i.id = 'banc-fichier';
    document.body.append(i);
  });
  await page.setInputFiles('#banc-fichier', fichier);
  const lecture = await page.evaluate(async () => {
    const f = document.querySelector('#banc-fichier').files[0];
    const t0 = performance.now();
    const texte = await f.text();
    return { ms: performance.now() - t0, longueur: texte.length };
  });
  console.log(`fichier aléatoire : ${MO} Mo`);
  console.log(
    `choix jusqu'au message de refus : ${refus.toFixed(0)} ms (envoi du fichier par le banc compris)`,
  );
  console.log(
    `lecture entière du même fichier en texte dans la page : ${lecture.ms.toFixed(0)} ms`,
  );
} finally {
  await navigateur.fermer();
  await hote.arreter();
  await rm(fichier, { force: true });
}
