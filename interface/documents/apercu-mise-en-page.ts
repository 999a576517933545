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

/**
 * The sheet measured at its natural size, in pixels: what a page holds, and the height of each
 * part of the document laid out on it.
 */
export interface MesuresFeuille {
  /** Page height (1123 portrait, 794 landscape) less the sheet's top and bottom padding. */
  readonly hauteurUtile: number;
  /** Stripe, organisation header, title and subtitle, drawn on the first page only. */
  readonly tete: number;
  /** The table's heading row, repeated on every page (0 without a table). */
  readonly enteteTableau: number;
  readonly lignes: readonly number[];
  /** Totals row and signature block, after the last row. */
  readonly queue: number;
  /** Footer and the space above it, on every page. */
  readonly pied: number;
}

/** Rows [debut, fin) of one page. */
export interface TranchePage {
  readonly debut: number;
  readonly fin: number;
}

/** Rows that go with the signature block when it does not fit under the last page's rows. */
export const LIGNES_AVEC_SIGNATURE = 2;

/**
 * The rows of each page as the PDF lays them out: the header on the first page, the heading
 * row on every page, rows never split (a row taller than a page has one to itself), and the
 * totals and signature kept with at least the last rows rather than alone on a page.
 */
export function decouperPages(m: MesuresFeuille): TranchePage[] {
  const n = m.lignes.length;
  const place = (premiere: boolean) =>
    m.hauteurUtile - m.pied - (premiere ? m.tete : 0) - (n > 0 ? m.enteteTableau : 0);
  const pages: TranchePage[] = [];
  let debut = 0;
  let hauteur = 0;
  for (let i = 0; i < n; i += 1) {
    if (i > debut && hauteur + m.lignes[i] > place(pages.length === 0)) {
      pages.push({ debut, fin: i });
      debut = i;
      hauteur = 0;
    }
    hauteur += m.lignes[i];
  }
  if (hauteur + m.queue > place(pages.length === 0)) {
    const gardees = Math.min(LIGNES_AVEC_SIGNATURE, n - debut);
    const hauteurGardees = m.lignes.slice(n - gardees).reduce((s, h) => s + h, 0);
    // Only when the rows taken along and the block then fit on the next page.
    if (n - debut > gardees && hauteurGardees + m.queue <= place(false)) {
      pages.push({ debut, fin: n - gardees });
      debut = n - gardees;
    }
  }
  pages.push({ debut, fin: n });
  return pages;
}

/**
 * The pages of the PDF's own layout: the rows that start on each page (`lignes` gives each
 * row's 1-based page, in order), as many pages as the PDF has.
 */
export function tranchesDuPdf(pages: number, lignes: readonly number[]): TranchePage[] {
  const tranches: TranchePage[] = [];
  let i = 0;
  for (let p = 1; p <= Math.max(1, pages); p += 1) {
    const debut = i;
    while (i < lignes.length && lignes[i] <= p) i += 1;
    tranches.push({ debut, fin: i });
  }
  const derniere = tranches[tranches.length - 1];
  if (i < lignes.length)
    tranches[tranches.length - 1] = { debut: derniere.debut, fin: lignes.length };
  return tranches;
}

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

/** The current page held within the pages that exist. */
export function pageBornee(page: number, nombrePages: number): number {
  return borner(Math.floor(page), 0, Math.max(0, nombrePages - 1));
}

/** Pages of a fixed number of rows (the orientation's), at least one: until the sheet is measured. */
export function pagesParNombre(nombreLignes: number, orientation: OrientationA4): TranchePage[] {
  const parPage = LIGNES_PAR_PAGE[orientation];
  const pages: TranchePage[] = [];
  for (let debut = 0; debut < nombreLignes || pages.length === 0; debut += parPage) {
    pages.push({ debut, fin: Math.min(nombreLignes, debut + parPage) });
  }
  return pages;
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
  return `${Math.round(zoom * 100)} %`;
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
  const dimensions = orientation === 'landscape' ? '297 × 210 mm' : '210 × 297 mm';
  const colonnes = nombreColonnes > 0 ? ` · ${nombreColonnes} colonnes` : '';
  return `Format ${libelleLong} (${dimensions})${colonnes}`;
}
