import { describe, expect, it } from 'vitest';
import { droitsRole, libelleRole, trouverCompte, type Compte } from './comptes';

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

describe('droitsRole', () => {
  it.each([
    ['proprietaire', [true, true, true, true, true]],
    ['gestionnaire', [true, true, false, false, true]],
    ['operateur', [true, false, false, false, false]],
    ['lecteur', [false, false, false, false, false]],
    ['Proprietaire', [false, false, false, false, false]],
    ['toString', [false, false, false, false, false]],
    ['', [false, false, false, false, false]],
    [undefined, [false, false, false, false, false]],
  ])('%j', (role, attendus) => {
    const d = droitsRole(role);
    expect([
      d.peutEcrire,
      d.peutSupprimer,
      d.peutGererEquipe,
      d.peutGererParametres,
      d.peutVoirAudit,
    ]).toEqual(attendus);
  });
});

describe('libelleRole', () => {
  it.each([
    ['proprietaire', 'Propriétaire'],
    ['gestionnaire', 'Gestionnaire'],
    ['operateur', 'Opérateur'],
    ['lecteur', 'Lecteur'],
    ['admin', 'Lecteur'],
  ])('%s → %s', (role, libelle) => expect(libelleRole(role)).toBe(libelle));
});

describe('trouverCompte', () => {
  const comptes = [compte(), compte({ id: 'c2', identifiant: 'agent1', role: 'operateur' })];

  it.each(['Patron', 'patron', ' PATRON ', '\tpatron\n'])('%j finds the owner', (saisi) => {
    expect(trouverCompte(comptes, saisi)?.id).toBe('c1');
  });

  it.each(['', '   ', 'patro', 'agent'])('%j finds nothing', (saisi) => {
    expect(trouverCompte(comptes, saisi)).toBeUndefined();
  });
});
