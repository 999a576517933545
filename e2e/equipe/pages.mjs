// Page object of the team screen, so that browser tests read as what the owner does: create a
// collaborator, read the invitation and its QR Code, check a code, revoke or reactivate.
import jsQR from 'jsqr';

export class EcranEquipe {
  /** @param {import('playwright-core').Page} page */
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('ecran-equipe');
    this.messageLigne = page.getByTestId('message-equipe');
    this.invitation = page.getByTestId('bloc-invitation');
    this.qr = page.getByTestId('qr-invitation');
  }

  testid(id) {
    return this.page.getByTestId(id);
  }

  /** The message line's text once it shows `attendu` (or any text when none is given). */
  async message(attendu) {
    if (attendu !== undefined) {
      await this.page.waitForFunction(
        (texte) => document.querySelector('[data-testid="message-equipe"]')?.textContent === texte,
        attendu,
      );
    }
    return this.messageLigne.textContent();
  }

  /** Waits for the next message after `action` (the screen counts them) and returns it. */
  async messageApres(action) {
    const avant = await this.racine.getAttribute('data-messages');
    await action();
    await this.page.waitForFunction(
      (n) => document.querySelector('[data-testid="ecran-equipe"]')?.dataset.messages !== n,
      avant,
    );
    return this.messageLigne.textContent();
  }

  async remplir({ nom, identifiant, motDePasse, pin, role, whatsapp, wifi }) {
    if (nom !== undefined) await this.testid('equipe-nom').fill(nom);
    if (identifiant !== undefined) await this.testid('equipe-identifiant').fill(identifiant);
    if (motDePasse !== undefined) await this.testid('equipe-mot-de-passe').fill(motDePasse);
    if (pin !== undefined) await this.testid('equipe-pin').fill(pin);
    if (role !== undefined) await this.testid('equipe-role').selectOption(role);
    if (whatsapp !== undefined) await this.testid('equipe-whatsapp').fill(whatsapp);
    if (wifi !== undefined) await this.testid('equipe-wifi').fill(wifi);
  }

  /** Fills the form, presses "Créer collaborateur & invitation 15 min", returns the message. */
  async creerCollaborateur(valeurs) {
    await this.remplir(valeurs);
    return this.messageApres(() => this.testid('btn-creer-collaborateur').click());
  }

  async valeurChamp(id) {
    return this.testid(id).inputValue();
  }

  codeInvitation() {
    return this.testid('invitation-code').locator('strong').textContent();
  }

  lienInvitation() {
    return this.testid('invitation-lien').textContent();
  }

  messageInvitation() {
    return this.testid('invitation-message').textContent();
  }

  /** Screenshot of the QR Code image as the screen shows it, decoded by a standard reader. */
  async lireQr() {
    // In the middle of the window, clear of the sticky header.
    await this.qr.evaluate((e) => e.scrollIntoView({ block: 'center' }));
    const png = await this.qr.screenshot();
    const { largeur, hauteur, pixels } = await this.page.evaluate(async (base64) => {
      const image = new window.Image();
      image.src = `data:image/png;base64,${base64}`;
      await image.decode();
      const toile = document.createElement('canvas');
      toile.width = image.naturalWidth;
      toile.height = image.naturalHeight;
      const contexte = toile.getContext('2d');
      contexte.drawImage(image, 0, 0);
      const donnees = contexte.getImageData(0, 0, toile.width, toile.height).data;
      return { largeur: toile.width, hauteur: toile.height, pixels: Array.from(donnees) };
    }, png.toString('base64'));
    return jsQR(Uint8ClampedArray.from(pixels), largeur, hauteur)?.data ?? null;
  }

  /** "Activer le partage Wi-Fi local" from the invitation block; returns the server's address. */
  async activerPartageDepuisInvitation() {
    await this.testid('btn-activer-partage-invitation').click();
    const badge = this.testid('badge-serveur-wifi');
    await badge.getByText(/^Actif · http:\/\//).waitFor();
    await this.qr.waitFor();
    return (await badge.innerText()).replace(/^Actif · /, '');
  }

  async validerCode(code) {
    await this.testid('equipe-code').fill(code);
    return this.messageApres(() => this.testid('btn-valider-invitation').click());
  }

  ligne(identifiant) {
    return this.testid(`compte-${identifiant}`);
  }

  statut(identifiant) {
    return this.testid(`statut-${identifiant}`).textContent();
  }

  /** "Révoquer" or "Réactiver" on a collaborator's row. */
  basculer(identifiant) {
    return this.messageApres(() => this.testid(`basculer-${identifiant}`).click());
  }

  inviter(identifiant) {
    return this.messageApres(() => this.testid(`inviter-${identifiant}`).click());
  }
}

/** The accounts as stored in the page's own database, by id. */
export function comptesStockes(page) {
  return lignesStockees(page, 'comptes');
}

/** The invitation list as stored in the page's own database. */
export async function invitationsStockees(page) {
  const meta = await lignesStockees(page, 'meta');
  return meta.find((l) => l.cle === 'invitations_equipe')?.valeur ?? [];
}

function lignesStockees(page, table) {
  return page.evaluate(
    (table) =>
      new Promise((resolve, reject) => {
        const ouverture = window.indexedDB.open('riviro_com_riviro_zurovaro_zeriro');
        ouverture.onerror = () => reject(ouverture.error);
        ouverture.onsuccess = () => {
          const lecture = ouverture.result.transaction(table).objectStore(table).getAll();
          lecture.onerror = () => reject(lecture.error);
          lecture.onsuccess = () => {
            ouverture.result.close();
            resolve(lecture.result);
          };
        };
      }),
    table,
  );
}
