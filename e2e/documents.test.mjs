// Output flows and the A4 preview in real Chromium: the record's "Exporter PDF" through the test
// host's real file command, the same flow as a download in a plain page, the routing to a fake
// mobile plug-in or desktop bridge, and the preview's pages, zoom and closing.
import assert from 'node:assert/strict';
import { mkdir, readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { paqueterEntree } from './outils/paquet.mjs';

const RESULTATS = fileURLToPath(new URL('../test-results/', import.meta.url));
const ENTREE = fileURLToPath(new URL('./documents/entree.tsx', import.meta.url));
const PAGE_SIMPLE = 'http://navigateur.test/';
const DOSSIER_APP = 'RIVIRO Securite Privee Pro';
const MESSAGE_WHATSAPP =
  "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";

function construirePage() {
  return paqueterEntree(ENTREE, { developpement: true });
}

/** The record sheet's export action and its status line. */
class FicheTest {
  constructor(page) {
    this.page = page;
    this.exporter = page.getByTestId('pdf-module1');
    this.message = page.getByTestId('message-info-module');
  }

  async messageNonVide() {
    await this.page.waitForFunction(
      () => document.querySelector('[data-testid="message-info-module"]')?.textContent !== '',
    );
    return this.message.textContent();
  }
}

/** The preview dialog as a user sees it. */
class ApercuTest {
  constructor(page) {
    this.page = page;
    this.dialogue = page.getByTestId('visualiseur-a4-interne');
    this.feuille = page.getByTestId('apercu-feuille-a4');
    this.indicateur = page.getByTestId('doc-page-ind');
    this.pourcentage = page.getByTestId('doc-zoom-pct');
    this.moins = page.getByTestId('doc-zoom-moins');
    this.suivante = page.getByTestId('doc-page-suiv');
  }

  async ouvrir(lignes, orientation = 'portrait') {
    await this.page.evaluate(
      ([n, o]) => window.riviroDocuments.ouvrirApercu(n, o),
      [lignes, orientation],
    );
    await this.dialogue.waitFor();
  }

  lignesCorps() {
    return this.feuille.locator('tbody tr');
  }
}

describe('documents dans Chromium', () => {
  let hote;
  let navigateur;
  let page;
  let bundle;
  const erreursPage = [];

  async function monter(url) {
    await page.goto(url, { waitUntil: 'load' });
    await page.evaluate(() => {
      document.body.innerHTML = '<div id="racine-test"></div>';
    });
    await page.addStyleTag({ content: bundle.style });
    await page.addScriptTag({ content: bundle.script });
    await page.getByTestId('pdf-module1').waitFor();
  }

  before(async () => {
    bundle = await construirePage();
    hote = await demarrerHote();
    navigateur = await lancerNavigateur();
    page = navigateur.page;
    page.on('pageerror', (erreur) => erreursPage.push(erreur.message));
    await navigateur.contexte.route(`${PAGE_SIMPLE}**`, (route) =>
      route.fulfill({
        contentType: 'text/html',
        body: '<!doctype html><html><body></body></html>',
      }),
    );
    await mkdir(RESULTATS, { recursive: true });
  });

  after(async () => {
    await navigateur?.fermer();
    await hote?.arreter();
    assert.deepEqual(erreursPage, []);
  });

  it("« Exporter PDF » écrit le fichier sous Documents par la commande de l'hôte", async () => {
    await monter(hote.url);
    const fiche = new FicheTest(page);
    await fiche.exporter.click();
    const message = await fiche.messageNonVide();
    const dossier = path.join(hote.maison, 'Documents', DOSSIER_APP);
    const trouve = /^Fichier enregistré dans\u00a0: (.+) \(Portrait \(A4 vertical\)\)$/.exec(
      message,
    );
    assert.ok(trouve, message);
    const chemin = trouve[1];
    assert.equal(path.dirname(chemin), dossier);
    assert.match(path.basename(chemin), /^module1-portrait-\d{13}\.pdf$/);
    const octets = await readFile(chemin);
    assert.equal(octets.subarray(0, 5).toString('latin1'), '%PDF-');
    assert.ok((await stat(chemin)).size > 1000);
  });

  it('dans une page de navigateur simple, le même flux télécharge le fichier', async () => {
    await monter(PAGE_SIMPLE);
    const fiche = new FicheTest(page);
    const [telechargement] = await Promise.all([
      page.waitForEvent('download'),
      fiche.exporter.click(),
    ]);
    const nom = telechargement.suggestedFilename();
    assert.match(nom, /^module1-portrait-\d{13}\.pdf$/);
    assert.equal(
      await fiche.messageNonVide(),
      `Fichier « ${nom} » téléchargé. (Portrait (A4 vertical))`,
    );
    const octets = await readFile(await telechargement.path());
    assert.equal(octets.subarray(0, 5).toString('latin1'), '%PDF-');
  });

  it('un faux plug-in mobile reçoit chaque flux ; ses échecs retombent ou non selon le flux', async () => {
    await monter(PAGE_SIMPLE);
    const resultats = await page.evaluate(async () => {
      const appels = [];
      const plugin = {
        saveFile: async (a) => (
          appels.push(['saveFile', a]),
          { path: `/sdcard/${a.folder}/${a.filename}` }
        ),
        printPdf: async (a) => {
          appels.push(['printPdf', a.orientation, a.jobName, a.base64]);
          throw new Error('aucune imprimante');
        },
        shareFile: async (a) => void appels.push(['shareFile', a.title, a.folder]),
        openWhatsApp: async () => {
          appels.push(['openWhatsApp']);
          throw new Error('WhatsApp absent');
        },
        renderPdfPages: async (a) => (
          appels.push(['renderPdfPages', a.maxWidth]),
          { pages: [{ dataUrl: 'data:image/png;base64,AA', widthPx: 1200, heightPx: 1697 }] }
        ),
      };
      window.Capacitor = {
        isNativePlatform: () => true,
        isPluginAvailable: (nom) => nom === 'VeveriVazivo',
        Plugins: { VeveriVazivo: plugin },
      };
      const ouvertures = [];
      window.open = (url, cible, options) => (ouvertures.push([url, cible, options]), null);
      const d = window.riviroDocuments;
      const r = {
        hote: d.hotePresent(),
        natif: d.renduPdfNatifDisponible(),
        enregistrer: await d.enregistrerFichier('a.csv', 'text/csv', d.base64DeTexte('é;1')),
        imprimer: await d.imprimerPdfOuHtml('JVBERg==', '<p>twin</p>', 'État', 'landscape'),
        cadres: document.querySelectorAll('iframe').length,
        partager: await d.partagerFichier('b.pdf', 'application/pdf', 'JVBERg=='),
        whatsapp: await d.ouvrirWhatsApp('Bonjour', '+242 (06) 555'),
        rendu: await d.rendrePagesPdf('JVBERg==', 1400),
      };
      return { ...r, appels, ouvertures };
    });
    assert.equal(resultats.hote, true);
    assert.equal(resultats.natif, true);
    assert.deepEqual(resultats.enregistrer, {
      ok: true,
      chemin: `/sdcard/RIVIRO Securite Privee Pro/a.csv`,
      message: `Fichier enregistré dans : /sdcard/RIVIRO Securite Privee Pro/a.csv`,
    });
    assert.deepEqual(resultats.imprimer, {
      ok: false,
      message: 'Impression Android impossible : aucune imprimante',
    });
    assert.equal(resultats.cadres, 0, "l'échec mobile ne retombe pas sur le cadre caché");
    assert.deepEqual(resultats.partager, {
      ok: true,
      message: 'Fenêtre de partage Android ouverte.',
    });
    const lien = 'https://wa.me/24206555?text=Bonjour';
    assert.deepEqual(resultats.whatsapp, { ok: true, url: lien, message: MESSAGE_WHATSAPP });
    assert.deepEqual(resultats.ouvertures, [[lien, '_blank', 'noopener,noreferrer']]);
    assert.equal(resultats.rendu.ok, true);
    assert.equal(resultats.rendu.pages.length, 1);
    assert.deepEqual(resultats.appels, [
      [
        'saveFile',
        {
          filename: 'a.csv',
          mimeType: 'text/csv',
          base64: 'w6k7MQ==',
          folder: DOSSIER_APP,
          openAfter: false,
        },
      ],
      ['printPdf', 'landscape', 'État', 'JVBERg=='],
      ['shareFile', 'b.pdf', DOSSIER_APP],
      ['openWhatsApp'],
      ['renderPdfPages', 1400],
    ]);
  });

  it('le bureau passe avant le mobile ; son échec bloque la sauvegarde mais pas le lien', async () => {
    await monter(PAGE_SIMPLE);
    const resultats = await page.evaluate(async () => {
      const appels = [];
      window.__RIVIRO__ = {
        invoke: async (commande) => {
          appels.push(commande);
          throw 'Écriture fichier impossible : le disque ou le dossier est en lecture seule';
        },
      };
      window.Capacitor = {
        isNativePlatform: () => true,
        Plugins: {
          VeveriVazivo: {
            saveFile: async () => void appels.push('saveFile'),
            openWhatsApp: async () => void appels.push('openWhatsApp'),
          },
        },
      };
      let telechargements = 0;
      document.addEventListener('click', (e) => {
        if (e.target?.tagName === 'A' && e.target.download) telechargements += 1;
      });
      const d = window.riviroDocuments;
      const enregistrer = await d.enregistrerFichier('c.pdf', 'application/pdf', 'JVBERg==');
      const whatsapp = await d.ouvrirWhatsApp('Salut');
      return { enregistrer, whatsapp, appels, telechargements };
    });
    assert.deepEqual(resultats.enregistrer, {
      ok: false,
      message:
        "Échec d'enregistrement Windows : Écriture fichier impossible : le disque ou le dossier est en lecture seule",
    });
    assert.equal(resultats.telechargements, 0);
    assert.equal(resultats.whatsapp.ok, true);
    assert.deepEqual(resultats.appels, [
      'enregistrer_fichier_local',
      'ouvrir_url_externe',
      'openWhatsApp',
    ]);
  });

  it("imprime le jumeau HTML dans un cadre caché retiré après l'impression", async () => {
    await monter(PAGE_SIMPLE);
    const resultat = await page.evaluate(() =>
      window.riviroDocuments.imprimerPdfOuHtml('JVBERg==', '<h1>Jumeau</h1>', 'État'),
    );
    assert.deepEqual(resultat, {
      ok: true,
      message: "Aperçu d'impression A4 envoyé vers l'imprimante.",
    });
    const cadre = page.locator('iframe');
    assert.equal(await cadre.count(), 1);
    assert.equal(await cadre.evaluate((c) => c.contentDocument.body.textContent), 'Jumeau');
    await page.waitForFunction(() => document.querySelectorAll('iframe').length === 0, null, {
      timeout: 6000,
    });
  });

  describe('aperçu A4', () => {
    it('17 lignes en portrait : ce que la page tient, puis la fin avec les totaux et la signature ; « − » cinq fois donne 40 %', async () => {
      await page.setViewportSize({ width: 1440, height: 900 });
      await monter(hote.url);
      const apercu = new ApercuTest(page);
      await apercu.ouvrir(17);
      assert.equal(await apercu.indicateur.textContent(), 'Page 1 / 2');
      // The signature keeps at least the last two rows with it.
      const premiere = await apercu.lignesCorps().count();
      assert.ok(premiere >= 10 && premiere <= 15, `${premiere} lignes en page 1`);
      assert.equal(await page.getByTestId('apercu-signature').count(), 0);
      assert.equal(await apercu.pourcentage.textContent(), '100 %');
      await page.screenshot({ path: path.join(RESULTATS, 'apercu-1440x900.png') });

      await apercu.suivante.click();
      assert.equal(await apercu.indicateur.textContent(), 'Page 2 / 2');
      assert.equal(await apercu.lignesCorps().count(), 17 - premiere);
      assert.match(await page.getByTestId('apercu-ligne-totaux').textContent(), /TOTAL \(17\)/);
      await page.getByTestId('apercu-signature').waitFor();
      await page.screenshot({ path: path.join(RESULTATS, 'apercu-1440x900-page2.png') });

      for (let i = 0; i < 5; i += 1) await apercu.moins.click();
      assert.equal(await apercu.pourcentage.textContent(), '40 %');
      assert.equal(
        await page.locator('.riviro-apercu-echelle').evaluate((e) => e.style.transform),
        'scale(0.4)',
      );

      await page.getByTestId('orientation-apercu-landscape').click();
      assert.equal(await apercu.indicateur.textContent(), 'Page 1 / 2');
      assert.equal(await apercu.feuille.getAttribute('data-orientation'), 'landscape');
      await page.keyboard.press('Escape');
    });

    it('dans une scène de 500 px le zoom est 0,6045 ; Échap ferme et ne va pas plus loin', async () => {
      await page.setViewportSize({ width: 500, height: 1000 });
      await monter(hote.url);
      const apercu = new ApercuTest(page);
      const fermeturesAvant = await page.evaluate(() => window.riviroFermetures);
      await apercu.ouvrir(17);
      const scene = page.locator('.riviro-apercu-scene');
      await page.waitForFunction(
        () => document.querySelector('[data-testid="doc-zoom-pct"]')?.textContent === '60 %',
      );
      assert.equal(await scene.evaluate((e) => e.clientWidth), 500);
      const echelle = await page
        .locator('.riviro-apercu-echelle')
        .evaluate((e) => e.style.transform);
      assert.equal(echelle, 'scale(0.6045)');
      const cadre = await page.locator('.riviro-apercu-cadre').boundingBox();
      assert.equal(cadre.width, 480);

      const echappements = await page.evaluate(() => window.riviroEchappements);
      await page.keyboard.press('Escape');
      await apercu.dialogue.waitFor({ state: 'detached' });
      assert.equal(await page.evaluate(() => window.riviroFermetures), fermeturesAvant + 1);
      assert.equal(await page.evaluate(() => window.riviroEchappements), echappements);
    });

    it('au format téléphone 390 × 844, la boîte prend tout l’écran', async () => {
      await page.setViewportSize({ width: 390, height: 844 });
      await monter(hote.url);
      const apercu = new ApercuTest(page);
      await apercu.ouvrir(17);
      await page.waitForFunction(
        () => document.querySelector('[data-testid="doc-zoom-pct"]')?.textContent === '47 %',
      );
      const boite = await page.locator('.riviro-apercu-boite').boundingBox();
      assert.deepEqual([boite.x, boite.y, boite.width, boite.height], [0, 0, 390, 844]);
      await page.screenshot({ path: path.join(RESULTATS, 'apercu-390x844.png') });
      await page.keyboard.press('Escape');
    });
  });
});
