// Column widths of the desktop table, from the width of its box and what its values need.
// References, amounts, dates and telephone numbers are never cut: their column is as wide as
// their longest value. Text columns get at least LARGEUR_TEXTE_MIN (ellipsis past it, the whole
// value in a tooltip) and share what is left by how much text they hold. Headings wrap between
// words only and take at most three lines. When the columns cannot all have their minimum, the
// least useful ones are left out, one at a time, rather than crushed.

import { estChampMonetaire } from '../documents/composition';
import type { DefinitionChamp, DefinitionModule } from '../domaine/catalogue';

export type GenreColonne = 'reference' | 'nombre' | 'date' | 'telephone' | 'statut' | 'texte';

/** Kinds whose values always show whole, on one line. */
export const GENRES_ENTIERS: readonly GenreColonne[] = ['reference', 'nombre', 'date', 'telephone'];

export const LARGEUR_TEXTE_MIN = 140;
export const LARGEUR_STATUT_MIN = 120;
/** A text column wider than this gains nothing more from its content (only from spare room). */
export const LARGEUR_TEXTE_NATURELLE_MAX = 420;
export const LIGNES_ENTETE_MAX = 3;
/** The sort marker a heading may carry, counted always so that sorting never moves columns. */
export const MARQUE_TRI = ' [Z-A]';

const MOTIF_TELEPHONE = /telephone|^tel_|_tel$|whatsapp/i;

export function genreColonne(champ: DefinitionChamp, rang: number): GenreColonne {
  if (rang === 0) return 'reference';
  if (estChampMonetaire(champ) || champ.type === 'entier' || champ.type === 'calcule') {
    return 'nombre';
  }
  if (champ.type === 'date') return 'date';
  if (champ.type === 'statut') return 'statut';
  return MOTIF_TELEPHONE.test(champ.cle) ? 'telephone' : 'texte';
}

/**
 * The record's name among the list columns: the first free-text column after the reference
 * (the client of a contract, the agent, the item, the site, the movement's purpose).
 */
export function cleNom(module: DefinitionModule): string | undefined {
  return module.colonnes
    .slice(1)
    .map((cle) => module.champs.find((c) => c.cle === cle))
    .find((c) => c?.type === 'texte' && !MOTIF_TELEPHONE.test(c.cle))?.cle;
}

/**
 * How long a column stays when room runs out (higher stays longer). The reference and the
 * name are never left out.
 */
export function utiliteColonne(
  champ: DefinitionChamp,
  genre: GenreColonne,
  estNom: boolean,
  premierMontant: boolean,
): number {
  if (genre === 'reference' || estNom) return Infinity;
  if (genre === 'statut') return 70;
  if (premierMontant) return 65;
  if (genre === 'date') return 60;
  if (genre === 'telephone') return 50;
  if (genre === 'texte') return champ.type === 'select' ? 30 : 40;
  return 35;
}

export interface BesoinColonne {
  readonly cle: string;
  /** Width that shows every value whole (text: its longest value, capped). */
  readonly naturelle: number;
  /** Narrowest useful width; for values shown whole, their natural width. */
  readonly minimum: number;
  readonly utilite: number;
  /** Text that may take the room nobody else needs. */
  readonly extensible: boolean;
}

export interface Repartition {
  /** The kept columns' keys, in their order, and their widths in pixels. */
  readonly cles: readonly string[];
  readonly largeurs: readonly number[];
}

/**
 * Widths for the columns in `disponible` pixels. `garderTout` keeps every column (alignment
 * mode, where each one must stay reachable): the table then scrolls sideways if it must.
 */
export function repartirLargeurs(
  besoins: readonly BesoinColonne[],
  disponible: number,
  garderTout = false,
): Repartition {
  const gardes = [...besoins];
  const somme = (liste: readonly BesoinColonne[]) => liste.reduce((s, b) => s + b.minimum, 0);
  while (!garderTout && somme(gardes) > disponible) {
    let pire = -1;
    for (let i = 0; i < gardes.length; i += 1) {
      if (gardes[i].utilite === Infinity) continue;
      if (pire < 0 || gardes[i].utilite <= gardes[pire].utilite) pire = i;
    }
    if (pire < 0) break;
    gardes.splice(pire, 1);
  }
  const largeurs = gardes.map((b) => b.minimum);
  let reste = disponible - somme(gardes);
  // First up to each column's natural width, in proportion to what each still lacks.
  const manque = gardes.map((b) => Math.max(0, b.naturelle - b.minimum));
  const totalManque = manque.reduce((s, m) => s + m, 0);
  if (reste > 0 && totalManque > 0) {
    const part = Math.min(1, reste / totalManque);
    gardes.forEach((_, i) => (largeurs[i] += manque[i] * part));
    reste -= Math.min(reste, totalManque);
  }
  // Then what nobody needs goes to the text columns, by their size (to every column if none).
  if (reste > 0 && gardes.length > 0) {
    const receveurs = gardes.some((b) => b.extensible)
      ? gardes.map((b) => (b.extensible ? b.naturelle : 0))
      : gardes.map((b) => b.naturelle);
    const total = receveurs.reduce((s, r) => s + r, 0) || 1;
    gardes.forEach((_, i) => (largeurs[i] += (reste * receveurs[i]) / total));
  }
  return { cles: gardes.map((b) => b.cle), largeurs: largeurs.map((l) => Math.floor(l)) };
}

/** Measures a text's width in pixels, in the font of a body cell or of a heading. */
export interface Mesureur {
  cellule(texte: string): number;
  entete(texte: string): number;
  badge(texte: string): number;
}

/** The `combien` longest texts (by characters), the widest of them being the widest in width. */
export function plusLongs(textes: Iterable<string>, combien = 6): string[] {
  const gardes: string[] = [];
  for (const t of textes) {
    if (gardes.length < combien) {
      gardes.push(t);
      gardes.sort((a, b) => b.length - a.length);
    } else if (t.length > gardes[gardes.length - 1].length) {
      gardes[gardes.length - 1] = t;
      gardes.sort((a, b) => b.length - a.length);
    }
  }
  return gardes;
}

const plusLarge = (textes: readonly string[], mesure: (t: string) => number) =>
  textes.reduce((m, t) => Math.max(m, mesure(t)), 0);

/**
 * The narrowest heading width that breaks only between words and takes at most three lines:
 * its longest word, and a third of the whole heading (with some slack for uneven lines).
 */
export function largeurEntete(libelle: string, mesure: (t: string) => number): number {
  const texte = libelle + MARQUE_TRI;
  const mots = texte.split(/\s+/).filter((m) => m !== '');
  return Math.ceil(Math.max(plusLarge(mots, mesure), (mesure(texte) / LIGNES_ENTETE_MAX) * 1.25));
}

export interface DonneesColonne {
  readonly cle: string;
  readonly libelle: string;
  readonly genre: GenreColonne;
  readonly utilite: number;
  /** The column's cell texts (status texts for a status column). */
  readonly textes: Iterable<string>;
  /** Whether some row shows the example badge in this column. */
  readonly badgeExemple: boolean;
  /** Horizontal padding plus borders of a cell and of the heading, in pixels. */
  readonly bordCellule: number;
  readonly bordEntete: number;
}

/** The "EXEMPLE" badge in front of a reference: its text size beside a status badge's, and
 * its padding and margin (EcranModule.css). */
const ECHELLE_BADGE_EXEMPLE = 0.66 / 0.78;
const BORD_BADGE = 12 + 5;

export function besoinColonne(d: DonneesColonne, m: Mesureur): BesoinColonne {
  const entete = largeurEntete(d.libelle, m.entete) + d.bordEntete;
  const longs = plusLongs(d.textes);
  const base = { cle: d.cle, utilite: d.utilite };
  if (GENRES_ENTIERS.includes(d.genre)) {
    const badge = d.badgeExemple ? m.badge('EXEMPLE') * ECHELLE_BADGE_EXEMPLE + BORD_BADGE : 0;
    const valeurs = Math.ceil(plusLarge(longs, m.cellule) + badge) + d.bordCellule;
    const largeur = Math.max(valeurs, entete);
    return { ...base, naturelle: largeur, minimum: largeur, extensible: false };
  }
  if (d.genre === 'statut') {
    // A badge may take two lines, breaking between words, never inside one.
    const mots = longs.flatMap((t) => t.split(/\s+/));
    const mot = Math.ceil(plusLarge(mots, m.badge)) + 16 + d.bordCellule;
    const entier = Math.ceil(plusLarge(longs, m.badge)) + 16 + d.bordCellule;
    const minimum = Math.max(LARGEUR_STATUT_MIN, mot, entete);
    return { ...base, naturelle: Math.max(minimum, entier), minimum, extensible: false };
  }
  const texte = Math.min(LARGEUR_TEXTE_NATURELLE_MAX, Math.ceil(plusLarge(longs, m.cellule)));
  const minimum = Math.max(LARGEUR_TEXTE_MIN, entete);
  return {
    ...base,
    naturelle: Math.max(minimum, texte + d.bordCellule),
    minimum,
    extensible: true,
  };
}

/** A measurer from the page's fonts; without a canvas, an estimate by characters. */
export function creerMesureur(polices: {
  cellule: string;
  entete: string;
  badge: string;
}): Mesureur {
  const canevas = typeof document === 'undefined' ? null : document.createElement('canvas');
  let contexte: CanvasRenderingContext2D | null = null;
  try {
    contexte = canevas?.getContext('2d') ?? null;
  } catch {
    contexte = null;
  }
  const mesure = (police: string, parCaractere: number) => (texte: string) => {
    if (!contexte) return texte.length * parCaractere;
    contexte.font = police;
    return contexte.measureText(texte).width;
  };
  return {
    cellule: mesure(polices.cellule, 8),
    entete: mesure(polices.entete, 8.5),
    badge: mesure(polices.badge, 7.5),
  };
}
