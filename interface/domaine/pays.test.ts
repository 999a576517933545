import { describe, expect, it } from 'vitest';
import { PAYS, libellePays, paysParCode } from './pays';

describe('countries', () => {
  it('lists the 13 countries in picker order, one currency shown per country', () => {
    expect(PAYS.map((p) => p.code)).toEqual([
      'CM',
      'CF',
      'CG',
      'GA',
      'TD',
      'BJ',
      'BF',
      'CI',
      'ML',
      'NE',
      'SN',
      'TG',
      'CD',
    ]);
    for (const p of PAYS) {
      expect(p.deviseAffichee).toBe(p.devise === 'CDF' ? 'CDF' : 'FCFA');
      expect(p.indicatif).toMatch(/^\+2\d\d$/);
    }
  });

  it.each([
    ['CD', 'République démocratique du Congo (+243 — CDF)'],
    ['CG', 'République du Congo (+242 — FCFA)'],
    ['SN', 'Sénégal (+221 — FCFA)'],
    ['FR', 'République du Congo (+242 — FCFA)'],
    ['cd', 'République du Congo (+242 — FCFA)'],
    [undefined, 'République du Congo (+242 — FCFA)'],
  ])('code %j picks %s', (code, libelle) => {
    expect(libellePays(paysParCode(code))).toBe(libelle);
  });
});
