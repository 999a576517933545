// The record form and its neighbours from the keyboard and through a reload, in real Chromium
// against the test host: Ctrl+S / Ctrl+N / Escape, the first field in error brought into view,
// an edit's draft kept over a reload with the page asking first, an output that a double click
// runs once, and the settings' answers where the eye is.
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { EcranModule, lireTableBase } from './module/pages.mjs';
import { ouvrirSession } from './outils/session.mjs';
import { applicationAvecExemples } from './shell/application.mjs';

const DOSSIER_APP = 'RIVIRO Securite Privee Pro';
const TABLE = 'contrats_gardiennage';

/** Whether the element is inside the window, below the sticky bars. */
function dansLaVue(locator) {
  return locator.evaluate((e) => {
    const r = e.getBoundingClientRect();
    const haut = document.querySelector('.riviro-header')?.getBoundingClientRect().bottom ?? 0;
    return r.top >= haut - 1 && r.bottom <= window.innerHeight + 1;
  });
}

describe('formulaire au clavier, brouillons et retours visibles', () => {
  let session;
  let page;
  let app;
  let ecran;

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 800 });
    ({ page } = session);
    app = await applicationAvecExemples(session, 'Garde Raccourcis');
    ecran = new EcranModule(page, 'module1');
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
  });

  after(async () => {
    await session?.fermer();
  });

  for (const touches of ['Control+s', 'Meta+s']) {
    it(`${touches} enregistre le formulaire ouvert, sans la boîte « enregistrer la page »`, async () => {
      await ecran.ouvrirLigne(/SEC-CTR-/);
      const formulaire = await ecran.modifierFiche();
      await formulaire.taper('observations', `Enregistré par ${touches}`);
      await page.evaluate(() => {
        window.__empeche = null;
        const suivre = (e) => {
          if (e.key.toLowerCase() !== 's') return;
          window.__empeche = e.defaultPrevented;
          window.removeEventListener('keydown', suivre);
        };
        window.addEventListener('keydown', suivre);
      });
      await page.keyboard.press(touches);
      await ecran.attendreMessage('Modifications enregistrées.');
      assert.equal(await page.evaluate(() => window.__empeche), true);
      const fiches = await lireTableBase(page, TABLE);
      assert.ok(fiches.some((f) => f.observations === `Enregistré par ${touches}`));
      await ecran.liste.waitFor();
    });
  }

  it('Ctrl+N ouvre une nouvelle fiche ; Échap ferme la vue la plus intérieure', async () => {
    await page.keyboard.press('Control+n');
    const formulaire = ecran.formulaire;
    await formulaire.attendre();
    assert.equal(await formulaire.enregistrer.innerText(), 'Enregistrer');
    // A clean form closes at once.
    await page.keyboard.press('Escape');
    await formulaire.enregistrer.waitFor({ state: 'detached' });

    // A changed form asks, and Escape in the question means "Continuer la saisie".
    await page.keyboard.press('Control+n');
    await formulaire.taper('nom_client', 'Client Échap');
    await page.keyboard.press('Escape');
    const question = page.getByTestId('modal-protection-saisie');
    await question.waitFor();
    await page.keyboard.press('Escape');
    await question.waitFor({ state: 'detached' });
    assert.equal(await formulaire.valeur('nom_client'), 'Client Échap');
    await formulaire.annulerEtAbandonner();

    await ecran.ouvrirLigne(/SEC-CTR-/);
    await page.keyboard.press('Escape');
    await ecran.fiche().waitFor({ state: 'detached' });
    await ecran.liste.waitFor();
  });

  it('une modification survit au rechargement, qui demande d’abord', async () => {
    await ecran.ouvrirLigne(/SEC-CTR-/);
    const formulaire = await ecran.modifierFiche();
    const numero = await formulaire.valeur('numero_contrat');
    await formulaire.taper('observations', 'Saisie avant coupure');
    const fiche = (await lireTableBase(page, TABLE)).find((f) => f.numero_contrat === numero);
    const cle = `riviro-draft-module1-op-edit-${fiche.id}`;
    assert.deepEqual(
      await page
        .evaluate((c) => JSON.parse(window.localStorage.getItem(c)), cle)
        .then((b) => [b.base_version, b.valeurs.observations]),
      [fiche.version_enregistrement, 'Saisie avant coupure'],
    );

    let demande = null;
    page.once('dialog', (d) => {
      demande = d.type();
      void d.accept();
    });
    await app.recharger();
    assert.equal(demande, 'beforeunload');

    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    await ecran.ouvrirLigne(numero);
    const repris = await ecran.modifierFiche();
    assert.equal(await repris.valeur('observations'), 'Saisie avant coupure');
    await ecran.attendreMessage(
      'Modifications non enregistrées de cette fiche reprises depuis le brouillon.',
    );
    await repris.valider();
    assert.equal(await page.evaluate((c) => window.localStorage.getItem(c), cle), null);
    const enregistree = (await lireTableBase(page, TABLE)).find((f) => f.id === fiche.id);
    assert.equal(enregistree.observations, 'Saisie avant coupure');
  });

  it('un double clic sur « Exporter PDF » écrit un seul fichier', async () => {
    await ecran.ouvrirLigne(/SEC-CTR-/);
    await page.getByTestId('pdf-module1').dblclick();
    await ecran.message.getByText(/^Fichier enregistré dans\u00a0: /).waitFor({ timeout: 60000 });
    // A second export, had it started, would be written right after the first.
    await page.getByTestId('pdf-module1').waitFor({ state: 'visible' });
    await page.waitForFunction(
      () => !document.querySelector('[data-testid="pdf-module1"]')?.disabled,
    );
    await page.waitForTimeout(500);
    const fichiers = await readdir(path.join(session.hote.maison, 'Documents', DOSSIER_APP));
    assert.equal(fichiers.filter((f) => f.endsWith('.pdf')).length, 1, fichiers.join(', '));
    await ecran.retourListe();
  });

  it('sur téléphone : un enregistrement refusé amène le premier champ en erreur', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    const formulaire = await ecran.ajouter();
    await formulaire.champ('nom_client').fill('');
    await formulaire.enregistrer.scrollIntoViewIfNeeded();
    await formulaire.enregistrer.click();
    const premier = formulaire.champ('nom_client');
    await page.waitForFunction(() => document.activeElement?.id === 'f-nom_client');
    assert.ok(await dansLaVue(premier), 'le champ en erreur est visible');
    await page.getByTestId('btn-fermer-vue-module').click();
    await page.getByTestId('btn-abandonner-saisie').click();
    await ecran.liste.waitFor();
  });

  it('sur téléphone : les paramètres répondent là où l’œil se trouve', async () => {
    await app.ouvrirPlus();
    await app.testid('plus-parametres').click();
    const message = page.getByTestId('message-parametres');

    await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
    await message.getByText('Identité et préférences documentaires enregistrées.').waitFor();
    assert.ok(await dansLaVue(message));

    const effacer = page.getByTestId('effacer-exemples');
    await effacer.scrollIntoViewIfNeeded();
    const exemples = (await lireTableBase(page, TABLE)).filter((f) => f.est_exemple).length;
    assert.ok(exemples > 0);
    await effacer.click();
    const question = page.getByTestId('question-effacer-exemples');
    await question.waitFor();
    const total = Number(
      /^(\d+) fiches d'exemple seront supprimées\./.exec(await question.innerText())[1],
    );
    assert.ok(total >= exemples);
    await page.getByTestId('btn-confirmer-effacer-exemples').click();
    await message
      .getByText(`${total} exemples supprimés (vos fiches réelles sont préservées).`)
      .waitFor();
    assert.ok(await dansLaVue(message));
    assert.ok(await dansLaVue(effacer), 'le bouton reste où il était');
  });
});
