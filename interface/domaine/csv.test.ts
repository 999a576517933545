import { describe, expect, it } from 'vitest';
import { MODULES, calculerChamps, exemplesCalcules, moduleParId } from './catalogue';
import {
  BOM,
  celluleCsv,
  nomFichierCsv,
  protegerFormule,
  retirerProtectionFormule,
  texteCelluleCsv,
  texteCsv,
  texteValeurCsv,
} from './csv';
import { ficheDepuisLigne, lireCsv } from './csv-lecture';

const module1 = moduleParId('module1')!;

describe('celluleCsv', () => {
  it.each([
    ['plain', 'plain'],
    ['', ''],
    ['a,b', 'a,b'],
    ['a;b', '"a;b"'],
    ['Villa "Les Palmiers"', '"Villa ""Les Palmiers"""'],
    ['ligne 1\nligne 2', '"ligne 1\nligne 2"'],
    ['ligne 1\r\nligne 2', '"ligne 1\r\nligne 2"'],
    ['retour\r', '"retour\r"'],
  ])('%j is written %j', (texte, attendu) => {
    expect(celluleCsv(texte)).toBe(attendu);
  });
});

describe('texteValeurCsv', () => {
  it.each([
    [185000, '185000'],
    [12.5, '12.5'],
    [-300, '-300'],
    [0, '0'],
    ['28/11/2026', '28/11/2026'],
    ['  gardé tel quel ', '  gardé tel quel '],
    [undefined, ''],
    [null, ''],
  ])('%j gives %j', (valeur, attendu) => {
    expect(texteValeurCsv(valeur)).toBe(attendu);
  });
});

describe('formula protection', () => {
  it.each([
    ['=1+1', "'=1+1"],
    ['+221 77 000 00 00', "'+221 77 000 00 00"],
    ['-ronde', "'-ronde"],
    ['@SUM(A1)', "'@SUM(A1)"],
    ['\tindentée', "'\tindentée"],
    ['\rretour', "'\rretour"],
    ["'=déjà", "''=déjà"],
    ["''+x", "'''+x"],
    ["l'=x", "l'=x"],
    ["'texte", "'texte"],
    [' =1', ' =1'],
    ['a=b', 'a=b'],
    ['', ''],
  ])('%j is written %j and read back', (valeur, ecrit) => {
    expect(protegerFormule(valeur)).toBe(ecrit);
    expect(retirerProtectionFormule(ecrit)).toBe(valeur);
  });

  it('never protects a number, even a negative one', () => {
    expect(texteCelluleCsv(-300)).toBe('-300');
    expect(texteCelluleCsv('-300')).toBe("'-300");
  });
});

describe('nomFichierCsv', () => {
  it('puts the module id and today as JJ-MM-AAAA', () => {
    expect(nomFichierCsv(module1, new Date(2026, 10, 28, 23, 59))).toBe('module1-28-11-2026.csv');
    expect(nomFichierCsv({ id: 'module5' }, new Date(2027, 0, 5))).toBe('module5-05-01-2027.csv');
  });
});

describe('texteCsv', () => {
  const texte = texteCsv(module1, exemplesCalcules(module1));
  const lignes = texte.slice(1).split('\r\n');

  it('starts with the byte order mark and separates lines by CR LF, none at the end', () => {
    expect(texte.startsWith(BOM)).toBe(true);
    expect(texte.endsWith('\r\n')).toBe(false);
    expect(lignes).toHaveLength(4);
  });

  it('writes a header of the 14 full labels in catalogue order, with plain spaces', () => {
    expect(lignes[0].split(';')).toEqual(
      module1.champs.map((c) => c.libelle.replace(/[\u00a0\u202f]/g, ' ')),
    );
    expect(lignes[0].split(';')).toHaveLength(14);
    expect(module1.champs[0].libelle).toBe('N°\u00a0contrat / facture');
    expect(lignes[0]).toMatch(/^N° contrat \/ facture;/);
  });

  it('writes amounts as plain digits, dates as stored, computed fields included', () => {
    const cellules = lignes[1].split(';');
    const cle = (k: string) => cellules[module1.champs.findIndex((c) => c.cle === k)];
    expect(cle('prix_unitaire')).toBe('185000');
    expect(cle('montant_total')).toBe('370000');
    expect(cle('date_facture')).toBe('28/11/2026');
  });

  it('leaves absent values empty and writes no metadata column', () => {
    const fiche = { id: 'x', version_enregistrement: 3, numero_contrat: 'C-1' };
    expect(texteCsv(module1, [fiche]).split('\r\n')[1]).toBe('C-1' + ';'.repeat(13));
  });

  it('writes only the header for an empty list', () => {
    expect(texteCsv(module1, []).split('\r\n')).toHaveLength(1);
  });
});

// Export then import through the pure halves: every example of every module comes back with
// the same values, including a multi-line observation, a semicolon and a double quote.
describe('round trip of the examples', () => {
  const observation = 'Ligne 1 ; "citée"\r\nLigne 2\nLigne 3';
  const texteDelicat = 'Villa "Les Palmiers"; portail nord';
  const formules = ['=1+1', "'@x", '-ronde ; "nuit"', '\tindentée'];

  it.each(MODULES.map((m) => [m.id, m] as const))('%s', (_id, module) => {
    const premierTexte = module.champs.find((c) => c.type === 'texte')!.cle;
    const exemples = exemplesCalcules(module);
    exemples[0] = { ...exemples[0], observations: observation };
    exemples[1] = { ...exemples[1], [premierTexte]: texteDelicat };
    const formule = formules[MODULES.indexOf(module) % formules.length];
    exemples[2] = { ...exemples[2], [premierTexte]: formule };
    const montant = module.champs.find((c) => c.type === 'montant');
    if (montant) exemples[2] = calculerChamps(module, { ...exemples[2], [montant.cle]: -2500 });

    const texte = texteCsv(module, exemples);
    expect(texte).toContain(celluleCsv(`'${formule}`));
    const lecture = lireCsv(module, texte);
    if (!lecture.ok) throw new Error(lecture.message);
    const relues = lecture.lignes.map((l) =>
      ficheDepuisLigne(module, lecture.colonnes, l, new Date()),
    );

    expect(relues).toHaveLength(exemples.length);
    relues.forEach((relue, i) => {
      for (const champ of module.champs) expect(relue[champ.cle]).toEqual(exemples[i][champ.cle]);
      expect(relue.est_exemple).toBe(false);
    });
  });
});
