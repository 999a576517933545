// Page objects of the synchronisation packages (team screen), the conflict dialog and the
// encrypted backup dialog (settings screen).
import assert from 'node:assert/strict';
import path from 'node:path';
import { lancerNavigateur } from '../outils/navigateur.mjs';
import { Application } from '../shell/application.mjs';

/** The file path a save message names ("… Fichier enregistré dans : {chemin}"). */
export function cheminDuMessage(message) {
  const trouve = /Fichier enregistré dans\u00a0: (.+)$/.exec(message.trim());
  if (!trouve) throw new Error(`pas de chemin dans « ${message} »`);
  return path.normalize(trouve[1]);
}

/**
 * Two profiles of the same test host, "a" (account "Siege") and "b" ("Antenne"), each with its
 * browser, application and team screen's package buttons.
 */
export async function deuxProfils(hote) {
  const profils = {};
  for (const [nom, identifiant] of [
    ['a', 'Siege'],
    ['b', 'Antenne'],
  ]) {
    const navigateur = await lancerNavigateur({ largeur: 1440, hauteur: 900 });
    const app = await Application.ouvrir(navigateur.page, hote.url);
    await app.initialiser({ identifiant });
    profils[nom] = { navigateur, app, equipe: new EcranEquipePaquets(navigateur.page) };
  }
  return profils;
}

export class EcranEquipePaquets {
  /** @param {import('playwright-core').Page} page */
  constructor(page) {
    this.page = page;
    this.message = page.getByTestId('message-equipe');
  }

  async ouvrir() {
    await this.page.getByTestId('laterale-equipe').click();
    await this.page.getByTestId('paquets-sync').waitFor();
  }

  /**
   * Exports a package; returns the written file's path. The screen keeps its last message
   * across navigation, so this waits for the next one (the screen counts them).
   */
  async exporter() {
    const ecran = this.page.getByTestId('ecran-equipe');
    const avant = await ecran.getAttribute('data-messages');
    await this.page.getByTestId('exporter-paquet').click();
    await this.page.waitForFunction(
      (n) => document.querySelector('[data-testid="ecran-equipe"]')?.dataset.messages !== n,
      avant,
      { timeout: 60000 },
    );
    const message = await this.message.innerText();
    assert.match(message, /^Paquet de synchronisation exporté/);
    return cheminDuMessage(message);
  }

  /** Imports a file; returns the team screen's message once the import has finished. */
  async importer(chemin) {
    const section = this.page.getByTestId('paquets-sync');
    const avant = Number(await section.getAttribute('data-imports'));
    await this.page.getByTestId('fichier-paquet').setInputFiles(chemin);
    await this.page
      .locator(`[data-testid="paquets-sync"][data-imports="${avant + 1}"]`)
      .waitFor({ timeout: 60000 });
    return this.message.innerText();
  }
}

export class ModaleConflits {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('modal-conflits-sync');
  }
  titre() {
    return this.page.getByTestId('titre-conflits').innerText();
  }
  badge() {
    return this.page.getByTestId('badge-conflit').innerText();
  }
  /** Every row as [label, local, distant, highlighted]. */
  lignes() {
    return this.racine
      .locator('tbody tr')
      .evaluateAll((trs) =>
        trs.map((tr) => [
          tr.cells[0].innerText,
          tr.cells[1].innerText,
          tr.cells[2].innerText,
          tr.getAttribute('data-difference') === 'oui',
        ]),
      );
  }
  async garderLocale() {
    await this.page.getByTestId('btn-garder-locale').click();
  }
  async prendreDistante() {
    await this.page.getByTestId('btn-prendre-distante').click();
  }
}

export class DialogueSauvegarde {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('dialogue-sauvegarde');
    this.phrase = page.getByTestId('phrase-sauvegarde');
    this.erreur = page.getByTestId('erreur-sauvegarde');
    this.messageParametres = page.getByTestId('message-parametres');
  }
  async ouvrirExport() {
    await this.page.getByTestId('exporter-sauvegarde').click();
    await this.racine.waitFor();
  }
  async ouvrirRestauration(chemin) {
    await this.page.getByTestId('fichier-sauvegarde').setInputFiles(chemin);
    await this.racine.waitFor();
  }
  async valider(phrase) {
    await this.phrase.fill(phrase);
    await this.page.getByTestId('btn-valider-sauvegarde').click();
  }
  /** Waits for a restore's confirmation; returns its date line and rows [module, backup, today]. */
  async confirmation() {
    const etape = this.page.getByTestId('confirmation-restauration');
    await etape.waitFor({ timeout: 60000 });
    const lignes = await etape
      .getByTestId('ligne-restauration')
      .evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((c) => c.innerText)));
    return { date: await this.page.getByTestId('date-sauvegarde-restauree').innerText(), lignes };
  }
  /** Confirms the restore shown. */
  async confirmer() {
    await this.confirmation();
    await this.page.getByTestId('btn-valider-sauvegarde').click();
  }
  /** Restores a file with its passphrase, confirming; returns the settings message. */
  async restaurer(chemin, phrase) {
    await this.ouvrirRestauration(chemin);
    await this.valider(phrase);
    await this.confirmer();
    return this.attendreFermeture();
  }
  /** Waits for the dialog to close; returns the settings message. */
  async attendreFermeture() {
    await this.racine.waitFor({ state: 'detached', timeout: 60000 });
    return (await this.messageParametres.locator('span').first().innerText()).trim();
  }
}

/** The settings card of automatic backups. */
export class CarteSauvegardesAuto {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('carte-sauvegardes-auto');
    this.etat = page.getByTestId('etat-sauvegarde-auto');
    this.fichiers = page.getByTestId('sauvegarde-auto');
  }
  async choisirPhrase(phrase, confirmation = phrase) {
    await this.page.getByTestId('phrase-auto').fill(phrase);
    await this.page.getByTestId('phrase-auto-confirmation').fill(confirmation);
    await this.page.getByTestId('enregistrer-phrase-auto').click();
  }
  /** Clicks "Vérifier" on the file; returns the verdict shown under it. */
  async verifier(nom) {
    const ligne = this.racine.locator(`[data-nom="${nom}"]`);
    await ligne.getByRole('button', { name: 'Vérifier' }).click();
    const verdict = ligne.getByTestId('verification-sauvegarde-auto');
    await verdict.waitFor({ timeout: 30000 });
    return verdict.innerText();
  }
}
