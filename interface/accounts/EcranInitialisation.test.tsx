// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { configurerMagasin } from '../magasin/store-base';
import { lireComptes } from '../magasin/store-comptes';
import { nouveauMagasin } from '../magasin/store-test-outils';
import { EcranInitialisation } from './EcranInitialisation';
import { CLE_BROUILLON } from './initialisation';

beforeEach(() => {
  nouveauMagasin();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  configurerMagasin();
});

const champ = (id: string) => screen.getByTestId(id) as HTMLInputElement;
const saisir = (id: string, value: string) => fireEvent.change(champ(id), { target: { value } });

describe('EcranInitialisation', () => {
  it('reopens step 2 with the typed name and city, and an empty PIN', () => {
    render(<EcranInitialisation surTerminee={vi.fn()} />);
    expect(champ('init-identifiant').value).toBe('proprietaire');
    expect(champ('init-pays').value).toBe('CG');
    saisir('init-identifiant', 'Patron');
    saisir('init-pin', '12a34567');
    expect(champ('init-pin').value).toBe('123456');
    fireEvent.click(screen.getByText('Configurer ma structure'));
    saisir('init-nom-structure', 'Garde Plus');
    saisir('init-ville', 'Dakar');
    expect(localStorage.getItem(CLE_BROUILLON)).not.toContain('123456');
    cleanup();
    render(<EcranInitialisation surTerminee={vi.fn()} />);
    expect(champ('init-nom-structure').value).toBe('Garde Plus');
    expect(champ('init-ville').value).toBe('Dakar');
    expect(champ('init-fonction').value).toBe('Le Directeur');
    fireEvent.click(screen.getByText('Précédent'));
    expect(champ('init-identifiant').value).toBe('Patron');
    expect(champ('init-pin').value).toBe('');
  });

  it('checks the identifier first, then the PIN, and stores nothing', async () => {
    render(<EcranInitialisation surTerminee={vi.fn()} />);
    saisir('init-identifiant', '  ');
    fireEvent.click(screen.getByText('Créer le compte et démarrer'));
    expect((await screen.findByRole('alert')).textContent).toBe(
      "L'identifiant Propriétaire est obligatoire.",
    );
    saisir('init-identifiant', 'Patron');
    saisir('init-pin', '12345');
    fireEvent.click(screen.getByText('Créer le compte et démarrer'));
    expect(
      await screen.findByText('Le code PIN doit comporter exactement 6 chiffres.'),
    ).toBeTruthy();
    expect(await lireComptes()).toEqual([]);
  });

  it('drops the PIN message once the PIN is corrected; on step 2 a PIN error leads back to step 1', async () => {
    render(<EcranInitialisation surTerminee={vi.fn()} />);
    saisir('init-pin', '123');
    fireEvent.click(screen.getByText('Créer le compte et démarrer'));
    await screen.findByRole('alert');
    saisir('init-pin', '123456');
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByText('Configurer ma structure'));
    cleanup();
    // Reloaded on step 2: the PIN is not kept.
    render(<EcranInitialisation surTerminee={vi.fn()} />);
    fireEvent.click(screen.getByText('Créer le compte et démarrer'));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Le code PIN doit comporter exactement 6 chiffres.',
    );
    expect(document.activeElement).toBe(champ('init-pin'));
    expect(await lireComptes()).toEqual([]);
  });

  it('hands the owner and the settings over on completion', async () => {
    const surTerminee = vi.fn();
    render(<EcranInitialisation surTerminee={surTerminee} />);
    saisir('init-identifiant', 'Patron');
    saisir('init-pin', '123456');
    saisir('init-pays', 'SN');
    fireEvent.click(screen.getByText('Créer le compte et démarrer'));
    await vi.waitFor(() => expect(surTerminee).toHaveBeenCalledOnce(), { timeout: 5000 });
    const [compte, structure] = surTerminee.mock.calls[0];
    expect(compte.identifiant).toBe('Patron');
    expect(structure.mentionsDroite).toBe('Sénégal\nDevise : FCFA (XOF)');
    expect(localStorage.getItem(CLE_BROUILLON)).toBeNull();
  });
});
