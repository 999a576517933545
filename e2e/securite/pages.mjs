// Page objects of the first-run and login screens in detail (the frame's are in
// ../shell/application.mjs), and a raw read of the journal from the page's own database.

export const PIN = '482915';

export class EcranInitialisation {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('ecran-initialisation');
  }
  champ(id) {
    return this.page.getByTestId(id);
  }
  async etape1({ identifiant, pin, pays }) {
    await this.champ('init-identifiant').fill(identifiant);
    await this.champ('init-pin').fill(pin);
    if (pays) await this.champ('init-pays').selectOption({ label: pays });
  }
  async versEtape2() {
    await this.page.getByRole('button', { name: 'Configurer ma structure' }).click();
  }
  async etape2({ nom, ville }) {
    if (nom !== undefined) await this.champ('init-nom-structure').fill(nom);
    if (ville !== undefined) await this.champ('init-ville').fill(ville);
  }
  async creer() {
    await this.page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  }
}

export class EcranConnexion {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('ecran-connexion');
    this.compte = page.getByTestId('connexion-compte');
    this.pin = page.getByTestId('connexion-pin');
    this.raison = page.getByTestId('connexion-raison');
    this.erreur = page.getByTestId('connexion-erreur');
  }
  /** With several active accounts the identifier is chosen in a list, else typed. */
  async deverrouiller(identifiant, pin) {
    const liste = await this.compte.evaluate((e) => e.tagName === 'SELECT');
    if (liste) await this.compte.selectOption(identifiant);
    else await this.compte.fill(identifiant);
    await this.pin.fill(pin);
    await this.page.getByRole('button', { name: "Déverrouiller l'application" }).click();
  }
}

/** The journal entries as stored, in chain order. */
export function journal(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const ouverture = window.indexedDB.open('riviro_com_riviro_zurovaro_zeriro');
        ouverture.onerror = () => reject(ouverture.error);
        ouverture.onsuccess = () => {
          const lecture = ouverture.result
            .transaction('journal')
            .objectStore('journal')
            .index('horodatage')
            .getAll();
          lecture.onerror = () => reject(lecture.error);
          lecture.onsuccess = () => {
            ouverture.result.close();
            resolve(lecture.result.map((e) => [e.utilisateur, e.action, e.cible, e.details]));
          };
        };
      }),
  );
}
