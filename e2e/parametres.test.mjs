// Saving the organisation settings in real Chromium: the dashboard heading follows and the
// journal records the change.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ouvrirSession } from './outils/session.mjs';
import { journal } from './securite/pages.mjs';
import { Application } from './shell/application.mjs';

describe('paramètres de la structure', () => {
  let session;
  let hote;
  let page;
  let app;

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 800 });
    ({ hote, page } = session);
    app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', structure: 'Garde Plus' });
  });

  after(async () => {
    await session?.fermer();
  });

  it('saves the identity: new dashboard heading, MAJ_PARAMETRES, kept after a reload', async () => {
    assert.equal(await app.tableauDeBord.titre(), 'Tableau de bord — Garde Plus');
    await app.ouvrirParametres();
    await page.getByTestId('ecran-parametres').waitFor();
    await page.getByTestId('parametres-entreprise').fill('Sentinelles SARL');
    await page.getByTestId('parametres-pays').selectOption('CD');
    assert.equal(
      await page.getByTestId('parametres-mentions').inputValue(),
      'République démocratique du Congo\nDevise : CDF (CDF)',
    );
    await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
    const message = page.getByTestId('message-parametres');
    await message.waitFor();
    assert.match(
      await message.textContent(),
      /^Identité et préférences documentaires enregistrées\./,
    );

    await app.choisirDansBarreLaterale('accueil');
    assert.equal(await app.tableauDeBord.titre(), 'Tableau de bord — Sentinelles SARL');
    assert.deepEqual((await journal(page)).at(-1), [
      'Patron',
      'MAJ_PARAMETRES',
      'structure',
      'Sentinelles SARL',
    ]);

    await app.recharger();
    assert.equal(await app.tableauDeBord.titre(), 'Tableau de bord — Sentinelles SARL');
  });
});
