import { describe, expect, it } from 'vitest';
import { MODULES } from './catalogue';
import { LONGUEUR_NOTE, longueurMaxChamp, texteCompteur } from './longueurs';

describe('longueurs des champs', () => {
  const champ = (module: number, cle: string) => MODULES[module].champs.find((c) => c.cle === cle)!;

  it.each([
    [0, 'numero_contrat', 40],
    [0, 'nom_client', 160],
    [0, 'observations', LONGUEUR_NOTE],
    [1, 'telephone', 30],
    [3, 'quartier_zone', 60],
    [0, 'quantite', undefined],
    [0, 'date_facture', undefined],
  ])('module%i %s : %s', (module, cle, max) => {
    expect(longueurMaxChamp(champ(module, cle))).toBe(max);
  });

  it('le compteur paraît à 80 % de la limite', () => {
    expect(texteCompteur(127, 160)).toBe('');
    expect(texteCompteur(128, 160)).toBe('128 / 160');
    expect(texteCompteur(5000, undefined)).toBe('');
  });
});
