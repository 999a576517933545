import { describe, expect, it } from 'vitest';
import {
  MESSAGE_ANNEE,
  MESSAGE_DATE_OBLIGATOIRE,
  MESSAGE_FORMAT_DATE,
  MESSAGE_JOUR,
  MESSAGE_MOIS,
  anneesCalendrier,
  aujourdhui,
  grilleMois,
  isoVersDate,
  jourSelectionne,
  masquerDate,
  messageDateInexistante,
  moisInitialCalendrier,
  segmentDate,
  validerDate,
  validerDateSortie,
  verifierDateSaisie,
} from './dates';

describe('full date validation', () => {
  it.each([
    ['29/02/2024', '2024-02-29'],
    ['  05/12/2026 ', '2026-12-05'],
    ['01/01/1900', '1900-01-01'],
    ['31/12/2100', '2100-12-31'],
    ['29/02/2000', '2000-02-29'],
  ])('%j is valid with ISO %s', (texte, iso) => {
    expect(validerDate(texte)).toEqual({ valide: true, iso });
  });

  it.each([
    ['29/02/2026', messageDateInexistante('29/02/2026')],
    ['29/02/1900', messageDateInexistante('29/02/1900')],
    ['00/05/2026', messageDateInexistante('00/05/2026')],
    ['31/04/2026', messageDateInexistante('31/04/2026')],
    [' 32/01/2026 ', messageDateInexistante('32/01/2026')],
    ['15/13/2026', MESSAGE_MOIS],
    ['15/00/2026', MESSAGE_MOIS],
    ['01/01/1899', MESSAGE_ANNEE],
    ['01/01/2101', MESSAGE_ANNEE],
    ['1/1/2026', MESSAGE_FORMAT_DATE],
    ['2026-11-28', MESSAGE_FORMAT_DATE],
    ['28/11/2026x', MESSAGE_FORMAT_DATE],
    ['', MESSAGE_FORMAT_DATE],
  ])('%j fails with its message', (texte, erreur) => {
    expect(validerDate(texte)).toEqual({ valide: false, erreur });
  });

  it('quotes the trimmed text in the calendar message', () => {
    expect(messageDateInexistante('29/02/2026')).toBe(
      "La date 29/02/2026 n'existe pas dans le calendrier.",
    );
  });
});

describe('check while typing', () => {
  it.each([
    ['', true, MESSAGE_DATE_OBLIGATOIRE],
    ['   ', true, MESSAGE_DATE_OBLIGATOIRE],
    ['', false, null],
    ['0', true, null],
    ['00', true, MESSAGE_JOUR],
    ['00/05/2026', true, messageDateInexistante('00/05/2026')],
    ['32', true, MESSAGE_JOUR],
    ['15/1', true, null],
    ['15/13', true, MESSAGE_MOIS],
    ['15/00/', true, MESSAGE_MOIS],
    ['28/11/20', true, null],
    ['29/02/2026', true, messageDateInexistante('29/02/2026')],
    ['01/01/1899', false, MESSAGE_ANNEE],
    ['28/11/2026', true, null],
  ])('%j (required %s) gives %j', (texte, obligatoire, erreur) => {
    const resultat = verifierDateSaisie(texte, obligatoire);
    expect(resultat).toEqual(erreur === null ? { valide: true } : { valide: false, erreur });
  });

  it('validates in full on leaving the field', () => {
    expect(validerDateSortie('', true)).toEqual({
      valide: false,
      erreur: MESSAGE_DATE_OBLIGATOIRE,
    });
    expect(validerDateSortie(' ', false)).toEqual({ valide: true });
    expect(validerDateSortie('28/11', false)).toEqual({
      valide: false,
      erreur: MESSAGE_FORMAT_DATE,
    });
    expect(validerDateSortie('28/11/2026', true)).toEqual({ valide: true });
  });
});

describe('mask while typing', () => {
  it.each([
    ['', ''],
    ['2', '2'],
    ['28', '28'],
    ['281', '28/1'],
    ['2811', '28/11'],
    ['28112', '28/11/2'],
    ['28112026', '28/11/2026'],
    ['281120269', '28/11/2026'],
    ['28/11/2026', '28/11/2026'],
    ['28/11/', '28/11'],
    ['ab2c8', '28'],
    ['2026-11-28', '28/11/2026'],
    [' 2026-11-28T10:30:00Z ', '28/11/2026'],
    ['2026-11', '20/26/11'],
  ])('%j becomes %j', (brut, masque) => {
    expect(masquerDate(brut)).toBe(masque);
  });

  it('converts ISO texts and leaves others unchanged', () => {
    expect(isoVersDate('2026-12-05')).toBe('05/12/2026');
    expect(isoVersDate('2026-12-05T00:00:00.000Z')).toBe('05/12/2026');
    expect(isoVersDate('05/12/2026')).toBe('05/12/2026');
    expect(isoVersDate('bientôt')).toBe('bientôt');
  });
});

describe('today and the segment under the caret', () => {
  it('writes the local date zero-padded', () => {
    expect(aujourdhui(new Date(2026, 0, 5, 23, 59))).toBe('05/01/2026');
    expect(aujourdhui(new Date(2026, 10, 28, 0, 0))).toBe('28/11/2026');
  });

  it.each([
    [0, 0, 2],
    [2, 0, 2],
    [3, 3, 5],
    [5, 3, 5],
    [6, 6, 10],
    [10, 6, 10],
  ])('caret %i selects %i to %i', (position, debut, fin) => {
    expect(segmentDate(position)).toEqual({ debut, fin });
  });
});

describe('calendar', () => {
  it.each([
    // November 2026 starts on a Sunday, June 2026 on a Monday.
    [11, 2026, 6, 30],
    [6, 2026, 0, 30],
    [2, 2024, 3, 29],
    [2, 2026, 6, 28],
    [1, 1920, 3, 31],
  ])('month %i/%i has %i empty cells and %i days', (mois, annee, vides, jours) => {
    expect(grilleMois(mois, annee)).toEqual({ vides, jours });
  });

  it('offers the years 1920 to 2050', () => {
    const annees = anneesCalendrier();
    expect(annees).toHaveLength(131);
    expect([annees[0], annees[130]]).toEqual([1920, 2050]);
  });

  it('opens on the field date, else on the current month, within the years it can show', () => {
    const maintenant = new Date(2026, 11, 14);
    expect(moisInitialCalendrier('28/11/2026', maintenant)).toEqual({ mois: 11, annee: 2026 });
    expect(moisInitialCalendrier('31/04/2026', maintenant)).toEqual({ mois: 12, annee: 2026 });
    expect(moisInitialCalendrier('', maintenant)).toEqual({ mois: 12, annee: 2026 });
    expect(moisInitialCalendrier('03/03/1905', maintenant)).toEqual({ mois: 3, annee: 1920 });
  });

  it('highlights the field date only in its own month', () => {
    expect(jourSelectionne('28/11/2026', { mois: 11, annee: 2026 })).toBe(28);
    expect(jourSelectionne('28/11/2026', { mois: 11, annee: 2025 })).toBeNull();
    expect(jourSelectionne('28/11', { mois: 11, annee: 2026 })).toBeNull();
  });
});
