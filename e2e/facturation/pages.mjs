// Page objects of invoicing: the run dialog, an invoice's part of the detail view, the
// receivables screen and a client's view, so that browser tests read as the accountant's work.
import { execFileSync } from 'node:child_process';
import path from 'node:path';

export const DOSSIER_APP = 'RIVIRO Securite Privee Pro';

/** The text of a saved PDF, spaces squeezed. */
export function textePdf(chemin) {
  return execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' });
}

/** The path a "Fichier enregistré dans : …" message names. */
export function cheminEnregistre(message, maison) {
  const trouve = /Fichier enregistré dans\u00a0: (.+?\.(pdf|csv))/.exec(message);
  if (!trouve) throw new Error(`aucun fichier dans le message « ${message} »`);
  if (path.dirname(trouve[1]) !== path.join(maison, 'Documents', DOSSIER_APP)) {
    throw new Error(`fichier hors du dossier attendu : ${trouve[1]}`);
  }
  return trouve[1];
}

export class DialogueFacturerMois {
  /** @param {import('playwright-core').Page} page */
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('dialogue-facturer-mois');
    this.creer = page.getByTestId('facturation-creer');
    this.message = page.getByTestId('facturation-message');
  }

  async ouvrir() {
    await this.page.getByTestId('btn-facturer-mois').click();
    await this.racine.waitFor();
    await this.page.getByTestId('facturation-resume').waitFor();
  }

  async choisirMois(annee, mois) {
    await this.page.getByTestId('facturation-annee').fill(String(annee));
    await this.page.getByTestId('facturation-mois').selectOption(String(mois));
  }

  resume() {
    return this.page.getByTestId('facturation-resume').innerText();
  }

  /** The preview's rows as [client, total, issue date, due date]. */
  lignes() {
    return this.page
      .getByTestId('facturation-apercu')
      .locator('tbody tr')
      .evaluateAll((trs) => trs.map((tr) => [0, 3, 4, 5].map((i) => tr.cells[i].innerText.trim())));
  }

  async exclusions() {
    const bloc = this.page.getByTestId('facturation-exclus');
    await bloc.locator('summary').click();
    return bloc.locator('li').allInnerTexts();
  }

  async fermer() {
    await this.racine.getByRole('button', { name: 'Fermer', exact: true }).first().click();
    await this.racine.waitFor({ state: 'detached' });
  }
}

export class VoletFacture {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('volet-facture');
    this.solde = page.getByTestId('volet-solde');
  }

  async reglement({ montant, mode, reference = '', date }) {
    await this.page.getByTestId('btn-reglement').click();
    const d = this.page.getByTestId('dialogue-reglement');
    await d.waitFor();
    if (date) await this.page.getByTestId('champ-reglement_date').fill(date);
    await this.page.getByTestId('reglement-montant').fill(String(montant));
    if (mode) await this.page.getByTestId('reglement-mode').selectOption(mode);
    await this.page.getByTestId('reglement-reference').fill(reference);
    await this.page.getByTestId('reglement-valider').click();
    return d;
  }

  async avoir({ montant, motif }) {
    await this.page.getByTestId('btn-avoir').click();
    const d = this.page.getByTestId('dialogue-avoir');
    await d.waitFor();
    await this.page.getByTestId('avoir-montant').fill(String(montant));
    await this.page.getByTestId('avoir-motif').fill(motif);
    await this.page.getByTestId('avoir-valider').click();
    await d.waitFor({ state: 'detached' });
  }
}

export class EcranCreances {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('ecran-creances');
    this.message = page.getByTestId('creances-message');
  }

  attendre() {
    return this.page.getByTestId('table-creances').waitFor();
  }

  /** The rows as [client, total]. */
  lignes() {
    return this.page
      .getByTestId('table-creances')
      .locator('tbody tr')
      .evaluateAll((trs) =>
        trs.map((tr) => [tr.cells[0].innerText.trim(), tr.cells[7].innerText.trim()]),
      );
  }

  async ouvrirClient(nom) {
    await this.page.getByTestId('table-creances').getByRole('button', { name: nom }).click();
    await this.page.getByTestId('ecran-creances-client').waitFor();
  }

  /** Clicks an output button and returns the status line once it names a file. */
  async sortie(testid, ligne = 'creances-message') {
    const message = this.page.getByTestId(ligne);
    const avant = (await message.count()) > 0 ? await message.innerText() : '';
    await this.page.getByTestId(testid).click();
    await this.page.waitForFunction(
      ([id, ancien]) => {
        const el = document.querySelector(`[data-testid="${id}"]`);
        return (
          el && el.textContent !== ancien && /Fichier|non produit|impossible/.test(el.textContent)
        );
      },
      [ligne, avant],
    );
    return message.innerText();
  }
}

/** "1 234 567 FCFA" (any kind of space) as a number. */
export function montant(texte) {
  return Number(texte.replace(/[^\d]/g, ''));
}
