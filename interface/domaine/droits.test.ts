import { describe, expect, it } from 'vitest';
import { droitsRole, libelleRole } from './droits';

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
