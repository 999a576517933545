// Per-module table settings: horizontal and vertical alignment and inner spacing of single
// cells, of whole columns and of the heading row, plus one density for the whole table. The
// same settings drive the on-screen list, the preview and the printed documents.

export type AlignementHorizontal = 'left' | 'center' | 'right';
export type AlignementVertical = 'top' | 'middle' | 'bottom';
export type DensiteTableau = 'compact' | 'normal' | 'confort';

export const ALIGNEMENTS_HORIZONTAUX: readonly AlignementHorizontal[] = ['left', 'center', 'right'];
export const ALIGNEMENTS_VERTICAUX: readonly AlignementVertical[] = ['top', 'middle', 'bottom'];
export const DENSITES: readonly DensiteTableau[] = ['compact', 'normal', 'confort'];

/** Alignment of a cell; every member is optional until it is resolved. */
export interface AlignementCellule {
  h?: AlignementHorizontal;
  v?: AlignementVertical;
  pad?: DensiteTableau;
}

/** A resolved alignment: all three members present. */
export type AlignementResolu = Required<AlignementCellule>;

/** The table settings of one module. */
export interface ReglagesTableau {
  densiteGlobale: DensiteTableau;
  /** By column key (a field key). */
  colonnes: Record<string, AlignementCellule>;
  /** By cell key: record id, "::", column key. */
  cellules: Record<string, AlignementCellule>;
}

/** Local-storage key of the map from module id to its settings. */
export const CLE_STOCKAGE_REGLAGES = 'riviro-table-align-v1';

/** Pseudo record id of the heading row. */
export const ID_ENTETE = '__header__';

/** Spacing of a cell by density: CSS padding and the PDF paddings h, v and cell-margin unit c. */
export interface Espacement {
  readonly css: string;
  readonly h: number;
  readonly v: number;
  readonly c: number;
}

export const ESPACEMENTS: Readonly<Record<DensiteTableau, Espacement>> = {
  compact: { css: '6px 9px', h: 3.5, v: 3, c: 1.5 },
  normal: { css: '10px 12px', h: 5, v: 4.8, c: 2.5 },
  confort: { css: '14px 16px', h: 7.5, v: 7.2, c: 4 },
};
