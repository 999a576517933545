// Page objects of the training screen, the title dialog and the help screen, so that browser
// tests read as a learner's actions.

/** Index of the right option of questions q1 to q5 (the same for every module). */
export const BONNES_REPONSES = [0, 1, 1, 0, 1];

export class EcranFormation {
  /** @param {import('playwright-core').Page} page */
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('ecran-formation');
    this.message = page.getByTestId('message-formation');
    this.quiz = page.getByTestId('quiz-formation');
    this.diplome = page.getByTestId('carte-diplome');
    this.titre = new DialogueTitre(page);
  }

  attendre() {
    return this.racine.waitFor();
  }

  progression() {
    return this.page.getByTestId('progression-formation').innerText();
  }

  carte(moduleId) {
    return this.page.getByTestId(`carte-formation-${moduleId}`);
  }

  badge(moduleId) {
    return this.page.getByTestId(`badge-formation-${moduleId}`).innerText();
  }

  async pratiquer(moduleId) {
    await this.page.getByTestId(`pratiquer-${moduleId}`).click();
  }

  /** Takes the module's evaluation with the first `bonnes` answers right; returns the message. */
  async evaluer(moduleId, bonnes = 5) {
    await this.page.getByTestId(`evaluer-${moduleId}`).click();
    await this.quiz.waitFor();
    for (let i = 0; i < 5; i++) {
      const option = i < bonnes ? BONNES_REPONSES[i] : (BONNES_REPONSES[i] + 1) % 3;
      await this.quiz.getByTestId(`reponse-q${i + 1}-${option}`).check();
    }
    await this.page.getByTestId('soumettre-quiz-formation').click();
    await this.quiz.waitFor({ state: 'detached' });
    return this.message.locator('span').innerText();
  }

  async ouvrirCertificat(moduleId) {
    await this.page.getByTestId(`certificat-${moduleId}`).click();
    await this.titre.dialogue.waitFor();
  }

  async ouvrirDiplome() {
    await this.page.getByTestId('ouvrir-diplome').click();
    await this.titre.dialogue.waitFor();
  }
}

export class DialogueTitre {
  constructor(page) {
    this.page = page;
    this.dialogue = page.getByTestId('dialogue-titre');
    this.message = page.getByTestId('message-titre');
  }

  reference() {
    return this.dialogue.locator('.riviro-titre-references span').first().innerText();
  }

  /** "Télécharger en PDF officiel"; returns the saved file's path from the message. */
  async telecharger() {
    await this.page.getByTestId('telecharger-titre-pdf').click();
    await this.message.getByText(/^Fichier enregistré dans\u00a0: /).waitFor();
    const texte = await this.message.innerText();
    return texte.replace(/^Fichier enregistré dans\u00a0: /, '');
  }

  async fermer() {
    await this.page.getByTestId('fermer-titre').click();
    await this.dialogue.waitFor({ state: 'detached' });
  }
}

export class EcranAide {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('ecran-aide');
  }

  ongletActif() {
    return this.racine.locator('[role="tab"][aria-selected="true"]').innerText();
  }

  async onglet(cle) {
    await this.page.getByTestId(`onglet-aide-${cle}`).click();
  }
}
