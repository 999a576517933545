// Saving the organisation settings in real Chromium: the dashboard heading follows and the
// journal records the change.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { Cadre, initialiserAppareil, journal } from './securite/pages.mjs';

describe('paramètres de la structure', () => {
  let hote;
  let navigateur;
  let page;

  before(async () => {
    hote = await demarrerHote();
    navigateur = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
    page = navigateur.page;
    await page.goto(hote.url);
    await initialiserAppareil(page, { nom: 'Garde Plus' });
  });

  after(async () => {
    await navigateur?.fermer();
    await hote?.arreter();
  });

  it('saves the identity: new dashboard heading, MAJ_PARAMETRES, kept after a reload', async () => {
    const cadre = new Cadre(page);
    await cadre.ouvrirParametres();
    await page.getByTestId('ecran-parametres').waitFor();
    await page.getByTestId('parametres-entreprise').fill('Sentinelles SARL');
    await page.getByTestId('parametres-pays').selectOption('CD');
    assert.equal(
      await page.getByTestId('parametres-mentions').inputValue(),
      'République démocratique du Congo\nDevise : CDF (CDF)',
    );
    await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
    const message = page.getByTestId('message-parametres');
    await message.waitFor();
    assert.match(
      await message.textContent(),
      /^Identité et préférences documentaires enregistrées\./,
    );

    await cadre.accueil();
    assert.equal(await cadre.titreTableau.textContent(), 'Tableau de bord — Sentinelles SARL');
    assert.deepEqual((await journal(page)).at(-1), [
      'Patron',
      'MAJ_PARAMETRES',
      'structure',
      'Sentinelles SARL',
    ]);

    await page.reload();
    await cadre.titreTableau.waitFor();
    assert.equal(await cadre.titreTableau.textContent(), 'Tableau de bord — Sentinelles SARL');
  });
});
