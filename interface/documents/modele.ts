// The A4 document model shared by the PDF builder, the printable HTML page and the preview,
// with the page layout profiles of both orientations and the colours of every document.

import type { Structure } from '../domaine/structure';
import type { AlignementCellule, AlignementHorizontal, DensiteTableau } from './reglages-tableau';

export type { AlignementCellule, AlignementHorizontal, DensiteTableau } from './reglages-tableau';

export type OrientationA4 = 'portrait' | 'landscape';

/** Kinds of document: one record, a statement of several records, a blank entry form. */
export type TypeDocument = 'fiche' | 'liste' | 'vierge';

/** One A4 document, built fresh for each output. Cell texts are final: builders never format. */
export interface DocumentA4 {
  titre: string;
  reference?: string;
  /** "JJ/MM/AAAA". */
  dateDocument: string;
  structure: Structure;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: AlignementHorizontal[];
  alignementsEntetes?: AlignementCellule[];
  /** By row, then column. */
  alignementsCellules?: AlignementCellule[][];
  /** Widths such as "34%"; used only when there is exactly one per heading. */
  largeursColonnes?: string[];
  densiteTableau?: DensiteTableau;
  signable: boolean;
  orientation?: OrientationA4;
  /** Paragraphs of a letter, drawn between the title and the table. */
  paragraphesAvant?: string[];
  /** Paragraphs drawn after the table, before the signature block. */
  paragraphesApres?: string[];
}

/** Layout profile of one orientation; lengths in PDF points unless the name says otherwise. */
export interface GabaritA4 {
  readonly orientation: OrientationA4;
  readonly largeurPt: number;
  readonly hauteurPt: number;
  /** Width of the drawn rules and of the top stripe. */
  readonly largeurUtilePt: number;
  /** PDF page margin, left, top and right. */
  readonly margePt: number;
  /** Print margin of the HTML page, in millimetres. */
  readonly margeCssMm: number;
  /** Columns of a statement. */
  readonly maxColonnes: number;
  /** Fields of a blank entry form. */
  readonly maxChampsVierge: number;
  /** Default text size of the PDF. */
  readonly taillePolicePt: number;
}

export const GABARITS_A4: Readonly<Record<OrientationA4, GabaritA4>> = {
  portrait: {
    orientation: 'portrait',
    largeurPt: 595.28,
    hauteurPt: 841.89,
    largeurUtilePt: 539,
    margePt: 28,
    margeCssMm: 12,
    maxColonnes: 6,
    maxChampsVierge: 5,
    taillePolicePt: 9,
  },
  landscape: {
    orientation: 'landscape',
    largeurPt: 841.89,
    hauteurPt: 595.28,
    largeurUtilePt: 786,
    margePt: 28,
    margeCssMm: 10,
    maxColonnes: 9,
    maxChampsVierge: 8,
    taillePolicePt: 8.5,
  },
};

/** The profile of an orientation; an absent one means portrait. */
export function gabaritA4(orientation?: OrientationA4): GabaritA4 {
  return GABARITS_A4[orientation === 'landscape' ? 'landscape' : 'portrait'];
}

/** Recommended orientation of a kind of document. */
export function orientationRecommandee(type: string): OrientationA4 {
  return type === 'liste' || type === 'vierge' ? 'landscape' : 'portrait';
}

/** "Portrait (A4 vertical)" / "Paysage (A4 horizontal)". */
export const LIBELLES_ORIENTATION_LONGS: Readonly<Record<OrientationA4, string>> = {
  portrait: 'Portrait (A4 vertical)',
  landscape: 'Paysage (A4 horizontal)',
};

/** The format named in footers: "A4 Portrait" / "A4 Paysage". */
export const FORMATS_PIED: Readonly<Record<OrientationA4, string>> = {
  portrait: 'A4 Portrait',
  landscape: 'A4 Paysage',
};

/** "Portrait" / "Paysage". */
export const LIBELLES_ORIENTATION_COURTS: Readonly<Record<OrientationA4, string>> = {
  portrait: 'Portrait',
  landscape: 'Paysage',
};

/** Colours of the documents (PDF and HTML alike). */
export const COULEURS_A4 = {
  bleu: '#1D3F91',
  or: '#E8A808',
  texte: '#111318',
  enteteDroite: '#334155',
  faitA: '#475569',
  pied: '#5A6070',
  bordure: '#64748B',
  lignesInternes: '#94A3B8',
  ligneAlternee: '#F8FAFC',
  totaux: '#E4E7EC',
  texteEntete: '#FFFFFF',
} as const;

/** Share of the top stripe drawn in blue; the rest is gold. */
export const PART_BLEUE_BANDEAU = 0.74;

/** City printed when none is set, and function printed when none is set. */
export const VILLE_VIDE = '________';
export const FONCTION_DEFAUT = 'Le Responsable';

/**
 * A cell this long (a note of several thousand characters) may be taller than what is left of
 * a page, or than a whole page: its row is then allowed to flow across pages instead of
 * leaving a page half empty or overflowing it.
 */
export const LONGUEUR_CELLULE_SECABLE = 600;
