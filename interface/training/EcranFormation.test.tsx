// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MODULES } from '../domaine/catalogue';
import { enregistrerFiche } from '../magasin/store';
import { configurerMagasin, magasin } from '../magasin/store-base';
import { enregistrerResultatFormation, lireResultatsFormation } from '../magasin/store-formation';
import { ficheModule1, nouveauMagasin } from '../magasin/store-test-outils';
import { EcranFormation } from './EcranFormation';
import { idResultat, questionsModule } from './quiz';

beforeEach(nouveauMagasin);
afterEach(() => {
  cleanup();
  configurerMagasin();
});

function afficher(apprenant = 'Awa Diop') {
  const surPratiquer = vi.fn();
  render(<EcranFormation modules={MODULES} apprenant={apprenant} surPratiquer={surPratiquer} />);
  return surPratiquer;
}

function resultat(apprenant: string, moduleId: string, note: number) {
  return {
    id: idResultat(apprenant, moduleId),
    apprenant_id: apprenant,
    module_id: moduleId,
    etat: note >= 14 ? 'reussi' : 'en_cours',
    note,
    reference: `CERT-SEC-${moduleId.toUpperCase()}-0001`,
  };
}

/** Answers the open evaluation, `bonnes` first questions right, and submits it. */
function repondre(moduleId: string, bonnes: number) {
  const module = MODULES.find((m) => m.id === moduleId)!;
  questionsModule(module).forEach((q, i) => {
    const option = i < bonnes ? q.bonneIndex : (q.bonneIndex + 1) % 3;
    fireEvent.click(screen.getByTestId(`reponse-${q.id}-${option}`));
  });
  fireEvent.click(screen.getByTestId('soumettre-quiz-formation'));
}

const badge = (id: string) => screen.getByTestId(`badge-formation-${id}`).textContent;
const ATTENTE = { timeout: 5000 };
const attendre = (verifier: () => void) => waitFor(verifier, ATTENTE);
const message = () =>
  screen
    .findByTestId('message-formation', {}, ATTENTE)
    .then((m) => m.querySelector('span')?.textContent);

// The fake database is slow on a loaded machine: generous limits, no timing asserted.
describe('EcranFormation', { timeout: 30_000 }, () => {
  it('marks an evaluation, stores it and shares it with any account of the same full name', async () => {
    afficher('Awa Diop');
    await attendre(() => expect(badge('module1')).toBe('À commencer'));
    fireEvent.click(screen.getByTestId('evaluer-module1'));
    repondre('module1', 5);
    expect(await message()).toContain(
      '20/20 (5/5 bonnes réponses). Certificat officiel débloqué !',
    );
    expect(screen.queryByTestId('quiz-formation')).toBeNull();
    expect(badge('module1')).toBe('Réussi');
    expect(screen.getByTestId('certificat-module1')).toBeTruthy();
    expect(screen.getByTestId('progression-formation').textContent).toBe(
      'Apprenant : Awa Diop · Progression : 1 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).',
    );
    expect(await lireResultatsFormation()).toHaveLength(1);

    // Another account with the same full name opens the screen later; a different name does not.
    cleanup();
    afficher('Awa Diop');
    await attendre(() => expect(badge('module1')).toBe('Réussi'));
    cleanup();
    afficher('Moussa Ba');
    await attendre(() =>
      expect(screen.getByTestId('progression-formation').textContent).toContain('Moussa Ba'),
    );
    expect(badge('module1')).toBe('À commencer');
    expect(screen.queryByTestId('certificat-module1')).toBeNull();
  });

  it('refuses an incomplete evaluation and stores nothing', async () => {
    afficher();
    fireEvent.click(screen.getByTestId('evaluer-module2'));
    fireEvent.click(screen.getByTestId('reponse-q1-0'));
    fireEvent.click(screen.getByTestId('soumettre-quiz-formation'));
    expect(await message()).toContain(
      "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.",
    );
    expect(screen.getByTestId('quiz-formation')).toBeTruthy();
    expect(await lireResultatsFormation()).toEqual([]);
  });

  it('keeps the answers and says why when the result cannot be written', async () => {
    afficher();
    await attendre(() => expect(badge('module1')).toBe('À commencer'));
    fireEvent.click(screen.getByTestId('evaluer-module1'));
    magasin().close();
    repondre('module1', 5);
    expect(await message()).toBe(
      "Résultat non enregistré. La base de données locale a été fermée. Relancez l'application puis réessayez.",
    );
    expect(screen.getByTestId('quiz-formation')).toBeTruthy();
    expect((screen.getByTestId('reponse-q5-1') as HTMLInputElement).checked).toBe(true);
    expect(badge('module1')).toBe('À commencer');
  });

  it('shows the diploma card only when all five modules are passed', async () => {
    for (const m of MODULES.slice(0, 4))
      await enregistrerResultatFormation(resultat('Awa Diop', m.id, 16));
    await enregistrerResultatFormation(resultat('Awa Diop', 'module5', 12));
    afficher();
    await attendre(() => expect(badge('module5')).toBe('À reprendre'));
    expect(screen.queryByTestId('carte-diplome')).toBeNull();

    fireEvent.click(screen.getByTestId('evaluer-module5'));
    repondre('module5', 4);
    const carte = await screen.findByTestId('carte-diplome', {}, ATTENTE);
    expect(within(carte).getByRole('heading').textContent).toBe(
      'Diplôme officiel RIVIRO de fin de formation acquis',
    );
  });

  it('counts the training records of each module and hands practice to the shell', async () => {
    await enregistrerFiche('contrats_gardiennage', ficheModule1(), 'Patron', true);
    await enregistrerFiche(
      'contrats_gardiennage',
      ficheModule1({ numero_contrat: 'R-2' }),
      'Patron',
      false,
    );
    const surPratiquer = afficher();
    await attendre(() =>
      expect(screen.getByTestId('carte-formation-module1').textContent).toContain(
        "Fiches d'entraînement créées : 1 · Note : À évaluer",
      ),
    );
    fireEvent.click(screen.getByTestId('pratiquer-module3'));
    expect(surPratiquer).toHaveBeenCalledWith('module3');
  });
});
