import { beforeEach, describe, expect, it } from 'vitest';
import type { Compte } from '../domaine/comptes';
import { magasin } from './store-base';
import { enregistrerCompte, lireCompte, lireComptes } from './store-comptes';
import { nouveauMagasin } from './store-test-outils';

beforeEach(() => nouveauMagasin());

function compte(valeurs: Partial<Compte> = {}): Compte {
  return {
    id: 'b',
    identifiant: 'agent1',
    nom_affiche: 'agent1',
    nom_complet: 'Jean Mba',
    role: 'operateur',
    sel_hex: 'ab'.repeat(16),
    pin_hash_hex: 'cd'.repeat(32),
    mot_de_passe_hash_hex: 'ef'.repeat(32),
    actif: true,
    premier_acces: true,
    telephone_whatsapp: '+242 06',
    cree_le: '2026-01-01T00:00:00.000Z',
    ...valeurs,
  };
}

describe('accounts in the store', () => {
  it('stores and reads accounts back unchanged, in ascending id order', async () => {
    await enregistrerCompte(compte());
    await enregistrerCompte(compte({ id: 'a', identifiant: 'Patron', role: 'proprietaire' }));
    await enregistrerCompte(compte({ actif: false }));
    expect((await lireComptes()).map((c) => [c.id, c.actif])).toEqual([
      ['a', true],
      ['b', false],
    ]);
    expect((await lireComptes())[1]).toEqual(compte({ actif: false }));
  });

  it('drops rows without id or identifier and restores mistyped fields', async () => {
    await magasin()
      .table('comptes')
      .bulkPut([
        { id: 'x' },
        { id: 'y', identifiant: 'Patron', actif: 'oui', role: 3, premier_acces: 'non' },
      ]);
    expect(await lireComptes()).toEqual([
      {
        id: 'y',
        identifiant: 'Patron',
        nom_affiche: 'Patron',
        nom_complet: 'Patron',
        role: '',
        sel_hex: '',
        pin_hash_hex: '',
        actif: false,
        cree_le: '',
      },
    ]);
    expect(lireCompte(null)).toBeNull();
    expect(lireCompte(['id'])).toBeNull();
  });
});
