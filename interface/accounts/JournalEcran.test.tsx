// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { configurerMagasin, magasin } from '../magasin/store-base';
import { journalBrut, nouveauMagasin } from '../magasin/store-test-outils';
import { JournalEcran } from './JournalEcran';
import { ajouterEntreeJournal } from '../magasin/journal';

beforeEach(nouveauMagasin);
afterEach(() => {
  cleanup();
  configurerMagasin();
});

async function remplir(n: number) {
  for (let i = 0; i < n; i++)
    await ajouterEntreeJournal('admin', 'MAJ_PARAMETRES', `cible-${i}`, 'x');
}

describe('JournalEcran', () => {
  it('shows the 80 newest entries, newest first, with short fingerprints', async () => {
    await remplir(82);
    const entrees = await journalBrut();
    render(<JournalEcran />);
    expect(screen.getByRole('heading').textContent).toBe("Journal d'audit chaîné (SHA-256)");
    const table = screen.getByTestId('table-journal');
    await within(table).findByText('cible-81');
    const entetes = within(table)
      .getAllByRole('columnheader')
      .map((th) => th.textContent);
    expect(entetes).toEqual(['Horodatage UTC', 'Utilisateur', 'Action', 'Cible', 'Empreinte']);
    const lignes = within(table).getAllByRole('row').slice(1);
    expect(lignes).toHaveLength(80);
    const derniere = entrees[81];
    const cellules = within(lignes[0])
      .getAllByRole('cell')
      .map((td) => td.textContent);
    expect(cellules).toEqual([
      derniere.horodatage.replace('T', ' ').slice(0, 19),
      'admin',
      'MAJ_PARAMETRES',
      'cible-81',
      derniere.hash_courant.slice(0, 12),
    ]);
    expect(within(lignes[79]).getByText('cible-2')).toBeTruthy();
  });

  it('reports an intact chain, then the index of a tampered entry', async () => {
    await remplir(3);
    render(<JournalEcran />);
    const bouton = screen.getByTestId('verifier-journal');
    expect(bouton.textContent).toBe("Vérifier l'intégrité SHA-256");
    fireEvent.click(bouton);
    expect((await screen.findByRole('status')).textContent).toBe(
      'Chaîne SHA-256 intacte (3 entrées).',
    );

    const [, deuxieme] = await journalBrut();
    await magasin()
      .table('journal')
      .put({ ...deuxieme, utilisateur: 'intrus' });
    fireEvent.click(bouton);
    await screen.findByText("Anomalie détectée à l'index 1.");
  });
});
