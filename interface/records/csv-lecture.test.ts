import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { moduleParId } from './catalogue';
import { MESSAGE_CSV_VIDE } from './csv';
import {
  analyserCsv,
  colonnesCsv,
  ficheDepuisLigne,
  lireCsv,
  nombreCsv,
  separateurCsv,
} from './csv-lecture';

const module1 = moduleParId('module1')!;
const module5 = moduleParId('module5')!;
const fixture = (nom: string) =>
  readFileSync(new URL(`./fixtures/${nom}`, import.meta.url), 'utf8');

describe('analyserCsv', () => {
  it.each([
    ['bare cells, trimmed', ' a ; b ;c ', [['a', 'b', 'c']]],
    [
      'CR LF between lines',
      'a;b\r\nc;d',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['empty cells kept', ';a;;', [['', 'a', '', '']]],
    ['quoted separator', '"a;b";c', [['a;b', 'c']]],
    ['doubled quotes', '"dit ""oui""";x', [['dit "oui"', 'x']]],
    ['quote opening mid-cell', 'ab"c;d"e;f', [['abc;de', 'f']]],
    ['empty quoted cell', '"";x', [['', 'x']]],
    ['line feed inside quotes', '"l1\nl2";x\r\ny', [['l1\nl2', 'x'], ['y']]],
    ['CR LF inside quotes kept', '"l1\r\nl2"\r\nz', [['l1\r\nl2'], ['z']]],
    ['blank and white-space lines dropped', 'a\n\n  \t \r\nb\r\n', [['a'], ['b']]],
    ['a line of separators is not blank', 'a\n;;', [['a'], ['', '', '']]],
  ])('%s', (_cas, texte, attendu) => {
    expect(analyserCsv(texte, ';')).toEqual(attendu);
  });

  it('reads from a stray quote onwards line by line instead of swallowing the file', () => {
    const texte = 'a;b\r\n15" écran;x\r\nc;d\r\ne;f';
    expect(analyserCsv(texte, ';')).toEqual([['a', 'b'], ['15 écran;x'], ['c', 'd'], ['e', 'f']]);
  });

  it('splits on commas when told', () => {
    expect(analyserCsv('a,"b,c";d', ',')).toEqual([['a', 'b,c;d']]);
  });
});

describe('separateurCsv', () => {
  it.each([
    ['a;b,c', ';'],
    ['a,b', ','],
    ['ab', ','],
  ])('%j gives %j', (ligne, attendu) => expect(separateurCsv(ligne)).toBe(attendu));
});

describe('nombreCsv', () => {
  it.each([
    ['185 000', 185000],
    ['185\u00a0000', 185000],
    ['1\u202f500', 1500],
    ['12,5', 12.5],
    ['1,5,5', 0],
    ['-300', -300],
    ['abc', 0],
    ['', 0],
    ['0x10', 0],
    ['Infinity', 0],
    ['1e3', 1000],
  ])('%j reads %j', (cellule, attendu) => expect(nombreCsv(cellule)).toBe(attendu));
});

describe('colonnesCsv', () => {
  it('matches keys and full labels in any case, and ignores unknown columns', () => {
    const colonnes = colonnesCsv(module1, [
      'NUMERO_CONTRAT',
      'tarif mensuel / poste',
      'ÉTAT CONTRAT',
      'inconnue',
      '',
    ]);
    expect(colonnes.map((c) => c?.cle)).toEqual([
      'numero_contrat',
      'prix_unitaire',
      'statut',
      undefined,
      undefined,
    ]);
  });
});

describe('ficheDepuisLigne', () => {
  const maintenant = new Date(2026, 10, 28, 10, 0, 0, 1234);
  const colonnes = colonnesCsv(module1, [
    'numero_contrat',
    'date_facture',
    'quantite',
    'prix_unitaire',
  ]);

  it('gives auto-values to missing or empty fields that have a rule, and only to those', () => {
    const fiche = ficheDepuisLigne(module1, colonnes, ['', '01/02/2026'], maintenant);
    expect(fiche.numero_contrat).toBe(`SEC-CTR-${String(maintenant.getTime()).slice(-4)}`);
    expect(fiche.date_facture).toBe('01/02/2026');
    expect(fiche.date_echeance).toBe('28/11/2026');
    expect(fiche).not.toHaveProperty('quantite');
    expect(fiche).not.toHaveProperty('nom_client');
    expect(fiche.montant_total).toBe(0);
    expect(fiche.est_exemple).toBe(false);
  });

  it('replaces imported computed values by fresh ones', () => {
    const avecTotal = colonnesCsv(module1, ['quantite', 'prix_unitaire', 'montant_total']);
    const fiche = ficheDepuisLigne(module1, avecTotal, ['2', '185 000', '999'], maintenant);
    expect(fiche.montant_total).toBe(370000);
    expect(fiche.reste_a_payer).toBe(370000);
  });

  it('applies no other check: negative, decimal and off-list values stay', () => {
    const c = colonnesCsv(module1, ['montant_verse', 'statut', 'date_echeance']);
    const fiche = ficheDepuisLigne(module1, c, ['-12,5', 'Inventé', '31/02/2026'], maintenant);
    expect(fiche).toMatchObject({
      montant_verse: -12.5,
      statut: 'Inventé',
      date_echeance: '31/02/2026',
    });
  });
});

describe('lireCsv', () => {
  it('reads the comma fixture: keys header, BOM, multi-line value, numbers, short lines', () => {
    const lecture = lireCsv(module1, fixture('module1-cles-virgules.csv'));
    if (!lecture.ok) throw new Error(lecture.message);
    expect(lecture.separateur).toBe(',');
    expect(lecture.colonnes.at(-1)).toBeUndefined();
    const maintenant = new Date(2026, 1, 10);
    const [a, b, c, d] = lecture.lignes.map((l) =>
      ficheDepuisLigne(module1, lecture.colonnes, l, maintenant),
    );
    expect(lecture.lignes).toHaveLength(4);
    expect(a).toMatchObject({
      numero_contrat: 'CTR-A',
      nom_client: 'Villa "Les Palmiers"; portail nord',
      quantite: 2,
      prix_unitaire: 185000,
      montant_total: 370000,
      montant_verse: 12.5,
      statut: 'Actif — Facture payée',
      observations: 'Relève 06h00\nRonde 22h00, clés au poste',
    });
    expect(a).not.toHaveProperty('colonne_inconnue');
    expect(b).toMatchObject({ quantite: 0, prix_unitaire: 0, montant_total: 0, montant_verse: 0 });
    expect(c).toMatchObject({ numero_contrat: 'CTR-C', date_facture: '10/02/2026' });
    expect(c).not.toHaveProperty('statut');
    expect(d.numero_contrat).toMatch(/^SEC-CTR-\d{4}$/);
    expect(d.date_facture).toBe('03/02/2026');
  });

  it.each([
    ['a header and blank lines (fixture)', fixture('module5-entete-seul.csv')],
    ['only blank lines', '\uFEFF\r\n  \r\n\n'],
    ['nothing', ''],
    ['a header without line end', 'numero_piece;statut'],
  ])('gives the no-data message for %s', (_cas, texte) => {
    expect(lireCsv(module5, texte)).toEqual({ ok: false, message: MESSAGE_CSV_VIDE });
  });

  it('reads a semicolon file with an upper-case labels header', () => {
    const lecture = lireCsv(module5, 'N° PIÈCE CAISSE;ENTRÉE CAISSE\r\nP-1;25 000');
    if (!lecture.ok) throw new Error(lecture.message);
    expect(lecture.colonnes.map((c) => c?.cle)).toEqual(['numero_piece', 'montant_entree']);
    expect(lecture.lignes).toEqual([['P-1', '25 000']]);
  });
});
