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

// ---------------------------------------------------------------------------------------------
// Normalisation

export function reglagesParDefaut(): ReglagesTableau {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

function estObjet(valeur: unknown): valeur is Record<string, unknown> {
  return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur);
}

function parmi<T extends string>(valeurs: readonly T[], valeur: unknown): valeur is T {
  return typeof valeur === 'string' && (valeurs as readonly string[]).includes(valeur);
}

/** Only the allowed members of an entry; null when none is left. */
export function normaliserAlignement(valeur: unknown): AlignementCellule | null {
  if (!estObjet(valeur)) return null;
  const resultat: AlignementCellule = {};
  if (parmi(ALIGNEMENTS_HORIZONTAUX, valeur.h)) resultat.h = valeur.h;
  if (parmi(ALIGNEMENTS_VERTICAUX, valeur.v)) resultat.v = valeur.v;
  if (parmi(DENSITES, valeur.pad)) resultat.pad = valeur.pad;
  return Object.keys(resultat).length > 0 ? resultat : null;
}

/** Sets an own property, also for a hostile key such as "__proto__". */
export function poserPropre<T>(carte: Record<string, T>, cle: string, valeur: T): void {
  Object.defineProperty(carte, cle, {
    value: valeur,
    enumerable: true,
    writable: true,
    configurable: true,
  });
}

function entreePropre(
  carte: Record<string, AlignementCellule>,
  cle: string,
): AlignementCellule | undefined {
  return Object.hasOwn(carte, cle) ? carte[cle] : undefined;
}

function normaliserCarte(valeur: unknown): Record<string, AlignementCellule> {
  const carte: Record<string, AlignementCellule> = {};
  if (!estObjet(valeur)) return carte;
  for (const [cle, entree] of Object.entries(valeur)) {
    const alignement = normaliserAlignement(entree);
    if (alignement) poserPropre(carte, cle, alignement);
  }
  return carte;
}

/** Settings as read or saved: anything invalid dropped, anything missing at its default. */
export function normaliserReglages(valeur: unknown): ReglagesTableau {
  if (!estObjet(valeur)) return reglagesParDefaut();
  return {
    densiteGlobale: parmi(DENSITES, valeur.densiteGlobale) ? valeur.densiteGlobale : 'normal',
    colonnes: normaliserCarte(valeur.colonnes),
    cellules: normaliserCarte(valeur.cellules),
  };
}

// ---------------------------------------------------------------------------------------------
// Pure edits

export function cleCellule(idFiche: string, cleColonne: string): string {
  return `${idFiche}::${cleColonne}`;
}

function fusionner(
  carte: Record<string, AlignementCellule>,
  cle: string,
  membres: AlignementCellule,
): Record<string, AlignementCellule> {
  return { ...carte, [cle]: { ...entreePropre(carte, cle), ...membres } };
}

/** Sets members of one cell's entry, keeping its other members. */
export function definirCellule(
  reglages: ReglagesTableau,
  idFiche: string,
  cleColonne: string,
  membres: AlignementCellule,
): ReglagesTableau {
  const cellules = fusionner(reglages.cellules, cleCellule(idFiche, cleColonne), membres);
  return { ...reglages, cellules };
}

/** Sets members of one column's entry (heading included), keeping its other members. */
export function definirColonne(
  reglages: ReglagesTableau,
  cleColonne: string,
  membres: AlignementCellule,
): ReglagesTableau {
  return { ...reglages, colonnes: fusionner(reglages.colonnes, cleColonne, membres) };
}

export function definirDensite(
  reglages: ReglagesTableau,
  densiteGlobale: DensiteTableau,
): ReglagesTableau {
  return { ...reglages, densiteGlobale };
}

/** Cell entries + column entries + 1 when the density is not "normal". */
export function nombreAjustements(reglages: ReglagesTableau): number {
  return (
    Object.keys(reglages.cellules).length +
    Object.keys(reglages.colonnes).length +
    (reglages.densiteGlobale === 'normal' ? 0 : 1)
  );
}

// ---------------------------------------------------------------------------------------------
// Resolution and default alignment

const MOTS_DROITE_CALCULE = [
  'total',
  'reste',
  'valeur',
  'montant',
  'cout',
  'recette',
  'solde',
  'net',
  'brut',
  'prix',
  'part',
  'ecart',
  'arriere',
  'avance',
  'moyenne',
  'note',
  'taux',
  'qte',
  'quantite',
  'nb',
  'nombre',
];
const MOTS_DROITE_AUTRES = [
  'montant',
  'prix',
  'total',
  'reste',
  'solde',
  'tarif',
  'cout',
  'recette',
  'salaire',
  'frais',
  'ecolage',
  'acompte',
  'versement',
  'qte',
  'quantite',
  'moyenne',
];
const DEBUTS_CENTRE =
  /^(code|ref|reference|numero|num|matricule|immatriculation|prefixe|identifiant)|^id\b/;
const MOTS_CENTRE = ['date', 'statut', 'etat'];

function contientUn(texte: string, mots: readonly string[]): boolean {
  return mots.some((mot) => texte.includes(mot));
}

/** Horizontal alignment a column gets from its key and field type when nothing is set. */
export function alignementHorizontalParDefaut(
  cleColonne: string,
  typeChamp: string,
): AlignementHorizontal {
  const type = String(typeChamp ?? '').toLowerCase();
  const cle = String(cleColonne ?? '').toLowerCase();
  if (type === 'montant' || type === 'decimal' || type === 'entier') return 'right';
  if (contientUn(cle, type === 'calcule' ? MOTS_DROITE_CALCULE : MOTS_DROITE_AUTRES)) {
    return 'right';
  }
  if (type === 'date' || type === 'statut') return 'center';
  if (DEBUTS_CENTRE.test(cle.trim()) || contientUn(cle, MOTS_CENTRE)) return 'center';
  return 'left';
}

/** Effective alignment of a cell: its own entry, then its column's, then the defaults. */
export function resoudreAlignement(
  reglages: ReglagesTableau,
  idFiche: string,
  cleColonne: string,
  typeChamp: string,
): AlignementResolu {
  const cellule = entreePropre(reglages.cellules, cleCellule(idFiche, cleColonne)) ?? {};
  const colonne = entreePropre(reglages.colonnes, cleColonne) ?? {};
  return {
    h: cellule.h ?? colonne.h ?? alignementHorizontalParDefaut(cleColonne, typeChamp),
    v: cellule.v ?? colonne.v ?? 'middle',
    pad: cellule.pad ?? colonne.pad ?? reglages.densiteGlobale ?? 'normal',
  };
}
