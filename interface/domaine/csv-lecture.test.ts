import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { moduleParId } from './catalogue';
import { MESSAGE_CSV_VIDE, messageGuillemetNonFerme } from './csv';
import {
  analyserCsv,
  colonnesCsv,
  ficheDepuisLigne,
  lireCsv,
  nombreCsv,
  separateurCsv,
} from './csv-lecture';

const module1 = moduleParId('module1')!;
const module3 = moduleParId('module3')!;
const module5 = moduleParId('module5')!;
const fixture = (nom: string) =>
  readFileSync(new URL(`./fixtures/${nom}`, import.meta.url), 'utf8');

describe('analyserCsv', () => {
  const lignes = (texte: string, sep: ';' | ',' = ';') => {
    const analyse = analyserCsv(texte, sep);
    if (!analyse.ok) throw new Error(`guillemet ouvert ligne ${analyse.ligneOuverte}`);
    return analyse.lignes;
  };

  it.each([
    ['bare cells, trimmed', ' a ; b ;c ', [['a', 'b', 'c']]],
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
    ['quote after leading blanks still opens', 'x;  "a;b" ;c', [['x', 'a;b', 'c']]],
    ['doubled quotes', '"dit ""oui""";x', [['dit "oui"', 'x']]],
    ['a quote inside a cell is a character', 'ab"c;d"e;f', [['ab"c', 'd"e', 'f']]],
    ['text after the closing quote joins the cell', '"ab"c "d";e', [['abc "d"', 'e']]],
    ['empty quoted cell', '"";x', [['', 'x']]],
    ['line feed inside quotes', '"l1\nl2";x\r\ny', [['l1\nl2', 'x'], ['y']]],
    ['CR LF inside quotes kept', '"l1\r\nl2"\r\nz', [['l1\r\nl2'], ['z']]],
    ['blank and white-space lines dropped', 'a\n\n  \t \r\nb\r\n', [['a'], ['b']]],
    ['a line of separators is not blank', 'a\n;;', [['a'], ['', '', '']]],
  ])('%s', (_cas, texte, attendu) => {
    expect(lignes(texte)).toEqual(attendu);
  });

  it('keeps a stray quote in its cell and the next quoted multi-line value in its record', () => {
    const texte = 'designation;taille;note\r\nA;15" écran;x\r\nB;"deux\r\nlignes";y\r\nC;z;w';
    expect(lignes(texte)).toEqual([
      ['designation', 'taille', 'note'],
      ['A', '15" écran', 'x'],
      ['B', 'deux\r\nlignes', 'y'],
      ['C', 'z', 'w'],
    ]);
  });

  it.each([
    ['on the first line', '"a;b\nc;d', 1],
    ['after a blank line and a closed multi-line value', 'h\n\n"x\ny";1\nz;"open\nmore', 5],
  ])('names the line of a quote left open %s', (_cas, texte, ligne) => {
    expect(analyserCsv(texte, ';')).toEqual({ ok: false, ligneOuverte: ligne });
  });

  it('splits on commas when told', () => {
    expect(lignes('a,"b,c";d', ',')).toEqual([['a', 'b,c;d']]);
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
    ['185 000', 185000],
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
  it('matches keys and full labels in any case and either space, and ignores unknown columns', () => {
    const colonnes = colonnesCsv(module1, [
      'NUMERO_CONTRAT',
      'tarif mensuel / poste',
      'ÉTAT CONTRAT',
      'inconnue',
      '',
      'N° contrat / facture',
      'n°\u00a0CONTRAT / facture',
    ]);
    expect(colonnes.map((c) => c?.cle)).toEqual([
      'numero_contrat',
      'prix_unitaire',
      'statut',
      undefined,
      undefined,
      'numero_contrat',
      'numero_contrat',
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
    const fiche = ficheDepuisLigne(module1, avecTotal, ['2', '185 000', '999'], maintenant);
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

  it('refuses the whole file when a quote is never closed, naming its line', () => {
    const lecture = lireCsv(module3, fixture('module3-guillemet-ouvert.csv'));
    expect(lecture).toEqual({ ok: false, message: messageGuillemetNonFerme(5) });
  });

  it('reads a semicolon file with an upper-case labels header', () => {
    const lecture = lireCsv(module5, 'N° PIÈCE CAISSE;ENTRÉE CAISSE\r\nP-1;25 000');
    if (!lecture.ok) throw new Error(lecture.message);
    expect(lecture.colonnes.map((c) => c?.cle)).toEqual(['numero_piece', 'montant_entree']);
    expect(lecture.lignes).toEqual([['P-1', '25 000']]);
  });
});
