import { describe, expect, it } from 'vitest';
import { droitsRole } from '../domaine/droits';
import { administrationPlus, administrationTiroir, ecransBarreLaterale } from './menus';

const cles = (liste: { cle: string }[]) => liste.map((e) => e.cle);

describe('menus selon le rôle', () => {
  it.each([
    ['proprietaire', false, ['parametres', 'equipe', 'journal'], []],
    ['gestionnaire', false, ['journal'], ['parametres', 'equipe']],
    ['operateur', false, [], ['parametres', 'equipe', 'journal']],
    ['lecteur', false, [], ['parametres', 'equipe', 'journal']],
    ['proprietaire', true, [], ['parametres', 'equipe', 'journal']],
  ])('%s (secondaire : %s)', (role, estSecondaire, presents, absents) => {
    const acces = { droits: droitsRole(role), estSecondaire };
    for (const liste of [
      administrationTiroir(acces),
      administrationPlus(acces),
      ecransBarreLaterale(acces),
    ]) {
      for (const cle of absents) expect(cles(liste)).not.toContain(cle);
      expect(cles(liste)).toEqual(expect.arrayContaining(['formation', 'aide', 'apropos']));
    }
    for (const cle of presents) expect(cles(administrationTiroir(acces))).toContain(cle);
  });

  it('garde l’ordre et les libellés du tiroir', () => {
    const acces = { droits: droitsRole('proprietaire'), estSecondaire: false };
    expect(administrationTiroir(acces).map((e) => e.libelle)).toEqual([
      'Créances clients',
      'Paramètres',
      'Équipe & Wi-Fi',
      'Journal SHA-256',
      'Formation',
      'Aide interactive',
      'À propos',
    ]);
    expect(administrationPlus(acces).map((e) => e.libelle)).toEqual([
      'Tableau de bord',
      'Créances clients',
      'Paramètres',
      'Équipe & Wi-Fi',
      'Audit SHA-256',
      'Formation',
      'Aide',
      'À propos',
    ]);
  });
});
