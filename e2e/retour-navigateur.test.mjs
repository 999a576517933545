// The browser's own Back (a phone's back gesture, Alt+←) in real Chromium against the test host:
// it runs the program's back action level by level and never leaves the program from a
// sub-view; typed text is never lost on the way.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { EcranModule } from './module/pages.mjs';
import { ouvrirSession } from './outils/session.mjs';
import { applicationAvecExemples } from './shell/application.mjs';

describe('le Retour du navigateur reste dans le programme', () => {
  let session;
  let page;
  let app;
  let ecran;

  /** The browser's Back, then the page's answer drawn. */
  async function retourNavigateur() {
    await page.goBack({ waitUntil: 'commit' });
    await page.evaluate(() => new Promise((fin) => window.setTimeout(fin, 50)));
    assert.ok(
      page.url().startsWith(session.hote.url),
      `toujours dans le programme : ${page.url()}`,
    );
  }

  before(async () => {
    session = await ouvrirSession({ largeur: 390, hauteur: 844 });
    ({ page } = session);
    app = await applicationAvecExemples(session, 'Garde Retour');
    ecran = new EcranModule(page, 'module1');
  });

  after(async () => {
    await session?.fermer();
  });

  it('depuis le formulaire d’un téléphone avec du texte tapé : la question apparaît', async () => {
    await app.testid('barre-inferieure').getByText('Contrats & Factures').click();
    await ecran.attendre();
    const formulaire = await ecran.ajouter();
    await formulaire.taper('nom_client', 'Texte tapé au téléphone');
    const question = page.getByTestId('modal-protection-saisie');

    await retourNavigateur();
    await question.waitFor();
    assert.equal(await formulaire.valeur('nom_client'), 'Texte tapé au téléphone');

    // Back again closes the question, and the form stays with its text.
    await retourNavigateur();
    await question.waitFor({ state: 'detached' });
    assert.equal(await formulaire.valeur('nom_client'), 'Texte tapé au téléphone');

    await retourNavigateur();
    await question.waitFor();
    await page.getByTestId('btn-abandonner-saisie').click();
    await ecran.liste.waitFor();

    await retourNavigateur();
    await app.testid('tableau-de-bord').waitFor();
  });

  it('depuis la fiche détaillée du poste principal, niveau par niveau', async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await app.choisirDansBarreLaterale('aide');
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    await ecran.ouvrirLigne(/SEC-CTR-/);
    await page.getByTestId('supprimer-fiche-module1').click();
    const confirmation = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    await confirmation.waitFor();

    await retourNavigateur();
    await confirmation.waitFor({ state: 'detached' });
    assert.ok(await ecran.fiche().isVisible(), 'la fiche reste sous la confirmation fermée');

    await retourNavigateur();
    await ecran.fiche().waitFor({ state: 'detached' });
    await ecran.liste.waitFor();

    await retourNavigateur();
    await page.getByTestId('ecran-aide').waitFor();
    await retourNavigateur();
    await app.testid('tableau-de-bord').waitFor();
    assert.equal(await app.ecran(), 'accueil');
  });

  it('un formulaire modifié est tenu même quand Retour vise un autre écran', async () => {
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    await ecran.ouvrirLigne(/SEC-CTR-/);
    const formulaire = await ecran.modifierFiche();
    await formulaire.taper('observations', 'Modification en cours');
    await retourNavigateur();
    await page.getByTestId('modal-protection-saisie').waitFor();
    await page.getByTestId('btn-continuer-saisie').click();
    assert.equal(await formulaire.valeur('observations'), 'Modification en cours');
    await formulaire.annulerEtAbandonner();
  });
});
