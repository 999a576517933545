// Page objects of the module screen and the record form, so that browser tests read as a
// user's actions. Helpers that read or seed the page's database stand for screens that do not
// exist yet (team accounts) or for checks a user cannot make (tombstones).

const BASE = 'riviro_com_riviro_zurovaro_zeriro';

export class EcranModule {
  /** @param {import('playwright-core').Page} page */
  constructor(page, id = 'module1') {
    this.page = page;
    this.id = id;
    this.racine = page.getByTestId(`module-${id}`);
    this.recherche = page.getByTestId(`recherche-${id}`);
    this.filtre = page.getByTestId(`filtre-${id}`);
    this.liste = page.getByTestId(`liste-${id}`);
    this.message = page.getByTestId('message-info-module');
    this.formulaire = new Formulaire(page);
  }

  async attendre() {
    await this.racine.waitFor();
    await this.page.getByText('Chargement des données locales...').waitFor({ state: 'detached' });
  }

  compteur() {
    return this.racine.locator('.riviro-module-compte').innerText();
  }

  /** Waits for the info message to read this text. */
  async attendreMessage(texte) {
    await this.message.locator('span').getByText(texte, { exact: true }).waitFor();
  }

  async ajouter() {
    await this.page.getByTestId(`ajouter-${this.id}`).click();
    await this.formulaire.attendre();
    return this.formulaire;
  }

  async chercher(texte) {
    await this.recherche.fill(texte);
  }

  /** Clicks a column heading by its label (the sort marker is ignored). */
  async trierPar(libelle) {
    await this.liste.locator('thead th', { hasText: libelle }).click();
  }

  entete(libelle) {
    return this.liste.locator('thead th', { hasText: libelle }).innerText();
  }

  lignes() {
    return this.liste.locator('tbody tr[data-ligne]');
  }

  /** The first column's text of every drawn row. */
  async premieresCellules() {
    return this.lignes().evaluateAll((trs) => trs.map((tr) => tr.cells[1].innerText.trim()));
  }

  /**
   * Opens the first drawn row holding a cell with this text (or matching this pattern); returns
   * the page's scroll position at the click.
   */
  async ouvrirLigne(texte) {
    const cellule = this.page.locator('td').filter({ hasText: texte });
    const ligne = this.lignes().filter({ has: cellule }).first();
    const bouton = ligne.getByRole('button', { name: 'Ouvrir' });
    await bouton.scrollIntoViewIfNeeded();
    const defilement = await this.page.evaluate(() => window.scrollY);
    await bouton.click();
    await this.page.getByTestId(`fiche-${this.id}`).waitFor();
    return defilement;
  }

  fiche() {
    return this.page.getByTestId(`fiche-${this.id}`);
  }

  async modifierFiche() {
    await this.page.getByTestId(`modifier-fiche-${this.id}`).click();
    await this.formulaire.attendre();
    return this.formulaire;
  }

  async supprimerFiche() {
    await this.page.getByTestId(`supprimer-fiche-${this.id}`).click();
    await this.page.getByTestId('confirmer-suppression').click();
  }

  async retourListe() {
    await this.page.getByRole('button', { name: 'Retour à la liste' }).click();
    await this.liste.waitFor();
  }

  /** Phone table: the "⋮" button of a row, by the row's display name. */
  async actionsLigne(nom) {
    await this.page.getByRole('button', { name: `Actions pour ${nom}` }).click();
    return this.page.getByTestId(`menu-actions-ligne-${this.id}`);
  }

  /** The list's "Aperçu", through the "Outils" drawer on phones; returns the dialog. */
  async ouvrirApercu() {
    const outils = this.page.getByTestId('btn-outils-mobile');
    if ((await outils.count()) > 0 && (await outils.getAttribute('aria-expanded')) !== 'true') {
      await outils.click();
    }
    await this.page.getByTestId(`apercu-${this.id}`).click();
    const dialogue = this.page.getByTestId('visualiseur-a4-interne');
    await dialogue.waitFor();
    return dialogue;
  }

  commandesEcriture() {
    return {
      ajouter: this.page.getByTestId(`ajouter-${this.id}`),
      importer: this.page.getByTestId(`csv-import-${this.id}`),
      crayon: this.liste.getByRole('button', { name: 'Modifier' }),
      supprimer: this.page.getByRole('button', { name: /^Supprimer/ }),
    };
  }
}

export class Formulaire {
  constructor(page) {
    this.page = page;
    this.enregistrer = page.getByTestId('bouton-enregistrer');
  }

  attendre() {
    return this.enregistrer.waitFor();
  }

  champ(cle) {
    return this.page.getByTestId(`champ-${cle}`);
  }

  valeur(cle) {
    return this.champ(cle).inputValue();
  }

  async taper(cle, texte) {
    await this.champ(cle).fill('');
    await this.champ(cle).pressSequentially(texte);
  }

  async choisir(cle, option) {
    await this.champ(cle).selectOption(option);
  }

  async valider() {
    await this.enregistrer.click();
    await this.enregistrer.waitFor({ state: 'detached' });
  }

  /** "Annuler" on a form without changes leaves at once. */
  async annuler() {
    await this.page.getByRole('button', { name: 'Annuler', exact: true }).click();
    await this.enregistrer.waitFor({ state: 'detached' });
  }

  async annulerEtAbandonner() {
    await this.page.getByRole('button', { name: 'Annuler', exact: true }).click();
    await this.page.getByTestId('btn-abandonner-saisie').click();
    await this.enregistrer.waitFor({ state: 'detached' });
  }
}

/**
 * One request on the page's database: "lire" (all records of a table), "obtenir" (one key),
 * "ecrire" (put records). Written out in full because the page's policy forbids building code.
 */
function requeteBase(page, operation, table, argument) {
  return page.evaluate(
    ({ base, operation, table, argument }) =>
      new Promise((resolve, reject) => {
        const ouverture = window.indexedDB.open(base);
        ouverture.onerror = () => reject(ouverture.error);
        ouverture.onsuccess = () => {
          const db = ouverture.result;
          const tx = db.transaction([table], operation === 'ecrire' ? 'readwrite' : 'readonly');
          const magasin = tx.objectStore(table);
          let requete = null;
          if (operation === 'lire') requete = magasin.getAll();
          else if (operation === 'obtenir') requete = magasin.get(argument);
          else for (const valeur of argument) magasin.put(valeur);
          tx.oncomplete = () => {
            db.close();
            resolve(requete ? requete.result : undefined);
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    { base: BASE, operation, table, argument },
  );
}

export function lireTableBase(page, table) {
  return requeteBase(page, 'lire', table);
}

export async function tombstones(page) {
  const meta = await requeteBase(page, 'obtenir', 'meta', 'tombstones_sync');
  return meta?.valeur ?? [];
}

/** Writes records straight into a module table (the page must reload to see them). */
export function ecrireFiches(page, table, fiches) {
  return requeteBase(page, 'ecrire', table, fiches);
}

/** Adds a collaborator account with its PIN hashed as the application hashes it. */
export async function ajouterCompte(page, { identifiant, role, pin }) {
  const compte = await page.evaluate(
    async ({ identifiant, role, pin }) => {
      const octets = window.crypto.getRandomValues(new Uint8Array(16));
      const hex = (o) => [...o].map((x) => x.toString(16).padStart(2, '0')).join('');
      const sel = hex(octets);
      const cle = await window.crypto.subtle.importKey(
        'raw',
        new TextEncoder().encode(pin),
        'PBKDF2',
        false,
        ['deriveBits'],
      );
      const bits = await window.crypto.subtle.deriveBits(
        { name: 'PBKDF2', hash: 'SHA-256', salt: octets, iterations: 600000 },
        cle,
        256,
      );
      return {
        id: window.crypto.randomUUID(),
        identifiant,
        nom_affiche: identifiant,
        nom_complet: identifiant,
        role,
        sel_hex: sel,
        pin_hash_hex: hex(new Uint8Array(bits)),
        actif: true,
        premier_acces: false,
        cree_le: new Date().toISOString(),
      };
    },
    { identifiant, role, pin },
  );
  await requeteBase(page, 'ecrire', 'comptes', [compte]);
}
