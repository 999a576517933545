// The organisation's pictures in the application's documents, in real Chromium against the test
// host with the real PDF engine: an imported WebP logo is stored as PNG and printed in the PDF,
// and a stored picture the engine cannot read (WebP or damaged PNG bytes under an image/png
// label, as older data or a restored backup may hold) ends every PDF action with its message
// instead of leaving it waiting.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';
import { EcranModule, ecrireFiches, lireTableBase } from './module/pages.mjs';

const RESULTATS = fileURLToPath(new URL('../test-results/', import.meta.url));
const WEBP_1X1 = 'UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==';
// A 2 × 2 RGBA PNG whose compressed pixels are garbage: the engine fails only while decoding
// them, after the layout, in a callback of its own.
const PNG_ABIME =
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAACElEQVR4nP////8AAYCvpSAAAAAASUVORK5CYII=';
const CAUSE =
  'une image du document (logo, signature ou cachet) est illisible ou dans un format non pris en charge ; importez-la de nouveau dans les paramètres';

describe('images des documents', () => {
  let session;
  let hote;
  let page;
  let app;
  let ecran;

  before(async () => {
    await mkdir(RESULTATS, { recursive: true });
    session = await ouvrirSession({ largeur: 1280, hauteur: 800 });
    ({ hote, page } = session);
    app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'CG' });
    await app.tableauDeBord.chargerExemples();
    ecran = new EcranModule(page, 'module1');
  });

  after(async () => {
    await session?.fermer();
  });

  async function ouvrirContrat() {
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    await ecran.ouvrirLigne('SEC-CTR-001');
  }

  /** The message line once it reads something other than `avant`. */
  async function messageApres(avant) {
    await page.waitForFunction(
      (a) => {
        const texte = document.querySelector('[data-testid="message-info-module"] span');
        return texte && texte.textContent !== '' && texte.textContent !== a;
      },
      avant,
      { timeout: 30000 },
    );
    return page.getByTestId('message-info-module').locator('span').first().textContent();
  }

  async function structureStockee() {
    const [ligne] = (await lireTableBase(page, 'parametres')).filter((p) => p.cle === 'structure');
    return ligne.valeur;
  }

  it('un logo WebP importé est enregistré en PNG et imprimé dans le PDF', async () => {
    const webp = await page.evaluate(() => {
      const canevas = document.createElement('canvas');
      canevas.width = 120;
      canevas.height = 60;
      const c = canevas.getContext('2d');
      c.fillStyle = '#1D3F91';
      c.fillRect(0, 0, 120, 60);
      c.fillStyle = '#E8A808';
      c.fillRect(60, 0, 60, 60);
      return canevas.toDataURL('image/webp').split(',')[1];
    });
    await app.ouvrirParametres();
    await page.getByTestId('importer-logo').setInputFiles({
      name: 'logo.webp',
      mimeType: 'image/webp',
      buffer: Buffer.from(webp, 'base64'),
    });
    await page
      .getByTestId('message-parametres')
      .getByText('Visuel importé et activé pour vos documents A4.')
      .waitFor();
    const structure = await structureStockee();
    assert.equal(structure.afficherLogo, true);
    assert.match(structure.logoDataUrl, /^data:image\/png;base64,iVBORw0KGgo/);

    await ouvrirContrat();
    await page.getByTestId('pdf-module1').click();
    const message = await messageApres('');
    const trouve = /^Fichier enregistré dans\u00a0: (.+\.pdf) \(Portrait \(A4 vertical\)\)$/.exec(
      message,
    );
    assert.ok(trouve, message);
    const images = execFileSync('pdfimages', ['-list', trouve[1]], { encoding: 'utf8' });
    assert.match(images, /^\s*1\s+0\s+image\s+120\s+60\s/m, images);
    execFileSync('pdftoppm', [
      '-png',
      '-r',
      '50',
      '-f',
      '1',
      '-singlefile',
      trouve[1],
      path.join(RESULTATS, 'pdf-logo-webp-converti'),
    ]);
  });

  for (const [cas, octets] of [
    ['des octets WebP étiquetés PNG', WEBP_1X1],
    ['un PNG aux pixels abîmés', PNG_ABIME],
  ]) {
    it(`un logo fait d'${cas} termine chaque action PDF par son message d'erreur`, async () => {
      const structure = await structureStockee();
      await ecrireFiches(page, 'parametres', [
        {
          cle: 'structure',
          valeur: {
            ...structure,
            afficherLogo: true,
            logoDataUrl: `data:image/png;base64,${octets}`,
          },
        },
      ]);
      await app.recharger();
      await ouvrirContrat();

      await page.getByTestId('pdf-module1').click();
      assert.equal(await messageApres(''), `Erreur export PDF : ${CAUSE}`);
      await page.getByTestId('imprimer-module1').click();
      assert.equal(
        await messageApres(`Erreur export PDF : ${CAUSE}`),
        `Erreur impression : ${CAUSE}`,
      );

      await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
      await page.getByTestId('visualiseur-a4-interne').waitFor();
      const statut = page.getByTestId('apercu-statut');
      await page.getByTestId('apercu-telecharger-pdf').click();
      await statut.getByText(`Erreur export PDF : ${CAUSE}`).waitFor();
      await page.getByTestId('fermer-apercu').click();

      // A statement's preview shares its own PDF.
      await page.getByRole('button', { name: 'Retour à la liste' }).click();
      await page.getByTestId('apercu-module1').click();
      await page.getByTestId('visualiseur-a4-interne').waitFor();
      await page.getByTestId('apercu-partager').click();
      await statut.getByText('Partage PDF impossible.').waitFor();
      await page.getByTestId('fermer-apercu').click();
    });
  }
});
