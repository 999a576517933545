// The application shell in real Chromium against the test host: navigation with back, the
// theme across a lock, phone and desktop frames, and dashboard screenshots in both themes.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';

const RESULTATS = fileURLToPath(new URL('../test-results/', import.meta.url));
const PIN = '482913';

describe('coque de l’application', () => {
  let session;
  let hote;
  let page;
  let app;

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 800 });
    ({ hote, page } = session);
    app = await Application.ouvrir(page, hote.url);
    await app.initialiser({
      identifiant: 'Patron',
      pin: PIN,
      pays: 'SN',
      structure: 'Vigile Atlantique',
    });
  });

  after(async () => {
    await session?.fermer();
  });

  it('le tableau de bord montre la structure, la session, les compteurs et l’identifiant court', async () => {
    assert.equal(await app.tableauDeBord.titre(), 'Tableau de bord — Vigile Atlantique');
    assert.equal(
      await app.testid('ligne-session').innerText(),
      'Sénégal · FCFA · Session : Patron (Propriétaire)',
    );
    assert.match(await app.tableauDeBord.identifiantCourt(), /^SEC-[0-9A-F]{8}$/);
    assert.equal(await app.tableauDeBord.total(), 0);
    await app.tableauDeBord.chargerExemples();
    assert.ok((await app.tableauDeBord.total()) > 0);
    assert.equal(await app.testid('btn-charger-exemples').count(), 0);
  });

  it('navigue par la barre latérale et revient en arrière écran par écran', async () => {
    await app.choisirDansBarreLaterale('aide');
    await app.choisirDansBarreLaterale('module2');
    await app.choisirDansBarreLaterale('module2');
    await app.choisirDansBarreLaterale('journal');
    assert.equal(await app.ecran(), 'journal');
    assert.equal(
      await app.testid('laterale-journal').getAttribute('class'),
      'riviro-sidebar-item actif',
    );

    await app.retour();
    assert.equal(await app.ecran(), 'module');
    assert.equal(await app.testid('ecran-module-module2').count(), 1);
    await app.retour();
    assert.equal(await app.ecran(), 'aide');
    await app.retour();
    assert.equal(await app.ecran(), 'accueil');
    await app.retour();
    assert.equal(await app.ecran(), 'accueil');
  });

  it('le bouton Retour de l’en-tête (tablette) suit le même protocole et cède au module', async () => {
    await page.setViewportSize({ width: 800, height: 900 });
    await app.tableauDeBord.ouvrirModule('module3');
    assert.equal(await app.testid('btn-retour-entete').count(), 1);

    await page.evaluate(() => {
      window.__retoursModule = 0;
      window.__intercepter = (e) => {
        window.__retoursModule += 1;
        e.preventDefault();
      };
      window.addEventListener('riviro-back-module', window.__intercepter);
    });
    await app.testid('btn-retour-entete').click();
    assert.equal(await app.ecran(), 'module');
    assert.equal(await page.evaluate(() => window.__retoursModule), 1);

    await page.evaluate(() =>
      window.removeEventListener('riviro-back-module', window.__intercepter),
    );
    await app.testid('btn-retour-entete').click();
    assert.equal(await app.ecran(), 'accueil');
    assert.equal(await app.testid('btn-retour-entete').count(), 0);
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it('un retour ferme d’abord les menus ouverts', async () => {
    await page.setViewportSize({ width: 800, height: 900 });
    await app.choisirDansTiroir('apropos');
    await app.ouvrirTiroir();
    await app.retour();
    await app.testid('menu-modules').waitFor({ state: 'detached', timeout: 5000 });
    assert.equal(await app.ecran(), 'apropos');
    await app.retour();
    assert.equal(await app.ecran(), 'accueil');
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it('en 1280 × 800 : barre latérale complète, ni barre inférieure ni barre contextuelle', async () => {
    await app.choisirDansBarreLaterale('formation');
    const laterale = app.testid('barre-laterale');
    assert.equal(Math.round((await laterale.boundingBox()).width), 248);
    assert.ok(
      await laterale
        .getByText('Contrats de gardiennage, facturation mensuelle et règlements')
        .isVisible(),
    );
    assert.equal(await app.testid('barre-inferieure').count(), 0);
    assert.equal(await app.testid('barre-contextuelle').isVisible(), false);
    assert.equal(Math.round((await app.testid('entete').boundingBox()).height), 64);

    await app.testid('btn-basculer-barre-laterale').click();
    assert.equal(await laterale.isVisible(), false);
    assert.equal(await app.testid('btn-basculer-barre-laterale').innerText(), 'Afficher menu');
    await app.testid('btn-basculer-barre-laterale').click();
    assert.ok(await laterale.isVisible());
    await app.testid('laterale-accueil').click();
  });

  it('en 390 × 844 : barre inférieure, menu « Plus », barre contextuelle', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    const bas = app.testid('barre-inferieure');
    assert.ok(await bas.isVisible());
    assert.deepEqual(await bas.locator('button').allInnerTexts(), [
      'Contrats & Factures',
      'Agents & Plannings',
      'Équipements & Tenues',
      'Plus',
    ]);
    assert.equal(await app.testid('barre-laterale').isVisible(), false);
    assert.equal(await app.testid('btn-theme').isVisible(), false);
    assert.equal(Math.round((await bas.boundingBox()).height), 60);
    for (const bouton of await bas.locator('button').all()) {
      const boite = await bouton.boundingBox();
      assert.ok(boite.width >= 44 && boite.height >= 44);
    }

    await app.ouvrirPlus();
    const plus = app.testid('menu-plus');
    assert.deepEqual(
      await plus
        .locator('h2')
        .allInnerTexts()
        .then((t) => t.map((x) => x.toUpperCase())),
      ['AUTRES MODULES', 'ADMINISTRATION & OUTILS', 'AFFICHAGE & SESSION'],
    );
    assert.ok(await plus.getByText('Audit SHA-256').isVisible());
    await app.testid('btn-menu-modules').click();
    assert.equal(await plus.count(), 0, 'ouvrir le tiroir ferme le menu Plus');
    await app.testid('btn-menu-modules').click();

    await app.ouvrirPlus();
    await app.testid('plus-aide').click();
    const contexte = app.testid('barre-contextuelle');
    assert.ok(await contexte.isVisible());
    assert.match(await contexte.innerText(), /Retour[\s\S]*Aide interactive[\s\S]*Accueil/);
    assert.equal(await bas.count(), 0);
    await app.testid('ctx-retour').click();
    assert.equal(await app.ecran(), 'accueil');
    assert.ok(await bas.isVisible());
  });

  it('le clavier à l’écran masque la barre inférieure sur téléphone', async () => {
    await page.evaluate(() => {
      const champ = document.createElement('input');
      champ.id = 'champ-essai';
      document.body.append(champ);
      champ.focus();
    });
    await page.waitForFunction(() => document.documentElement.classList.contains('riviro-kb-open'));
    assert.equal(await app.testid('barre-inferieure').isVisible(), false);
    await page.evaluate(() => document.getElementById('champ-essai').remove());
    await page.waitForFunction(
      () => !document.documentElement.classList.contains('riviro-kb-open'),
    );
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it('le thème sombre survit au verrouillage et au déverrouillage', async () => {
    await app.basculerTheme();
    assert.equal(await app.theme(), 'sombre');
    await app.verrouiller();
    assert.equal(await app.theme(), 'sombre');
    await app.deverrouiller(' PATRON ', PIN);
    await app.testid('tableau-de-bord').waitFor();
    assert.equal(await app.theme(), 'sombre');
    await app.recharger();
    await app.testid('tableau-de-bord').waitFor();
    assert.equal(await app.theme(), 'sombre');
    assert.equal(await page.evaluate(() => window.localStorage.getItem('riviro-theme')), 'sombre');
  });

  it('capture le tableau de bord en téléphone et en bureau, dans les deux thèmes', async () => {
    await mkdir(RESULTATS, { recursive: true });
    for (const theme of ['sombre', 'clair']) {
      if ((await app.theme()) !== theme) await app.basculerTheme();
      for (const [largeur, hauteur] of [
        [1280, 800],
        [390, 844],
      ]) {
        await page.setViewportSize({ width: largeur, height: hauteur });
        await page.waitForTimeout(250);
        const fichier = path.join(RESULTATS, `tableau-de-bord-${theme}-${largeur}x${hauteur}.png`);
        await page.screenshot({ path: fichier });
      }
      await page.setViewportSize({ width: 1280, height: 800 });
    }
    assert.deepEqual(session.erreursPage, []);
  });
});

describe('écran tactile bas en paysage', () => {
  let session;
  let hote;
  let navigateur;

  before(async () => {
    session = await ouvrirSession({ largeur: 900, hauteur: 480 });
    ({ hote, navigateur } = session);
    const cdp = await navigateur.contexte.newCDPSession(navigateur.page);
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  });

  after(async () => {
    await session?.fermer();
  });

  it('900 × 480 au doigt est compact (en-tête 48 px, champs 40 px) ; 900 × 600 ne l’est pas', async () => {
    const { page } = navigateur;
    const app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ pin: PIN });
    const racine = () =>
      page.evaluate(() => ({
        compact: document.documentElement.classList.contains('riviro-apk-phone'),
        hauteurChamp: window
          .getComputedStyle(document.documentElement)
          .getPropertyValue('--riviro-field-height')
          .trim(),
      }));
    assert.deepEqual(await racine(), { compact: true, hauteurChamp: '40px' });
    assert.equal(Math.round((await app.testid('entete').boundingBox()).height), 48);

    await page.setViewportSize({ width: 900, height: 600 });
    await page.waitForFunction(
      () => !document.documentElement.classList.contains('riviro-apk-phone'),
    );
    assert.deepEqual(await racine(), { compact: false, hauteurChamp: '44px' });
    assert.equal(Math.round((await app.testid('entete').boundingBox()).height), 56);
  });
});
