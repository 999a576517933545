import { describe, expect, it } from 'vitest';
import { formatMontant, lireNombreSaisi, nombreAffiche, texteNombreSaisi } from './nombres';

describe('money format', () => {
  it.each([
    [1035000, 'FCFA', '1\u202f035\u202f000\u00a0FCFA'],
    [-256500, 'FCFA', '-256\u202f500\u00a0FCFA'],
    ['', 'FCFA', '0\u00a0FCFA'],
    [undefined, 'FCFA', '0\u00a0FCFA'],
    [null, 'FCFA', '0\u00a0FCFA'],
    ['abc', 'FCFA', '0\u00a0FCFA'],
    [Number.NaN, 'FCFA', '0\u00a0FCFA'],
    [999.5, 'FCFA', '1\u202f000\u00a0FCFA'],
    [2.5, 'FCFA', '3\u00a0FCFA'],
    [-2.5, 'FCFA', '-2\u00a0FCFA'],
    [-0.4, 'FCFA', '0\u00a0FCFA'],
    ['185000', 'FCFA', '185\u202f000\u00a0FCFA'],
    [100, 'FCFA', '100\u00a0FCFA'],
    [1000, 'CDF', '1\u202f000\u00a0CDF'],
    [1e21, 'FCFA', '1\u202f000\u202f000\u202f000\u202f000\u202f000\u202f000\u202f000\u00a0FCFA'],
  ])('%j in %s is %j', (valeur, devise, texte) => {
    expect(formatMontant(valeur, devise)).toBe(texte);
  });

  it('defaults to FCFA and groups digits with narrow no-break spaces, the currency after a no-break space', () => {
    const texte = formatMontant(1234567);
    expect(texte).toBe('1\u202f234\u202f567\u00a0FCFA');
    expect(texte).not.toMatch(/ /);
  });
});

describe('number shown in an entry field', () => {
  it.each([
    ['', false, ''],
    [undefined, false, ''],
    [null, true, ''],
    [1500, true, '1500'],
    [1500, false, '1\u202f500'],
    [1500000, false, '1\u202f500\u202f000'],
    [-256500, false, '-256\u202f500'],
    [12.9, false, '12'],
    [-12.9, false, '-12'],
    ['1\u00A0500,75', false, '1\u202f500'],
    ['1\u202F500', false, '1\u202f500'],
    ['abc', false, 'abc'],
    [0, false, '0'],
  ])('%j (focused %s) shows %j', (valeur, focus, texte) => {
    expect(nombreAffiche(valeur, focus)).toBe(texte);
  });
});

describe('number read from an entry field', () => {
  it.each([
    ['1 500 000', 1500000],
    ['1\u00A0500', 1500],
    ['1 500', 1500],
    ['12,5', 125],
    ['12.5', 125],
    ['-300', -300],
    ['abc', ''],
    ['', ''],
    ['-', ''],
    ['-.', ''],
    ['.', ''],
    ['1-2', ''],
    ['0', 0],
    ['25\u202f000\u00a0FCFA', 25000],
  ])('%j reads as %j', (texte, valeur) => {
    expect(lireNombreSaisi(texte)).toBe(valeur);
  });

  it.each([
    ['185000200000', '185000200000'],
    ['12,5', '125'],
    ['25\u202f000\u00a0FCFA', '25000'],
    ['-', '-'],
    ['-3-00', '-300'],
    ['1-2', '12'],
    ['abc', ''],
  ])('a focused field typed %j shows %j, which reads as what it shows', (texte, affiche) => {
    expect(texteNombreSaisi(texte)).toBe(affiche);
    const stocke = affiche === '' || affiche === '-' ? '' : Number(affiche);
    expect(lireNombreSaisi(affiche)).toBe(stocke);
  });

  it('reads back what it shows once the field loses focus', () => {
    const valeur = lireNombreSaisi('1 500');
    expect(nombreAffiche(valeur, false)).toBe('1\u202f500');
    expect(nombreAffiche(valeur, true)).toBe('1500');
  });
});
