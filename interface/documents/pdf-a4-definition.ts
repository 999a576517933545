// The PDF definition of an A4 document: top stripe, three-part header, rules, title, table,
// signature block and page footer, with every measure and colour of the printed documents.
// Pure: only the engine's types are imported here; rendering lives in pdf-a4.ts.

import { LONGUEURS_IDENTITE } from '../domaine/longueurs';
import type {
  Content,
  ContentColumns,
  CustomTableLayout,
  TDocumentDefinitions,
  TableCell,
} from 'pdfmake/interfaces';
import type { Structure } from '../domaine/structure';
import {
  COULEURS_A4 as C,
  FONCTION_DEFAUT,
  FORMATS_PIED,
  LONGUEUR_CELLULE_SECABLE,
  PART_BLEUE_BANDEAU,
  VILLE_VIDE,
  gabaritA4,
  type DocumentA4,
  type OrientationA4,
} from './modele';
import { ESPACEMENTS, type AlignementCellule, type DensiteTableau } from './reglages-tableau';

export type DefinitionPdf = TDocumentDefinitions;

/** Family used when the engine has not told otherwise (the shipped font store is Roboto). */
export const FAMILLE_POLICE_DEFAUT = 'Roboto';

type Marges = [number, number, number, number];

/** A table cell as this builder writes it. */
interface CellulePdf {
  text: string;
  fontSize: number;
  alignment: 'left' | 'center' | 'right';
  margin?: Marges;
  fillColor?: string;
  bold?: boolean;
  color?: string;
}

function nonVide(texte: string | undefined | null): texte is string {
  return typeof texte === 'string' && texte.trim() !== '';
}

/** The engine draws PNG and JPEG only; any other picture is left out rather than failing. */
export function imagePdfUtilisable(url: string | undefined): url is string {
  return typeof url === 'string' && /^data:image\/(png|jpe?g);base64,/i.test(url);
}

/** Width of the blue part of the top stripe: 74 % of the useful width, to the nearest point. */
export function largeurBleueBandeau(largeurUtile: number): number {
  return Math.round(PART_BLEUE_BANDEAU * largeurUtile);
}

function bandeau(U: number): Content {
  const bleu = largeurBleueBandeau(U);
  return {
    canvas: [
      { type: 'rect', x: 0, y: 0, w: bleu, h: 5, color: C.bleu },
      { type: 'rect', x: bleu, y: 0, w: U - bleu, h: 5, color: C.or },
    ],
    margin: [0, 0, 0, 10],
  };
}

/** A header line stored before its length was limited, cut with an ellipsis. */
function abrege(texte: string): string {
  const max = LONGUEURS_IDENTITE.nomOrganisme;
  return texte.length > max ? `${texte.slice(0, max - 1).trimEnd()}…` : texte;
}

function entete(doc: DocumentA4): Content {
  const s = doc.structure;
  const gauche = [abrege(s.nomOrganisme), ...(s.niveaux ?? []).map(abrege)].filter(nonVide);
  const droite = [
    s.mentionsDroite,
    nonVide(doc.reference) ? `Réf. : ${doc.reference}` : '',
    nonVide(doc.dateDocument) ? `Date : ${doc.dateDocument}` : '',
  ].filter(nonVide);
  const logo: Content =
    s.afficherLogo && imagePdfUtilisable(s.logoDataUrl)
      ? { image: s.logoDataUrl, fit: [96, 54], alignment: 'center' }
      : { text: '' };
  return {
    columns: [
      {
        width: '*',
        text: gauche.join('\n'),
        alignment: 'left',
        fontSize: 9.5,
        bold: true,
        color: C.bleu,
      },
      { width: 108, alignment: 'center', stack: [logo] },
      {
        width: '*',
        text: droite.join('\n'),
        alignment: 'right',
        fontSize: 8.5,
        color: C.enteteDroite,
      },
    ],
    columnGap: 10,
    margin: [0, 0, 0, 10],
  };
}

function filets(U: number): Content {
  return {
    canvas: [
      { type: 'line', x1: 0, y1: 0, x2: U, y2: 0, lineWidth: 1.5, lineColor: C.bleu },
      { type: 'line', x1: 0, y1: 3, x2: U, y2: 3, lineWidth: 0.8, lineColor: C.or },
    ],
    margin: [0, 0, 0, 14],
  };
}

// ---------------------------------------------------------------------------------------------
// Table

/** Text size of every table cell, by orientation and number of columns. */
export function taillePoliceTableau(orientation: OrientationA4, colonnes: number): number {
  if (orientation === 'landscape') return colonnes >= 8 ? 8 : 8.5;
  return colonnes >= 6 ? 8.2 : 9;
}

/** Cell paddings of the table: v above and below; h at the sides (h − 0.5, at least 3.5, in portrait). */
export function paddingsTableau(
  densite: DensiteTableau | undefined,
  orientation: OrientationA4,
): { horizontal: number; vertical: number } {
  const { h, v } = ESPACEMENTS[densite ?? 'normal'] ?? ESPACEMENTS.normal;
  return { horizontal: orientation === 'landscape' ? h : Math.max(3.5, h - 0.5), vertical: v };
}

/** Extra margin that places a cell's text vertically, from its alignment. */
export function margeVerticale(alignement: AlignementCellule | undefined): Marges | undefined {
  if (!alignement) return undefined;
  const c = alignement.pad === 'confort' ? 4 : alignement.pad === 'compact' ? 1.5 : 2.5;
  if (alignement.v === 'top') return [0, 0, 0, 2 * c];
  if (alignement.v === 'bottom') return [0, 2 * c, 0, 0];
  return alignement.pad === 'confort' ? [0, c, 0, c] : undefined;
}

function celluleAlignee(
  texte: string,
  alignement: AlignementCellule | undefined,
  parDefaut: CellulePdf['alignment'] | undefined,
  fontSize: number,
): CellulePdf {
  const cellule: CellulePdf = {
    text: texte,
    fontSize,
    alignment: alignement?.h ?? parDefaut ?? 'left',
  };
  const marge = margeVerticale(alignement);
  if (marge) cellule.margin = marge;
  return cellule;
}

function completer(ligne: readonly string[] | undefined, n: number): string[] {
  return Array.from({ length: n }, (_, j) => String(ligne?.[j] ?? ''));
}

const LAYOUT_TRAITS = {
  hLineWidth: (i: number, node: { table: { body: unknown[] } }) =>
    i <= 1 || i === node.table.body.length ? 0.9 : 0.65,
  hLineColor: (i: number, node: { table: { body: unknown[] } }) =>
    i === 0 || i === node.table.body.length ? C.bordure : C.lignesInternes,
  vLineWidth: (i: number, node: { table: { widths?: unknown[] } }) =>
    i === 0 || i === (node.table.widths?.length ?? 0) ? 0.9 : 0.65,
  vLineColor: (i: number, node: { table: { widths?: unknown[] } }) =>
    i === 0 || i === (node.table.widths?.length ?? 0) ? C.bordure : C.lignesInternes,
};

/** Rows stay whole on one page unless some cell is long enough to need the room of several. */
export function lignesInsecables(doc: Pick<DocumentA4, 'lignes'>): boolean {
  return !doc.lignes.some((ligne) =>
    ligne.some((cellule) => String(cellule ?? '').length >= LONGUEUR_CELLULE_SECABLE),
  );
}

/** The name of a body row's first cell, by which the row's page is found after layout. */
export function idLigne(i: number): string {
  return `riviro-ligne-${i}`;
}

/** Rows that stay with the signature block, on its page. */
export const LIGNES_AVEC_SIGNATURE = 2;

/**
 * The table's lines when it is cut in two at a row, the tail going with the signature: the
 * head ends on an inner line, the tail starts without one, so that together they read as one.
 */
function traitsCoupes(partie: 'tete' | 'queue') {
  const dernier = (i: number, node: { table: { body: unknown[] } }) => i === node.table.body.length;
  return {
    ...LAYOUT_TRAITS,
    hLineWidth: (i: number, node: { table: { body: unknown[] } }) => {
      if (partie === 'tete' && dernier(i, node)) return 0.65;
      if (partie === 'queue') return i === 0 ? 0 : dernier(i, node) ? 0.9 : 0.65;
      return LAYOUT_TRAITS.hLineWidth(i, node);
    },
    hLineColor: (i: number, node: { table: { body: unknown[] } }) => {
      if (partie === 'tete' && dernier(i, node)) return C.lignesInternes;
      if (partie === 'queue') return dernier(i, node) ? C.bordure : C.lignesInternes;
      return LAYOUT_TRAITS.hLineColor(i, node);
    },
  };
}

/**
 * The table, and when the document is signed, its last rows and totals apart, to go with the
 * signature block in one unbreakable piece (a signature never stands alone on a page).
 */
function tableau(doc: DocumentA4, orientation: OrientationA4): Content[] {
  const n = Math.max(1, doc.entetes.length);
  const taille = taillePoliceTableau(orientation, n);
  const aligne = doc.alignements ?? [];
  const entetes = completer(doc.entetes, n).map((texte, j) => ({
    ...celluleAlignee(texte, doc.alignementsEntetes?.[j], aligne[j], taille),
    bold: true,
    color: C.texteEntete,
    fillColor: C.bleu,
  }));
  const corps = doc.lignes.map((ligne, i) => {
    const textes = completer(ligne, n);
    // The preview reads on which page each row starts (pagesDesLignes), from a cell that is
    // drawn: the engine reports no empty text.
    const marquee = Math.max(
      0,
      textes.findIndex((t) => t.trim() !== ''),
    );
    return textes.map((texte, j) => {
      const cellule = celluleAlignee(texte, doc.alignementsCellules?.[i]?.[j], aligne[j], taille);
      if (i % 2 === 1) cellule.fillColor = C.ligneAlternee;
      return j === marquee ? { ...cellule, id: idLigne(i) } : cellule;
    });
  });
  const totaux =
    doc.ligneTotaux && doc.ligneTotaux.length > 0
      ? [
          completer(doc.ligneTotaux, n).map((texte, j): CellulePdf => ({
            text: texte,
            fontSize: taille,
            bold: true,
            fillColor: C.totaux,
            alignment: aligne[j] ?? 'left',
          })),
        ]
      : [];
  const largeurs =
    doc.largeursColonnes && doc.largeursColonnes.length === doc.entetes.length
      ? [...doc.largeursColonnes]
      : Array.from({ length: n }, () => '*');
  const { horizontal, vertical } = paddingsTableau(doc.densiteTableau, orientation);
  const layout = (traits: object): CustomTableLayout => ({
    ...(traits as unknown as CustomTableLayout),
    paddingLeft: () => horizontal,
    paddingRight: () => horizontal,
    paddingTop: () => vertical,
    paddingBottom: () => vertical,
  });
  const insecables = lignesInsecables(doc);
  const table = (body: unknown[], entete: boolean, traits: object): Content => ({
    table: {
      ...(entete ? { headerRows: 1 } : {}),
      dontBreakRows: insecables,
      widths: largeurs,
      body: body as TableCell[][],
    },
    layout: layout(traits),
  });
  const coupe = doc.signable && insecables && corps.length > LIGNES_AVEC_SIGNATURE;
  if (!coupe) return [table([entetes, ...corps, ...totaux], true, LAYOUT_TRAITS)];
  const fin = corps.length - LIGNES_AVEC_SIGNATURE;
  return [
    table([entetes, ...corps.slice(0, fin)], true, traitsCoupes('tete')),
    table([...corps.slice(fin), ...totaux], false, traitsCoupes('queue')),
  ];
}

// ---------------------------------------------------------------------------------------------
// Signature block and footer

function imagesSignature(s: Structure): Content[] {
  const images: Content[] = [];
  if (s.apposerSignature && imagePdfUtilisable(s.signatureDataUrl)) {
    images.push({ image: s.signatureDataUrl, fit: [105, 64], alignment: 'center' });
  }
  if (s.apposerCachet && imagePdfUtilisable(s.cachetDataUrl)) {
    images.push({ image: s.cachetDataUrl, fit: [72, 72], alignment: 'center' });
  }
  return images;
}

/** "Titre Nom" from the non-empty parts; empty when both are empty. */
export function nomSignataire(s: Structure): string {
  return [s.signataireTitre, s.signataireNom].filter(nonVide).join(' ');
}

function blocSignature(doc: DocumentA4): Content {
  const s = doc.structure;
  const ville = nonVide(s.villeSignature) ? s.villeSignature : VILLE_VIDE;
  const pile: Content[] = [
    {
      text: `Fait à ${ville}, le ${doc.dateDocument}`,
      fontSize: 8.5,
      color: C.faitA,
      margin: [0, 0, 0, 5],
    },
    {
      text: nonVide(s.signataireFonction) ? s.signataireFonction : FONCTION_DEFAUT,
      bold: true,
      fontSize: 10,
      margin: [0, 0, 0, 8],
    },
  ];
  const images = imagesSignature(s);
  if (images.length > 0) {
    pile.push({
      columns: images.map((image) => ({ width: '*', stack: [image] })),
      columnGap: 8,
      margin: [0, 2, 0, 6],
    } as ContentColumns);
    pile.push({
      text: 'Signature importée',
      fontSize: 7,
      color: C.bordure,
      italics: true,
      margin: [0, 0, 0, 4],
    });
  } else {
    pile.push({
      text: 'Signature et cachet',
      fontSize: 8,
      color: C.pied,
      margin: [0, 18, 0, 32],
    });
  }
  const nom = nomSignataire(s);
  if (nom !== '') pile.push({ text: nom, bold: true, fontSize: 10, color: C.bleu });
  return {
    columns: [
      { width: '*', text: '' },
      { width: 240, stack: pile, alignment: 'center' },
    ],
    margin: [0, 22, 0, 0],
    unbreakable: true,
  };
}

/** "A4 Portrait · Page 1 sur 3". */
export function textePied(orientation: OrientationA4, page: number, total: number): string {
  return `${FORMATS_PIED[orientation]} · Page ${page} sur ${total}`;
}

// ---------------------------------------------------------------------------------------------

function paragraphes(textes: readonly string[] | undefined, marge: Marges): Content[] {
  return (textes ?? []).map((text) => ({ text, fontSize: 10, lineHeight: 1.25, margin: marge }));
}

/** The PDF definition of a document, set in the given font family. */
export function definitionPdfA4(
  doc: DocumentA4,
  famille: string = FAMILLE_POLICE_DEFAUT,
): DefinitionPdf {
  const gabarit = gabaritA4(doc.orientation);
  const orientation = gabarit.orientation;
  const U = gabarit.largeurUtilePt;
  const contenu: Content[] = [
    bandeau(U),
    entete(doc),
    filets(U),
    { text: doc.titre.toUpperCase(), style: 'titre', alignment: 'center', margin: [0, 0, 0, 12] },
  ];
  contenu.push(...paragraphes(doc.paragraphesAvant, [0, 0, 0, 8]));
  const tables = doc.entetes.length > 0 ? tableau(doc, orientation) : [];
  const apres = paragraphes(doc.paragraphesApres, [0, 8, 0, 0]);
  if (doc.signable && tables.length === 2) {
    // The table's tail, what follows it and the signature: one piece that never splits.
    contenu.push(tables[0], {
      stack: [tables[1], ...apres, blocSignature(doc)],
      unbreakable: true,
    });
  } else {
    contenu.push(...tables, ...apres);
    if (doc.signable) contenu.push(blocSignature(doc));
  }
  return {
    pageSize: 'A4',
    pageOrientation: orientation,
    pageMargins: [gabarit.margePt, gabarit.margePt, gabarit.margePt, 42],
    defaultStyle: { font: famille, fontSize: gabarit.taillePolicePt, color: C.texte },
    styles: { titre: { fontSize: 13.5, bold: true, color: C.texte } },
    content: contenu,
    footer: (page: number, total: number) => ({
      columns: [{ text: '' }, { text: textePied(orientation, page, total), alignment: 'right' }],
      margin: [28, 8, 28, 16],
      fontSize: 7.5,
      color: C.pied,
    }),
  };
}
