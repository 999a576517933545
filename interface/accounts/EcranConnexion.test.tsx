// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Compte } from '../domaine/comptes';
import { EcranConnexion, statutPin } from './EcranConnexion';
import { hacherSecret } from './securite';
import { lireMarqueSession } from './session';
import { structureParDefaut } from '../domaine/structure';

const SEL = '0123456789abcdef0123456789abcdef';
let patron: Compte;

beforeAll(async () => {
  patron = {
    id: 'id-patron',
    identifiant: 'Patron',
    nom_affiche: 'Patron',
    nom_complet: 'Awa Diop',
    role: 'proprietaire',
    sel_hex: SEL,
    pin_hash_hex: await hacherSecret('123456', SEL),
    actif: true,
    cree_le: '2026-01-01T00:00:00.000Z',
  };
});
afterEach(() => {
  cleanup();
  sessionStorage.clear();
});

function afficher(comptes: Compte[], raison = '') {
  const surConnecte = vi.fn();
  render(
    <EcranConnexion
      comptes={comptes}
      raison={raison}
      structure={structureParDefaut()}
      surConnecte={surConnecte}
    />,
  );
  return surConnecte;
}

const champ = (id: string) => screen.getByTestId(id) as HTMLInputElement;

describe('EcranConnexion', () => {
  it.each([
    [0, false, 'Saisissez vos 6 chiffres'],
    [3, false, '3 / 6 chiffres saisis'],
    [6, false, 'PIN complet — prêt à déverrouiller'],
    [6, true, 'Vérification sécurisée…'],
  ])('status for %i digits (verifying: %s)', (n, verification, texte) => {
    expect(statutPin(n, verification)).toBe(texte);
  });

  it('shows a prefilled text field for one active account, a list for two', () => {
    afficher([patron, { ...patron, id: 'x', identifiant: 'agent1', actif: false }]);
    expect(champ('connexion-compte').tagName).toBe('INPUT');
    expect(champ('connexion-compte').value).toBe('Patron');
    expect(screen.getByTestId('connexion-raison').textContent).toBe(
      'Session verrouillée — Déverrouillage local par PIN',
    );
    cleanup();
    afficher([patron, { ...patron, id: 'x', identifiant: 'agent1', nom_complet: 'Jean' }], 'R');
    expect(champ('connexion-compte').tagName).toBe('SELECT');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'Awa Diop (Patron)',
      'Jean (agent1)',
    ]);
    expect(screen.getByTestId('connexion-raison').textContent).toBe('R');
  });

  it('keeps digits only, fills the dots, refuses a wrong PIN and empties the PIN field', async () => {
    const surConnecte = afficher([patron]);
    fireEvent.change(champ('connexion-pin'), { target: { value: '1a2b3' } });
    expect(champ('connexion-pin').value).toBe('123');
    expect(document.querySelectorAll('.riviro-pin-points .rempli')).toHaveLength(3);
    fireEvent.change(champ('connexion-pin'), { target: { value: '654321' } });
    fireEvent.click(screen.getByTestId('connexion-deverrouiller'));
    expect(await screen.findByRole('alert')).toHaveProperty(
      'textContent',
      'Code PIN incorrect. Veuillez réessayer.',
    );
    expect(champ('connexion-pin').value).toBe('');
    expect(champ('connexion-compte').value).toBe('Patron');
    fireEvent.change(champ('connexion-pin'), { target: { value: '1' } });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(surConnecte).not.toHaveBeenCalled();
  });

  it('unlocks with " PATRON " and the PIN and writes the session marker', async () => {
    const surConnecte = afficher([patron]);
    fireEvent.change(champ('connexion-compte'), { target: { value: ' PATRON ' } });
    fireEvent.change(champ('connexion-pin'), { target: { value: '123456' } });
    fireEvent.click(screen.getByTestId('connexion-deverrouiller'));
    expect(screen.getByTestId('connexion-deverrouiller').textContent).toBe('Vérification...');
    await waitFor(() => expect(surConnecte).toHaveBeenCalledWith(patron));
    expect(lireMarqueSession()).toBe('id-patron');
  });
});
