import { describe, expect, it } from 'vitest';
import { MODULES } from '../domaine/catalogue';
import {
  composerDocumentA4,
  composerFicheVierge,
  colonnesEtat,
  morceauxTexte,
} from './composition';
import { fiche, moduleTest, structureTest } from './composition-test-outils';
import { definirColonne, definirDensite, reglagesParDefaut } from './reglages-tableau';

const MAINTENANT = new Date(2026, 2, 5, 10, 0);
const S = structureTest();
const R = reglagesParDefaut();

function composer(
  fiches: ReturnType<typeof fiche>[],
  type: 'fiche' | 'liste',
  orientation: 'portrait' | 'landscape' = 'portrait',
  module = moduleTest(),
  reglages = R,
) {
  return composerDocumentA4(
    module,
    fiches,
    'Titre',
    orientation,
    type,
    reglages,
    'FCFA',
    S,
    true,
    MAINTENANT,
  );
}

describe('single-record sheet', () => {
  it('portrait: one row per field, money formatted, empty values as "—"', () => {
    const doc = composer(
      [fiche({ code: ' C-1 ', nom: '', prix: 185000, montant_total: '' })],
      'fiche',
    );
    expect(doc.entetes).toEqual(['Rubrique', 'Information enregistrée']);
    expect(doc.largeursColonnes).toEqual(['34%', '66%']);
    expect(doc.lignes).toEqual([
      ['Code', 'C-1'],
      ['Nom', '—'],
      ['Date', '—'],
      ['Prix', '185\u202f000\u00a0FCFA'],
      ['Qté', '—'],
      ['Total', '0\u00a0FCFA'],
      ['Notes', '—'],
    ]);
    expect(doc).toMatchObject({ dateDocument: '05/03/2026', reference: ' C-1 ', signable: true });
    expect(doc.alignements).toEqual(['left', 'left']);
    expect(doc.ligneTotaux).toBeUndefined();
    expect(doc.alignementsCellules).toBeUndefined();
    expect(doc.densiteTableau).toBeUndefined();
  });

  it('landscape with 7 fields: 4 rows, the last right-hand pair empty', () => {
    const doc = composer([fiche({ code: 'X' })], 'fiche', 'landscape');
    expect(doc.entetes).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(doc.largeursColonnes).toEqual(['19%', '31%', '19%', '31%']);
    expect(doc.lignes).toHaveLength(4);
    expect(doc.lignes[0]).toEqual(['Code', 'X', 'Qté', '—']);
    expect(doc.lignes[3]).toEqual(['Prix', '0\u00a0FCFA', '', '']);
  });

  it.each([
    ['an empty text is a value: no reference line', { code: '' }, ''],
    ['an absent value gives the id prefix', {}, 'abcdef12'],
    ['a number is written as text', { code: 42 }, '42'],
  ])('reference: %s', (_nom, valeurs, attendu) => {
    expect(composer([fiche(valeurs)], 'fiche').reference).toBe(attendu);
  });
});

describe('long values on a record sheet', () => {
  it.each([
    ['court', 'Une consigne.', ['Une consigne.']],
    ['après une phrase', 'Aaaa bbbb. Cccc dddd eeee', ['Aaaa bbbb.', 'Cccc dddd eeee']],
    ['à une fin de ligne', 'Aaaa. Bb\ncc dd eeee', ['Aaaa. Bb', 'cc dd eeee']],
    ['entre les mots', 'aaaa bbbb cccc dddd', ['aaaa bbbb cccc', 'dddd']],
    ['un mot trop long', 'x'.repeat(25), ['x'.repeat(15), 'x'.repeat(10)]],
  ])('se coupe %s', (_, texte, attendu) => {
    expect(morceauxTexte(texte, 15)).toEqual(attendu);
  });

  it('a 5,000-character note takes rows of at most 500 characters, its label on the first', () => {
    const note = 'Consigne de poste très détaillée. '.repeat(150).trim();
    const doc = composer([fiche({ code: 'A', notes: note })], 'fiche');
    const rangs = doc.lignes.filter((l) => l[1].startsWith('Consigne'));
    expect(rangs.length).toBeGreaterThanOrEqual(10);
    expect(rangs[0][0]).toBe('Notes');
    expect(rangs.slice(1).every((l) => l[0] === '')).toBe(true);
    expect(rangs.every((l) => l[1].length <= 500)).toBe(true);
    expect(rangs.map((l) => l[1]).join(' ')).toBe(note);
  });
});

describe('statement', () => {
  it('one record: no totals row, a reference, the module density', () => {
    const doc = composer(
      [fiche({ code: 'C-9', prix: 10 })],
      'liste',
      'portrait',
      moduleTest(),
      definirDensite(R, 'compact'),
    );
    expect(doc.ligneTotaux).toBeUndefined();
    expect(doc.reference).toBe('C-9');
    expect(doc.densiteTableau).toBe('compact');
    expect(doc.entetes).toEqual(['Code', 'Nom', 'Prix', 'Total']);
  });

  it('several records: totals of the money columns, other cells empty, no reference', () => {
    const doc = composer(
      [
        fiche({ code: 'A', prix: 1000, montant_total: '2500' }),
        fiche({ code: 'B', prix: 'abc', montant_total: 500.4 }),
      ],
      'fiche',
    );
    expect(doc.reference).toBeUndefined();
    expect(doc.lignes[1]).toEqual(['B', '', '0\u00a0FCFA', '500\u00a0FCFA']);
    expect(doc.ligneTotaux).toEqual([
      'TOTAL (2)',
      '',
      '1\u202f000\u00a0FCFA',
      '3\u202f000\u00a0FCFA',
    ]);
  });

  it("printed examples carry their mark, on the row and in a sheet's title", () => {
    const doc = composer(
      [fiche({ code: 'A', prix: 100 }), fiche({ code: 'X', prix: 5, est_exemple: true })],
      'liste',
    );
    expect(doc.lignes.map((l) => l[0])).toEqual(['A', 'X (EXEMPLE)']);
    expect(doc.ligneTotaux?.[2]).toBe('105\u00a0FCFA');
    expect(composer([fiche({ code: 'X', est_exemple: true })], 'fiche').titre).toBe(
      'Titre — EXEMPLE',
    );
    expect(composer([fiche({ code: 'A' })], 'fiche').titre).toBe('Titre');
  });

  it('two records without money columns have no totals row', () => {
    const module = moduleTest(undefined, ['code', 'nom', 'date_op']);
    expect(composer([fiche(), fiche()], 'liste', 'portrait', module).ligneTotaux).toBeUndefined();
  });

  it('a money field in the first column shows "TOTAL (2)", not its sum', () => {
    const module = moduleTest(undefined, ['prix', 'nom']);
    const doc = composer([fiche({ prix: 5 }), fiche({ prix: 7 })], 'liste', 'portrait', module);
    expect(doc.ligneTotaux).toEqual(['TOTAL (2)', '']);
  });

  it('alignments come from the table settings, headings and cells alike', () => {
    const f = fiche({ code: 'A' });
    const reglages = definirColonne(R, 'nom', { h: 'right', v: 'top' });
    const doc = composer([f, fiche()], 'liste', 'portrait', moduleTest(), reglages);
    expect(doc.alignements).toEqual(['center', 'right', 'right', 'right']);
    expect(doc.alignementsEntetes?.[1]).toEqual({ h: 'right', v: 'top', pad: 'normal' });
    expect(doc.alignementsCellules?.[0][0]).toEqual({ h: 'center', v: 'middle', pad: 'normal' });
  });

  it('columns: at most 6 in portrait; landscape adds non-textarea fields up to 9', () => {
    const module1 = MODULES[0];
    expect(colonnesEtat(module1, 'portrait')).toEqual(module1.colonnes.slice(0, 6));
    const paysage = colonnesEtat(module1, 'landscape');
    expect(paysage).toHaveLength(9);
    expect(paysage.slice(0, 6)).toEqual(module1.colonnes.slice(0, 6));
    expect(paysage).not.toContain('observations');
    expect(colonnesEtat(moduleTest(), 'landscape')).toEqual([
      'code',
      'nom',
      'prix',
      'montant_total',
      'date_op',
      'qte',
    ]);
  });

  it('a column without a field is headed by its key', () => {
    const doc = composer(
      [fiche({ inconnu: 'v' })],
      'liste',
      'portrait',
      moduleTest(undefined, ['inconnu']),
    );
    expect(doc.entetes).toEqual(['inconnu']);
    expect(doc.lignes).toEqual([['v']]);
  });
});

describe('blank entry form', () => {
  const sept = moduleTest(
    Array.from({ length: 8 }, (_, i) => ({
      cle: `c${i}`,
      libelle: `Champ ${i}`,
      type: i === 2 ? ('calcule' as const) : ('texte' as const),
    })),
    ['c0'],
  );

  it('portrait: "Repère", the first 5 non-computed fields, "Reporté", "Réf. app", 12 rows', () => {
    const { document, nomFichier } = composerFicheVierge(sept, S, 'portrait', MAINTENANT);
    expect(document.entetes).toEqual([
      'Repère',
      'Champ 0',
      'Champ 1',
      'Champ 3',
      'Champ 4',
      'Champ 5',
      'Reporté',
      'Réf. app',
    ]);
    expect(document.lignes).toHaveLength(12);
    expect(document.lignes[11]).toEqual(['12', '', '', '', '', '', '[ ]', '']);
    expect(document).toMatchObject({
      titre: 'Fiche de saisie vierge — Essais',
      signable: false,
      densiteTableau: 'normal',
    });
    expect(document.largeursColonnes).toBeUndefined();
    expect(nomFichier).toBe('fiche-vierge-moduleT-portrait.pdf');
  });

  it('landscape: up to 8 fields and 10 rows', () => {
    const { document, nomFichier } = composerFicheVierge(sept, S, 'landscape', MAINTENANT);
    expect(document.entetes).toHaveLength(7 + 3);
    expect(document.lignes).toHaveLength(10);
    expect(nomFichier).toBe('fiche-vierge-moduleT-landscape.pdf');
  });
});
