// Page objects of the application shell: entry screens, frame, menus and dashboard, so that
// browser tests read as a user's actions.

const CHARGEMENT = 'Chargement de RIVIRO Sécurité Privée Pro...';

export class Application {
  /** @param {import('playwright-core').Page} page */
  constructor(page) {
    this.page = page;
    this.tableauDeBord = new TableauDeBord(page);
  }

  /** Opens the address and waits for the boot to end (the loading line goes away). */
  static async ouvrir(page, url) {
    await page.goto(url);
    const application = new Application(page);
    await application.attendreDemarrage();
    return application;
  }

  async recharger() {
    await this.page.reload();
    await this.attendreDemarrage();
  }

  async attendreDemarrage() {
    await this.page.getByText(CHARGEMENT, { exact: true }).waitFor({ state: 'detached' });
  }

  testid(id) {
    return this.page.getByTestId(id);
  }

  /** First start: identifier, PIN and country on step 1, then "Créer le compte et démarrer". */
  async initialiser({ identifiant = 'Patron', pin = '123456', pays = 'SN', structure } = {}) {
    await this.testid('init-identifiant').fill(identifiant);
    await this.testid('init-pin').fill(pin);
    await this.testid('init-pays').selectOption(pays);
    if (structure) {
      await this.testid('init-suivant').click();
      await this.testid('init-nom-structure').fill(structure);
    }
    await this.testid('init-creer').click();
    await this.testid('tableau-de-bord').waitFor();
  }

  async deverrouiller(identifiant, pin) {
    // A list of the accounts once there are several, a text field otherwise.
    const compte = this.testid('connexion-compte');
    if ((await compte.evaluate((e) => e.tagName)) === 'SELECT')
      await compte.selectOption(identifiant);
    else await compte.fill(identifiant);
    await this.testid('connexion-pin').fill(pin);
    await this.testid('connexion-deverrouiller').click();
  }

  /** The header's padlock. */
  async verrouiller() {
    await this.testid('btn-verrouiller').click();
    await this.testid('ecran-connexion').waitFor();
  }

  /** The screen id shown by the frame, or null outside the frame. */
  async ecran() {
    const cadre = this.page.locator('.riviro-app');
    return (await cadre.count()) === 0 ? null : cadre.getAttribute('data-ecran');
  }

  async theme() {
    return this.page.locator('html').getAttribute('data-theme');
  }

  /** The header's theme button (tablet and desktop). */
  async basculerTheme() {
    await this.testid('btn-theme').click();
  }

  /**
   * Runs the back action as the on-screen back buttons and a hardware key do, then lets the
   * page draw its outcome: React renders an update made outside its own events in a later
   * task, which a busy machine can put after the next check.
   */
  async retour() {
    await this.page.evaluate(
      () =>
        new Promise((fin) => {
          window.dispatchEvent(new window.Event('riviro-back'));
          const canal = new window.MessageChannel();
          canal.port1.onmessage = () => window.setTimeout(fin, 0);
          canal.port2.postMessage(null);
        }),
    );
  }

  async ouvrirTiroir() {
    await this.testid('btn-menu-modules').click();
    await this.testid('menu-modules').waitFor();
  }

  async ouvrirPlus() {
    await this.testid('btn-plus').click();
    await this.testid('menu-plus').waitFor();
  }

  /** A drawer entry ("tiroir-parametres", "tiroir-module2", "tiroir-accueil"...). */
  async choisirDansTiroir(cle) {
    await this.ouvrirTiroir();
    await this.testid(`tiroir-${cle}`).click();
  }

  /** A sidebar entry ("laterale-aide", "laterale-module3"...). */
  async choisirDansBarreLaterale(cle) {
    await this.testid(`laterale-${cle}`).click();
  }

  /** The settings screen through the header's button. */
  async ouvrirParametres() {
    await this.testid('btn-parametres').click();
  }
}

/** A first start on a suite's session, with the example records of every module loaded. */
export async function applicationAvecExemples(session, structure) {
  const app = await Application.ouvrir(session.page, session.hote.url);
  await app.initialiser({ structure });
  await app.tableauDeBord.chargerExemples();
  return app;
}

export class TableauDeBord {
  constructor(page) {
    this.page = page;
  }

  titre() {
    return this.page.getByTestId('titre-tableau-de-bord').innerText();
  }

  async total() {
    const texte = await this.page
      .getByTestId('indicateur-total')
      .locator('.riviro-indicateur-valeur')
      .innerText();
    return Number(texte);
  }

  identifiantCourt() {
    return this.page
      .getByTestId('indicateur-appareil')
      .locator('.riviro-indicateur-valeur')
      .innerText();
  }

  async compte(moduleId) {
    return Number(await this.page.getByTestId(`compte-${moduleId}`).innerText());
  }

  async chargerExemples() {
    await this.page.getByTestId('btn-charger-exemples').click();
    await this.page.getByTestId('btn-charger-exemples').waitFor({ state: 'detached' });
  }

  async ouvrirModule(moduleId) {
    await this.page.getByTestId(`acces-${moduleId}`).click();
  }
}
