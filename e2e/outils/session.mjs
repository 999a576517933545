// The suites' common set-up: a test host and one Chromium on it, with the page's uncaught
// errors collected. `fermer` closes both, then fails when the page threw anything.
import assert from 'node:assert/strict';
import { demarrerHote } from './hote.mjs';
import { lancerNavigateur } from './navigateur.mjs';

/**
 * @param {{largeur?: number, hauteur?: number, arguments?: string[]}} [options]
 */
export async function ouvrirSession(options = {}) {
  const hote = await demarrerHote();
  let navigateur;
  try {
    navigateur = await lancerNavigateur(options);
  } catch (erreur) {
    await hote.arreter();
    throw erreur;
  }
  const { page } = navigateur;
  const erreursPage = [];
  page.on('pageerror', (erreur) => erreursPage.push(erreur.message));
  return {
    hote,
    navigateur,
    page,
    erreursPage,
    async fermer() {
      try {
        await navigateur.fermer();
      } finally {
        await hote.arreter();
      }
      assert.deepEqual(erreursPage, [], 'erreurs non interceptées dans la page');
    },
  };
}
