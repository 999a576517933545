// First run, PIN login, session marker and manual lock in real Chromium against the test host.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ouvrirSession } from './outils/session.mjs';
import { EcranConnexion, EcranInitialisation, PIN, journal } from './securite/pages.mjs';
import { Application } from './shell/application.mjs';

describe('initialisation, connexion et verrouillage', () => {
  let session;
  let hote;
  let page;

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 800 });
    ({ hote, page } = session);
  });

  after(async () => {
    await session?.fermer();
  });

  it('keeps the step-2 draft across a reload, without the PIN', async () => {
    await Application.ouvrir(page, hote.url);
    const init = new EcranInitialisation(page);
    await init.etape1({ identifiant: 'Patron', pin: '12ab3456' });
    assert.equal(await init.champ('init-pin').inputValue(), '123456');
    await init.versEtape2();
    await init.etape2({ nom: 'Garde Plus', ville: 'Dakar' });
    const brouillon = await page.evaluate(() =>
      window.localStorage.getItem('riviro-assistant-draft-v1'),
    );
    assert.ok(!brouillon.includes('123456'));

    await page.reload();
    await init.racine.waitFor();
    assert.equal(await init.champ('init-nom-structure').inputValue(), 'Garde Plus');
    assert.equal(await init.champ('init-ville').inputValue(), 'Dakar');
    // The PIN is never kept in the draft: creating the account sends the user back to step 1,
    // on the PIN field, with the message about it.
    await init.creer();
    assert.equal(
      await page.getByRole('alert').textContent(),
      'Le code PIN doit comporter exactement 6 chiffres.',
    );
    assert.equal(await init.champ('init-identifiant').inputValue(), 'Patron');
    assert.equal(await init.champ('init-pin').inputValue(), '');
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.testid), 'init-pin');
    // Start this device afresh for the next test.
    await page.evaluate(() => window.localStorage.clear());
  });

  it('initialises a new device, reloads into the dashboard, locks and unlocks', async () => {
    const app = await Application.ouvrir(page, hote.url);
    const init = new EcranInitialisation(page);
    await init.etape1({ identifiant: 'Patron', pin: PIN, pays: 'Sénégal (+221 — FCFA)' });
    await init.creer();
    await app.testid('tableau-de-bord').waitFor();
    assert.equal(await app.tableauDeBord.titre(), 'Tableau de bord — Mon Entreprise');
    assert.equal(
      await page.evaluate(() => window.localStorage.getItem('riviro-assistant-draft-v1')),
      null,
    );
    assert.deepEqual(await journal(page), [
      ['Patron', 'INITIALISATION', 'appareil_maitre', 'Mon Entreprise'],
    ]);

    await app.recharger();
    assert.equal(await app.ecran(), 'accueil');
    assert.equal(await page.getByTestId('ecran-connexion').count(), 0);

    await app.verrouiller();
    const connexion = new EcranConnexion(page);
    assert.equal(await connexion.raison.textContent(), 'Session verrouillée manuellement.');
    assert.equal(
      await page.evaluate(() => window.sessionStorage.getItem('riviro-session-uid')),
      null,
    );
    assert.equal(await connexion.compte.inputValue(), 'Patron');

    await connexion.deverrouiller(' PATRON ', '000000');
    await connexion.erreur.waitFor();
    assert.equal(await connexion.erreur.textContent(), 'Code PIN incorrect. Veuillez réessayer.');
    assert.equal(await connexion.pin.inputValue(), '');
    assert.equal(await connexion.compte.inputValue(), ' PATRON ');

    await connexion.deverrouiller(' PATRON ', PIN);
    await app.testid('tableau-de-bord').waitFor();
    assert.ok(await page.evaluate(() => window.sessionStorage.getItem('riviro-session-uid')));
    assert.equal((await journal(page)).length, 1, 'unlocking journals nothing');
    assert.deepEqual(session.erreursPage, []);
  });
});
