import { describe, expect, it } from 'vitest';
import { valeurEntiere } from './valeurs-entieres';

describe('valeurs gardées sur une ligne dans les documents', () => {
  it.each([
    '5 000 000 FCFA',
    '-12 500 FCFA',
    '1 035 000',
    '185\u202F000\u00A0FCFA',
    '12,5 %',
    '0',
    '14/12/2026',
    '14/12/2026 09:30',
    'SEC-CTR-2026-014',
    'CTR/2026/014',
    'AG-07',
  ])('« %s » reste entier', (texte) => {
    expect(valeurEntiere(texte)).toBe(true);
  });

  it.each([
    '',
    'Résidence des Ambassadeurs',
    'Gardiennage de nuit',
    'rez-de-chaussée',
    '5 000 000 FCFA par mois',
    '1234 5678',
    'A-' + '1'.repeat(60),
  ])('« %s » peut passer à la ligne', (texte) => {
    expect(valeurEntiere(texte)).toBe(false);
  });
});
