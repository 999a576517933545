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

/** The number of pages of a saved PDF, and the text of its last page. */
async function pagesPdf(chemin) {
  const { stdout } = await executer('pdfinfo', [chemin]);
  const pages = Number(/Pages:\s+(\d+)/.exec(stdout)[1]);
  const derniere = await executer('pdftotext', ['-f', `${pages}`, '-l', `${pages}`, chemin, '-']);
  return { pages, derniere: derniere.stdout };
}

/** Every page of the open preview: its rows, whether it signs, and whether it overflows A4. */
async function pagesApercu(page) {
  const indicateur = page.getByTestId('doc-page-ind');
  const total = Number(/\/ (\d+)$/.exec(await indicateur.textContent())[1]);
  const pages = [];
  for (let i = 1; i <= total; i += 1) {
    await page.getByText(`Page ${i} / ${total}`, { exact: true }).waitFor();
    pages.push(
      await page.getByTestId('apercu-feuille-a4').evaluate((f) => ({
        lignes: f.querySelectorAll('tbody tr').length,
        signature: f.querySelector('[data-testid="apercu-signature"]') !== null,
        deborde: f.offsetHeight > (f.dataset.orientation === 'portrait' ? 1123 : 794) + 1,
      })),
    );
    if (i < total) await page.getByTestId('doc-page-suiv').click();
  }
  return pages;
}

/** The path the module's message gives after a PDF was saved. */
async function cheminEnregistre(page) {
  const message = page.getByTestId('message-info-module');
  await message.getByText(/^Fichier enregistré dans\u00a0: /).waitFor();
  return /^Fichier enregistré dans\u00a0: (.+\.pdf) \(/.exec(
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
    assert.doesNotMatch(
      await page.getByTestId('apercu-feuille-a4').locator('tbody').innerText(),
      /EXEMPLE|SEC-CTR-00/,
    );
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
    // The previous export's message goes first, so that the path read is this export's.
    await page.getByRole('button', { name: 'Fermer le message' }).click();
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
  it('l’aperçu se pagine comme le PDF ; la signature garde ses dernières lignes', async () => {
    const [modele] = await lireTableBase(page, 'contrats_gardiennage');
    await ecrireFiches(
      page,
      'contrats_gardiennage',
      Array.from({ length: 14 }, (_, i) => ({
        ...modele,
        id: `60000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
        op_uuid: `70000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
        numero_contrat: `LOT-${String(i + 1).padStart(3, '0')}`,
        nom_client: `Client numéro ${i + 1} avec un nom assez long pour deux lignes`,
        observations: i === 0 ? 'Consigne de poste très détaillée. '.repeat(150) : '',
        est_exemple: false,
      })),
    );
    await app.recharger();
    await app.tableauDeBord.ouvrirModule('module1');
    await ecran.attendre();
    // A statement (16 real rows), then the sheet of a record with a 5,000-character note.
    const ouvertures = [
      () => ecran.ouvrirApercu(),
      async () => {
        await ecran.ouvrirLigne('LOT-001');
        await ecran.fiche().getByRole('button', { name: 'Aperçu', exact: true }).click();
      },
    ];
    let dernier = '';
    for (const ouvrir of ouvertures) {
      await ouvrir();
      for (const orientation of ['portrait', 'landscape']) {
        await page.getByTestId(`orientation-apercu-${orientation}`).click();
        await page
          .getByTestId('apercu-feuille-a4')
          .and(page.locator(`[data-orientation="${orientation}"]`))
          .waitFor();
        // The pages follow the PDF's layout once it is done.
        await page.getByTestId('apercu-telecharger-pdf').click();
        dernier = await cheminEnregistre(page, dernier);
        const pdf = await pagesPdf(dernier);
        await page.getByText(`Page 1 / ${pdf.pages}`, { exact: true }).waitFor();
        const apercu = await pagesApercu(page);
        const ou = `${orientation}, ${pdf.pages} pages`;
        assert.deepEqual(
          apercu.map((p) => p.deborde),
          apercu.map(() => false),
          `${ou} : page plus haute qu’un A4`,
        );
        const fin = apercu.at(-1);
        assert.ok(fin.signature && fin.lignes >= Math.min(2, apercu.length > 1 ? 2 : 1), ou);
        assert.match(pdf.derniere, /Fait à/);
        assert.match(pdf.derniere, /LOT-0|Consigne|État contrat/, `${ou} : signature seule`);
      }
      const mentions = await page
        .getByTestId('doc-a4-header-3col')
        .locator('.riviro-feuille-mentions > div')
        .evaluateAll((lignes) => lignes.map((l) => l.getClientRects().length));
      assert.ok(
        mentions.every((n) => n === 1),
        'en-tête coupé',
      );
      await page.keyboard.press('Escape');
      await page.getByTestId('visualiseur-a4-interne').waitFor({ state: 'detached' });
    }
    await ecran.retourListe();
  });
});
