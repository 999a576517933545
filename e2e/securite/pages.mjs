// Page objects of the first-run, login and settings screens, and a raw read of the journal
// from the page's own database.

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
  async deverrouiller(identifiant, pin) {
    await this.compte.fill(identifiant);
    await this.pin.fill(pin);
    await this.page.getByRole('button', { name: "Déverrouiller l'application" }).click();
  }
}

export class Cadre {
  constructor(page) {
    this.page = page;
    this.titreTableau = page.getByTestId('titre-tableau-de-bord');
  }
  verrouiller() {
    return this.page.getByTestId('btn-verrouiller').click();
  }
  ouvrirParametres() {
    return this.page.getByTestId('btn-parametres').click();
  }
  accueil() {
    return this.page.getByTestId('laterale-accueil').click();
  }
}

/** A new device initialised by "Patron" with the given country and organisation name. */
export async function initialiserAppareil(page, { pays = 'Sénégal', nom = '' } = {}) {
  const init = new EcranInitialisation(page);
  await init.racine.waitFor();
  await init.etape1({ identifiant: 'Patron', pin: PIN, pays: `${pays} (+221 — FCFA)` });
  await init.versEtape2();
  await init.etape2({ nom });
  await init.creer();
  await new Cadre(page).titreTableau.waitFor();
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
