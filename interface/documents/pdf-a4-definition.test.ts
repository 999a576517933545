import { describe, expect, it } from 'vitest';
import type { DocumentA4 } from './modele';
import { PNG_1PX, structureTest } from './composition-test-outils';
import {
  definitionPdfA4,
  largeurBleueBandeau,
  margeVerticale,
  paddingsTableau,
  taillePoliceTableau,
} from './pdf-a4-definition';

function doc(valeurs: Partial<DocumentA4> = {}): DocumentA4 {
  return {
    titre: 'État — Contrats <A&B>',
    dateDocument: '05/03/2026',
    structure: structureTest(),
    entetes: ['Réf.', 'Client', 'Montant'],
    lignes: [
      ['C-1', 'Alpha', '1 000 FCFA'],
      ['C-2', 'Bêta', '2 000 FCFA'],
    ],
    signable: true,
    ...valeurs,
  };
}

// Loose views of the definition: the tests read it as plain data.
type Noeud = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
const contenu = (d: DocumentA4) => definitionPdfA4(d).content as Noeud[];
const table = (d: DocumentA4) => contenu(d).find((n) => n.table) as Noeud;
const signature = (d: DocumentA4) => {
  const bloc = contenu(d).find((n) => n.unbreakable);
  return (bloc?.stack ? bloc.stack.at(-1) : bloc)?.columns[1].stack as Noeud[];
};

describe('page, stripe, header and title', () => {
  it.each([
    ['portrait', 539, 399, 9],
    ['landscape', 786, 582, 8.5],
  ] as const)('%s: stripe %d = %d blue + gold, default size %d', (orientation, U, bleu, taille) => {
    const def = definitionPdfA4(doc({ orientation }), 'Roboto') as Noeud;
    expect(def).toMatchObject({
      pageSize: 'A4',
      pageOrientation: orientation,
      pageMargins: [28, 28, 28, 42],
    });
    expect(def.defaultStyle).toEqual({ font: 'Roboto', fontSize: taille, color: '#111318' });
    expect(def.styles.titre).toEqual({ fontSize: 13.5, bold: true, color: '#111318' });
    expect(largeurBleueBandeau(U)).toBe(bleu);
    const [bandeau, , filets, titre] = def.content as Noeud[];
    expect(bandeau.canvas).toEqual([
      { type: 'rect', x: 0, y: 0, w: bleu, h: 5, color: '#1D3F91' },
      { type: 'rect', x: bleu, y: 0, w: U - bleu, h: 5, color: '#E8A808' },
    ]);
    expect(filets.canvas.map((l: Noeud) => [l.x2, l.y1, l.lineWidth, l.lineColor])).toEqual([
      [U, 0, 1.5, '#1D3F91'],
      [U, 3, 0.8, '#E8A808'],
    ]);
    expect(titre).toMatchObject({
      text: 'ÉTAT — CONTRATS <A&B>',
      style: 'titre',
      alignment: 'center',
    });
  });

  it('header: name and non-empty levels left, mentions, reference and date right', () => {
    const structure = structureTest({
      niveaux: ['Direction', ' ', 'Service'],
      logoDataUrl: PNG_1PX,
    });
    const [, entete] = contenu(doc({ structure, reference: 'C-1' }));
    const [gauche, centre, droite] = entete.columns;
    expect(gauche).toMatchObject({
      text: 'Mon Entreprise\nDirection\nService',
      fontSize: 9.5,
      bold: true,
      color: '#1D3F91',
    });
    expect(centre).toMatchObject({ width: 108, stack: [{ text: '' }] });
    expect(droite.text).toBe(
      'République du Congo\nDevise : FCFA (XAF)\nRéf. : C-1\nDate : 05/03/2026',
    );
    expect(droite).toMatchObject({ fontSize: 8.5, color: '#334155', alignment: 'right' });
  });

  it.each([
    ['logo shown when set and present', true, PNG_1PX, true],
    ['no logo when the flag is off', false, PNG_1PX, false],
    ['no logo without an image', true, undefined, false],
    ['no logo in a format the engine cannot draw', true, 'data:image/webp;base64,AAAA', false],
  ])('%s', (_nom, afficherLogo, logoDataUrl, present) => {
    const [, entete] = contenu(doc({ structure: structureTest({ afficherLogo, logoDataUrl }) }));
    const centre = entete.columns[1].stack[0];
    expect(centre.image !== undefined).toBe(present);
    if (present) expect(centre.fit).toEqual([96, 54]);
  });

  it('no "Réf." line for an empty reference; footer text with the page count', () => {
    const def = definitionPdfA4(doc({ reference: '', orientation: 'landscape' })) as Noeud;
    expect(def.content[1].columns[2].text).not.toContain('Réf.');
    const pied = def.footer(2, 3);
    expect(pied).toMatchObject({ margin: [28, 8, 28, 16], fontSize: 7.5, color: '#5A6070' });
    expect(pied.columns[1]).toEqual({ text: 'A4 Paysage · Page 2 sur 3', alignment: 'right' });
  });
});

describe('table', () => {
  it.each([
    ['portrait', 5, 9],
    ['portrait', 6, 8.2],
    ['landscape', 7, 8.5],
    ['landscape', 8, 8],
    ['landscape', 9, 8],
  ] as const)('%s with %d columns: text size %d', (orientation, n, taille) => {
    expect(taillePoliceTableau(orientation, n)).toBe(taille);
    const entetes = Array.from({ length: n }, (_, i) => `H${i}`);
    const t = table(doc({ orientation, entetes, lignes: [entetes] }));
    expect(t.table.body.flat().every((c: Noeud) => c.fontSize === taille)).toBe(true);
  });

  it.each([
    ['compact', 'portrait', 3.5, 3],
    ['normal', 'portrait', 4.5, 4.8],
    ['confort', 'portrait', 7, 7.2],
    ['compact', 'landscape', 3.5, 3],
    ['confort', 'landscape', 7.5, 7.2],
  ] as const)('density %s in %s: paddings %d × %d', (densite, orientation, h, v) => {
    expect(paddingsTableau(densite, orientation)).toEqual({ horizontal: h, vertical: v });
    const layout = table(doc({ densiteTableau: densite, orientation })).layout;
    expect([
      layout.paddingLeft(0),
      layout.paddingRight(0),
      layout.paddingTop(0),
      layout.paddingBottom(0),
    ]).toEqual([h, h, v, v]);
  });

  it.each([
    [{ v: 'top', pad: 'confort' }, [0, 0, 0, 8]],
    [{ v: 'bottom', pad: 'compact' }, [0, 3, 0, 0]],
    [{ v: 'top' }, [0, 0, 0, 5]],
    [{ v: 'middle', pad: 'confort' }, [0, 4, 0, 4]],
    [{ v: 'middle', pad: 'normal' }, undefined],
    [undefined, undefined],
  ] as const)('vertical margin of %j is %j', (alignement, marge) => {
    expect(margeVerticale(alignement)).toEqual(marge);
  });

  it('heading, body, totals: fills, alignments and widths', () => {
    const t = table(
      doc({
        lignes: [
          ['a', 'b', 'c'],
          ['d', 'e', 'f'],
          ['g', 'h', 'i'],
        ],
        ligneTotaux: ['TOTAL (3)', '', '6 000 FCFA'],
        alignements: ['center', 'left', 'right'],
        alignementsEntetes: [{ h: 'left', v: 'middle', pad: 'normal' }],
        alignementsCellules: [[{ h: 'right', v: 'bottom', pad: 'normal' }]],
        largeursColonnes: ['20%', '40%', '40%'],
        signable: false,
      }),
    );
    expect(t.table).toMatchObject({
      headerRows: 1,
      dontBreakRows: true,
      widths: ['20%', '40%', '40%'],
    });
    const [tete, l0, l1, l2, totaux] = t.table.body;
    expect(tete[0]).toMatchObject({
      text: 'Réf.',
      bold: true,
      color: '#FFFFFF',
      fillColor: '#1D3F91',
      alignment: 'left',
    });
    expect(tete[1].alignment).toBe('left');
    expect(tete[2].alignment).toBe('right');
    expect(l0[0]).toMatchObject({ alignment: 'right', margin: [0, 5, 0, 0] });
    expect(l0[0].fillColor).toBeUndefined();
    expect(l1[0]).toMatchObject({ fillColor: '#F8FAFC', alignment: 'center' });
    expect(l2[0].fillColor).toBeUndefined();
    expect(totaux.map((c: Noeud) => c.alignment)).toEqual(['center', 'left', 'right']);
    expect(totaux[0]).toMatchObject({ text: 'TOTAL (3)', bold: true, fillColor: '#E4E7EC' });
    expect(totaux[0].margin).toBeUndefined();
  });

  it('a signed statement keeps its last two rows and totals with the signature', () => {
    const lignes = [1, 2, 3, 4, 5].map((i) => [`C-${i}`, 'x', `${i} FCFA`]);
    const d = doc({ lignes, ligneTotaux: ['TOTAL (5)', '', '15 FCFA'] });
    const [tete, queue] = contenu(d).filter((n) => n.table || n.unbreakable);
    expect(tete.table.headerRows).toBe(1);
    expect(tete.table.body.map((l: Noeud[]) => l[0].text)).toEqual(['Réf.', 'C-1', 'C-2', 'C-3']);
    expect(queue.unbreakable).toBe(true);
    const [suite, bloc] = queue.stack;
    expect(suite.table.headerRows).toBeUndefined();
    expect(suite.table.body.map((l: Noeud[]) => l[0].text)).toEqual(['C-4', 'C-5', 'TOTAL (5)']);
    // The alternate fill runs on across the cut (C-4 is the fourth row).
    expect(suite.table.body[0][0].fillColor).toBe('#F8FAFC');
    expect(bloc.columns[1].stack[0].text).toMatch(/^Fait à .+, le 05\/03\/2026$/);
    // Together the two parts draw one table: no line where they meet but the inner one.
    const noeud = (n: number) => ({ table: { body: Array(n), widths: ['*'] } });
    expect(tete.layout.hLineWidth(4, noeud(4))).toBe(0.65);
    expect(suite.layout.hLineWidth(0, noeud(3))).toBe(0);
    expect(suite.layout.hLineWidth(3, noeud(3))).toBe(0.9);
    // Unsigned, or with two rows, the table stays whole.
    expect(contenu(doc({ lignes, signable: false })).filter((n) => n.table)).toHaveLength(1);
    expect(contenu(doc()).filter((n) => n.table)).toHaveLength(1);
  });

  it('ignores a width list of the wrong length and pads short rows', () => {
    const t = table(
      doc({
        entetes: ['A', 'B', 'C', 'D'],
        lignes: [['x']],
        largeursColonnes: ['10%', '20%', '70%'],
      }),
    );
    expect(t.table.widths).toEqual(['*', '*', '*', '*']);
    expect(t.table.body[1].map((c: Noeud) => c.text)).toEqual(['x', '', '', '']);
  });

  it('lines: thick outer borders and the line under the heading, light inside', () => {
    const { layout } = table(doc());
    const noeud = { table: { body: [1, 2, 3], widths: ['*', '*', '*'] } };
    expect([0, 1, 2, 3].map((i) => layout.hLineWidth(i, noeud))).toEqual([0.9, 0.9, 0.65, 0.9]);
    expect([0, 1, 2, 3].map((i) => layout.hLineColor(i, noeud))).toEqual([
      '#64748B',
      '#94A3B8',
      '#94A3B8',
      '#64748B',
    ]);
    expect([0, 1, 3].map((i) => layout.vLineWidth(i, noeud))).toEqual([0.9, 0.65, 0.9]);
    expect([0, 1, 3].map((i) => layout.vLineColor(i, noeud))).toEqual([
      '#64748B',
      '#94A3B8',
      '#64748B',
    ]);
  });

  it('a heading with markup characters is written unchanged', () => {
    expect(table(doc({ entetes: ['<a> & "b"'] })).table.body[0][0].text).toBe('<a> & "b"');
  });
});

describe('signature block', () => {
  it('defaults: city placeholder, default function, handwriting space, no name', () => {
    const s = structureTest({ villeSignature: '', signataireFonction: '' });
    const pile = signature(doc({ structure: s }));
    expect(pile.map((n) => n.text)).toEqual([
      'Fait à ________, le 05/03/2026',
      'Le Responsable',
      'Signature et cachet',
    ]);
    expect(pile[2]).toMatchObject({ fontSize: 8, color: '#5A6070', margin: [0, 18, 0, 32] });
    const bloc = contenu(doc({ structure: s })).at(-1)!;
    expect(bloc).toMatchObject({ unbreakable: true, margin: [0, 22, 0, 0] });
    expect(bloc.columns[1].width).toBe(240);
  });

  it('only the stamp applying: the stamp alone, then "Signature importée", then the name', () => {
    const s = structureTest({
      apposerSignature: false,
      signatureDataUrl: PNG_1PX,
      apposerCachet: true,
      cachetDataUrl: PNG_1PX,
      signataireTitre: 'M.',
      signataireNom: 'Ndinga',
    });
    const pile = signature(doc({ structure: s }));
    expect(pile[2]).toMatchObject({ columnGap: 8, margin: [0, 2, 0, 6] });
    expect(pile[2].columns).toHaveLength(1);
    expect(pile[2].columns[0].stack[0].fit).toEqual([72, 72]);
    expect(pile[3]).toMatchObject({
      text: 'Signature importée',
      fontSize: 7,
      italics: true,
      color: '#64748B',
    });
    expect(pile[4]).toMatchObject({
      text: 'M. Ndinga',
      bold: true,
      fontSize: 10,
      color: '#1D3F91',
    });
  });

  it('none when the document is not signable', () => {
    expect(contenu(doc({ signable: false })).some((n) => n.unbreakable)).toBe(false);
  });
});
