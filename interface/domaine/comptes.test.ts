import { describe, expect, it } from 'vitest';
import { trouverCompte, type Compte } from './comptes';

function compte(valeurs: Partial<Compte> = {}): Compte {
  return {
    id: 'c1',
    identifiant: 'Patron',
    nom_affiche: 'Patron',
    nom_complet: 'Patron',
    role: 'proprietaire',
    sel_hex: '00',
    pin_hash_hex: '00',
    actif: true,
    cree_le: '2026-01-01T00:00:00.000Z',
    ...valeurs,
  };
}

describe('trouverCompte', () => {
  const comptes = [compte(), compte({ id: 'c2', identifiant: 'agent1', role: 'operateur' })];

  it.each(['Patron', 'patron', ' PATRON ', '\tpatron\n'])('%j finds the owner', (saisi) => {
    expect(trouverCompte(comptes, saisi)?.id).toBe('c1');
  });

  it.each(['', '   ', 'patro', 'agent'])('%j finds nothing', (saisi) => {
    expect(trouverCompte(comptes, saisi)).toBeUndefined();
  });
});
