// Statements of a list holding the example records beside real ones, in real Chromium against
// the test host: the list's statement (preview and saved PDF) and the phone list's totals count
// the real records only; a selection prints what was chosen, each example marked "EXEMPLE".
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';
import { EcranModule, ecrireFiches, lireTableBase } from './module/pages.mjs';

const executer = promisify(execFile);

/** A saved PDF's text, spaces of every kind made plain. */
async function textePdf(chemin) {
  const { stdout } = await executer('pdftotext', ['-layout', chemin, '-']);
  return stdout.replace(/[\u00a0\u202f]/g, ' ');
}

/** The path the module's message gives after a PDF was saved. */
async function cheminEnregistre(page) {
  const message = page.getByTestId('message-info-module');
  await message.getByText(/^Fichier enregistré dans : /).waitFor();
  return /^Fichier enregistré dans : (.+\.pdf) \(/.exec(
    await message.locator('span').innerText(),
  )[1];
}

describe('états d’une liste avec exemples', () => {
  let session;
  let page;
  let app;
  let ecran;

  before(async () => {
    session = await ouvrirSession({ largeur: 1440, hauteur: 900 });
    page = session.page;
    app = await Application.ouvrir(page, session.hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'CG' });
    await app.tableauDeBord.chargerExemples();
    const [modele] = await lireTableBase(page, 'contrats_gardiennage');
    await ecrireFiches(
      page,
      'contrats_gardiennage',
      [100000, 250000].map((montant, i) => ({
        ...modele,
        id: `40000000-0000-4000-8000-00000000000${i}`,
        op_uuid: `50000000-0000-4000-8000-00000000000${i}`,
        numero_contrat: `REEL-00${i + 1}`,
        montant_total: montant,
        est_exemple: false,
      })),
    );
    await app.recharger();
    ecran = new EcranModule(page, 'module1');
    await app.tableauDeBord.ouvrirModule('module1');
    await ecran.attendre();
    await ecran.lignes().first().waitFor();
  });

  after(async () => {
    await session?.fermer();
  });

  it('l’état de la liste laisse les exemples hors du total, à l’écran et dans le PDF', async () => {
    assert.equal(await ecran.lignes().count(), 5);
    const dialogue = await ecran.ouvrirApercu();
    const totaux = page.getByTestId('apercu-ligne-totaux');
    assert.match(await totaux.innerText(), /TOTAL \(2\)[\s\S]*350\s000\sFCFA/);
    assert.doesNotMatch(await dialogue.locator('tbody').innerText(), /EXEMPLE|SEC-CTR-00/);
    await page.getByTestId('apercu-telecharger-pdf').click();
    const texte = await textePdf(await cheminEnregistre(page));
    assert.match(texte, /TOTAL \(2\)\s+350 000 FCFA/);
    assert.doesNotMatch(texte, /EXEMPLE|SEC-CTR-00/);
    await page.keyboard.press('Escape');
    await dialogue.waitFor({ state: 'detached' });
  });

  it('une sélection imprime les exemples choisis, marqués, et les compte', async () => {
    const ligne = (ref) => ecran.lignes().filter({ hasText: ref }).getByRole('checkbox');
    await ligne('SEC-CTR-002').check();
    await ligne('REEL-001').check();
    await page.getByRole('button', { name: 'Exporter PDF sélection' }).click();
    const texte = await textePdf(await cheminEnregistre(page));
    // One example printed, marked (the mark may go under the reference in a narrow column).
    assert.match(texte, /SEC-CTR-002/);
    assert.equal(texte.match(/\(EXEMPLE\)/g)?.length, 1);
    assert.match(texte, /REEL-001/);
    assert.doesNotMatch(texte, /REEL-002|SEC-CTR-001|SEC-CTR-003/);
    // 525 000 (the example) + 100 000.
    assert.match(texte, /TOTAL \(2\)\s+625 000 FCFA/);
  });

  it('sur un téléphone, le total de la liste ne compte que les fiches réelles', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    const totaux = page.getByTestId('ligne-totaux-module1');
    await totaux.waitFor();
    assert.match((await totaux.innerText()).replace(/\s+/g, ' '), /Total \(2\) .*350 000 FCFA/);
    await page.setViewportSize({ width: 1440, height: 900 });
  });
});
