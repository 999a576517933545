// Paging and zoom of the A4 preview, as functions of values.

import type { OrientationA4 } from './modele';

export type ModeAjustement = 'width' | 'page' | 'manual';

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2;
export const PAS_ZOOM = 0.12;
/** A fit replaces the zoom only when the target differs by more than this. */
export const ECART_ZOOM_MIN = 0.004;
/** Room kept around the sheet inside the stage, and the smallest room counted. */
export const MARGE_SCENE_PX = 20;
export const DIMENSION_SCENE_MIN_PX = 240;

/** Sheet size in screen pixels. */
export const TAILLES_PAGE: Readonly<Record<OrientationA4, { largeur: number; hauteur: number }>> = {
  portrait: { largeur: 794, hauteur: 1123 },
  landscape: { largeur: 1123, hauteur: 794 },
};

export const LIGNES_PAR_PAGE: Readonly<Record<OrientationA4, number>> = {
  portrait: 16,
  landscape: 10,
};

/** Widest native page image asked of the mobile host. */
export const LARGEUR_RENDU_NATIF: Readonly<Record<OrientationA4, number>> = {
  portrait: 1200,
  landscape: 1400,
};

const arrondi = (valeur: number, decimales: number) => {
  const facteur = 10 ** decimales;
  return Math.round(valeur * facteur) / facteur;
};

const borner = (valeur: number, min: number, max: number) => Math.min(max, Math.max(min, valeur));

/** Number of HTML pages: rows cut by the orientation's page size, at least one page. */
export function nombrePagesApercu(nombreLignes: number, orientation: OrientationA4): number {
  return Math.max(1, Math.ceil(nombreLignes / LIGNES_PAR_PAGE[orientation]));
}

/** The current page held within the pages that exist. */
export function pageBornee(page: number, nombrePages: number): number {
  return borner(Math.floor(page), 0, Math.max(0, nombrePages - 1));
}

/** The rows of one page with the absolute index of its first row. */
export function tranchePage<T>(
  lignes: readonly T[],
  page: number,
  orientation: OrientationA4,
): { decalage: number; lignes: T[] } {
  const parPage = LIGNES_PAR_PAGE[orientation];
  const decalage = page * parPage;
  return { decalage, lignes: lignes.slice(decalage, decalage + parPage) };
}

/** Height of a native page image drawn at the sheet width. */
export function hauteurPageNative(
  largeurPage: number,
  largeurPx: number,
  hauteurPx: number,
): number {
  return Math.round((largeurPage * hauteurPx) / Math.max(1, largeurPx));
}

export interface MesureAjustement {
  mode: ModeAjustement;
  zoom: number;
  largeurScene: number;
  hauteurScene: number;
  /** Page width W and content height H, in pixels at zoom 1. */
  largeurPage: number;
  hauteurContenu: number;
}

/** The zoom after a layout pass: the fit target in the two fit modes, else the current zoom. */
export function zoomAjuste(m: MesureAjustement): number {
  if (m.mode === 'manual') return m.zoom;
  const aw = Math.max(DIMENSION_SCENE_MIN_PX, m.largeurScene - MARGE_SCENE_PX);
  const ah = Math.max(DIMENSION_SCENE_MIN_PX, m.hauteurScene - MARGE_SCENE_PX);
  const largeur = aw / m.largeurPage;
  const brut =
    m.mode === 'width' ? Math.min(1, largeur) : Math.min(1, largeur, ah / m.hauteurContenu);
  const cible = borner(arrondi(brut, 4), ZOOM_MIN, ZOOM_MAX);
  return Math.abs(cible - m.zoom) > ECART_ZOOM_MIN ? cible : m.zoom;
}

export function zoomMoins(zoom: number): number {
  return arrondi(Math.max(ZOOM_MIN, zoom - PAS_ZOOM), 3);
}

export function zoomPlus(zoom: number): number {
  return arrondi(Math.min(ZOOM_MAX, zoom + PAS_ZOOM), 3);
}

/** "60 %". */
export function pourcentageZoom(zoom: number): string {
  return `${Math.round(zoom * 100)} %`;
}

/** Size of the frame around the scaled sheet, so that the stage scrolls over the scaled size. */
export function cadreZoome(largeur: number, hauteur: number, zoom: number) {
  return { largeur: Math.ceil(largeur * zoom), hauteur: Math.ceil(hauteur * zoom) };
}

/** "Format Portrait (A4 vertical) (210 × 297 mm) · 4 colonnes". */
export function sousTitreApercu(
  libelleLong: string,
  orientation: OrientationA4,
  nombreColonnes: number,
): string {
  const dimensions = orientation === 'landscape' ? '297 × 210 mm' : '210 × 297 mm';
  const colonnes = nombreColonnes > 0 ? ` · ${nombreColonnes} colonnes` : '';
  return `Format ${libelleLong} (${dimensions})${colonnes}`;
}
