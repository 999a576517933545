// What the alignment toolbar shows and does, as functions of the settings and the target cell.

import {
  ID_ENTETE,
  definirCellule,
  definirColonne,
  definirDensite,
  nombreAjustements,
  resoudreAlignement,
  type AlignementResolu,
  type ReglagesTableau,
} from './reglages-tableau';

export type PorteeAlignement = 'cellule' | 'colonne';
export type MembreAlignement = keyof AlignementResolu;

/** The targeted cell: a body cell of a record, or a heading (record id "__header__"). */
export interface CibleAlignement {
  idFiche: string;
  cleColonne: string;
  typeChamp: string;
  libelleColonne: string;
  /** Position of the row in the displayed order, from 1; absent for a heading. */
  ligne?: number;
}

export const INFOBULLE_BOUTON_ALIGNEMENT =
  "Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau";

/** "Alignement", then the adjustment count in parentheses when there is any. */
export function libelleBoutonAlignement(reglages: ReglagesTableau): string {
  const nombre = nombreAjustements(reglages);
  return nombre > 0 ? `Alignement (${nombre})` : 'Alignement';
}

export function infobulleEntete(modeAlignement: boolean): string {
  return modeAlignement
    ? 'Cliquer pour aligner cette colonne'
    : 'Cliquer pour trier (double-clic pour aligner)';
}

export function estEntete(cible: CibleAlignement): boolean {
  return cible.idFiche === ID_ENTETE;
}

export function libelleCible(cible: CibleAlignement | null): string {
  if (!cible) return 'Cliquez sur une cellule du tableau';
  if (estEntete(cible)) return `En-tête · ${cible.libelleColonne}`;
  return `Ligne ${cible.ligne ?? 1} · ${cible.libelleColonne}`;
}

/** Selecting a heading sets the scope to "Colonne", a body cell to "Cellule". */
export function porteeDeCible(cible: CibleAlignement): PorteeAlignement {
  return estEntete(cible) ? 'colonne' : 'cellule';
}

/**
 * The settings after one toolbar button: on the target's column or cell entry; without a
 * target only a "Marges" button acts, on the global density.
 */
export function appliquerBouton<M extends MembreAlignement>(
  reglages: ReglagesTableau,
  cible: CibleAlignement | null,
  portee: PorteeAlignement,
  membre: M,
  valeur: AlignementResolu[M],
): ReglagesTableau {
  const membres = { [membre]: valeur };
  if (!cible) {
    return membre === 'pad'
      ? definirDensite(reglages, valeur as AlignementResolu['pad'])
      : reglages;
  }
  if (portee === 'colonne') return definirColonne(reglages, cible.cleColonne, membres);
  return definirCellule(reglages, cible.idFiche, cible.cleColonne, membres);
}

/** The highlighted value of each group: the target's resolved alignment, else the defaults. */
export function valeursSurlignees(
  reglages: ReglagesTableau,
  cible: CibleAlignement | null,
): AlignementResolu {
  if (!cible) return { h: 'left', v: 'middle', pad: reglages.densiteGlobale };
  return resoudreAlignement(reglages, cible.idFiche, cible.cleColonne, cible.typeChamp);
}
