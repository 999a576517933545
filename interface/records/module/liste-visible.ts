// The visible list of a module screen as functions of values: status filter, accent-insensitive
// search over every value, stable sorts by field kind, indicators and the header count line.

import { estChampMonetaire } from '../../documents/composition';
import type { DefinitionChamp, DefinitionModule, SensTri } from '../catalogue';
import { n, valeurIndicateur } from '../catalogue';
import { formatMontant } from '../nombres';
import type { ValeursFiche } from '../types';

export const FILTRE_TOUS = 'TOUS';

export interface CriteresListe {
  readonly recherche: string;
  readonly filtreStatut: string;
  /** Empty when no sort is set. */
  readonly triColonne: string;
  readonly triSens: SensTri;
}

const MARQUES_COMBINANTES = /[\u0300-\u036f]/g;

/** Canonical decomposition, combining marks removed, lower case, trimmed. */
export function normaliserRecherche(texte: string): string {
  return texte.normalize('NFD').replace(MARQUES_COMBINANTES, '').toLowerCase().trim();
}

function texteValeur(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

// Records read from the store are frozen and keep their identity while unchanged, so their
// searchable text is computed once.
const textesRecherche = new WeakMap<object, string>();

/** Every property value of the record as text, joined by single spaces, then normalised. */
export function texteRechercheFiche(fiche: ValeursFiche): string {
  const connu = textesRecherche.get(fiche);
  if (connu !== undefined) return connu;
  const texte = normaliserRecherche(Object.values(fiche).map(texteValeur).join(' '));
  textesRecherche.set(fiche, texte);
  return texte;
}

/** The loaded records ordered by `modifie_le` descending (text order of the ISO times). */
export function ordonnerParModification<T extends ValeursFiche>(fiches: readonly T[]): T[] {
  const decorees = fiches.map((fiche) => ({ fiche, cle: texteValeur(fiche.modifie_le) }));
  decorees.sort((a, b) => (a.cle < b.cle ? 1 : a.cle > b.cle ? -1 : 0));
  return decorees.map((d) => d.fiche);
}

export function filtrerStatut<T extends ValeursFiche>(fiches: readonly T[], filtre: string): T[] {
  if (filtre === FILTRE_TOUS) return [...fiches];
  return fiches.filter((f) => texteValeur(f.statut) === filtre);
}

export function rechercher<T extends ValeursFiche>(fiches: readonly T[], recherche: string): T[] {
  const cherche = normaliserRecherche(recherche);
  if (cherche === '') return [...fiches];
  return fiches.filter((f) => texteRechercheFiche(f).includes(cherche));
}

export type GenreTri = 'nombre' | 'date' | 'texte';

export function genreTri(champ: DefinitionChamp | undefined): GenreTri {
  if (!champ) return 'texte';
  if (estChampMonetaire(champ) || champ.type === 'entier') return 'nombre';
  return champ.type === 'date' ? 'date' : 'texte';
}

const FORME_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;

/** "28/11/2026" as "2026-11-28"; other texts unchanged. */
export function cleTriDate(valeur: unknown): string {
  const texte = texteValeur(valeur);
  const m = FORME_DATE.exec(texte);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : texte;
}

const collateur = new Intl.Collator('fr');

function comparerTextes(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Stable sort by one column; records that compare equal keep their order. */
export function trier<T extends ValeursFiche>(
  fiches: readonly T[],
  champ: DefinitionChamp | undefined,
  cle: string,
  sens: SensTri,
): T[] {
  const genre = genreTri(champ);
  const signe = sens === 'desc' ? -1 : 1;
  const decorees = fiches.map((fiche, i) => {
    const valeur = fiche[cle];
    if (genre === 'nombre') return { fiche, i, nombre: n(valeur), texte: '' };
    const texte = genre === 'date' ? cleTriDate(valeur) : texteValeur(valeur);
    return { fiche, i, nombre: 0, texte };
  });
  const comparer =
    genre === 'nombre'
      ? (a: (typeof decorees)[0], b: (typeof decorees)[0]) => a.nombre - b.nombre
      : genre === 'date'
        ? (a: (typeof decorees)[0], b: (typeof decorees)[0]) => comparerTextes(a.texte, b.texte)
        : (a: (typeof decorees)[0], b: (typeof decorees)[0]) => collateur.compare(a.texte, b.texte);
  decorees.sort((a, b) => signe * comparer(a, b) || a.i - b.i);
  return decorees.map((d) => d.fiche);
}

export function champDeModule(module: DefinitionModule, cle: string): DefinitionChamp | undefined {
  return module.champs.find((c) => c.cle === cle);
}

// The loaded list keeps its identity while the store's table is unchanged: its sorted views
// are kept beside it, so opening the screen again does not sort again.
const triees = new WeakMap<object, Map<string, readonly ValeursFiche[]>>();

/** The records sorted by the chosen column, or as they are when no sort is set. */
export function trierSelon<T extends ValeursFiche>(
  module: DefinitionModule,
  fiches: readonly T[],
  criteres: Pick<CriteresListe, 'triColonne' | 'triSens'>,
): readonly T[] {
  if (!criteres.triColonne) return fiches;
  const cle = `${module.id}|${criteres.triColonne}|${criteres.triSens}`;
  let vues = triees.get(fiches);
  if (!vues) {
    vues = new Map();
    triees.set(fiches, vues);
  }
  const connue = vues.get(cle);
  if (connue) return connue as readonly T[];
  const champ = champDeModule(module, criteres.triColonne);
  const resultat = trier(fiches, champ, criteres.triColonne, criteres.triSens);
  vues.set(cle, resultat);
  return resultat;
}

/**
 * Status filter, search and sort of records already ordered by modification. Filtering keeps
 * the order and the sort is stable, so sorting first gives the same list; the screen keeps the
 * sorted records and filters them on every keystroke.
 */
export function listeVisible<T extends ValeursFiche>(
  module: DefinitionModule,
  fiches: readonly T[],
  criteres: CriteresListe,
): T[] {
  const triees = trierSelon(module, fiches, criteres);
  return rechercher(filtrerStatut(triees, criteres.filtreStatut), criteres.recherche);
}

/** A header click: the same column reverses the direction, another sorts ascending. */
export function triApresClic(
  criteres: Pick<CriteresListe, 'triColonne' | 'triSens'>,
  cle: string,
): { triColonne: string; triSens: SensTri } {
  if (criteres.triColonne === cle) {
    return { triColonne: cle, triSens: criteres.triSens === 'asc' ? 'desc' : 'asc' };
  }
  return { triColonne: cle, triSens: 'asc' };
}

export function estExemple(fiche: ValeursFiche): boolean {
  return fiche.est_exemple === true;
}

export interface IndicateurAffiche {
  readonly libelle: string;
  readonly valeur: number;
  readonly texte: string;
}

/**
 * Indicators over the visible records without the examples, or over all visible records when
 * only examples are visible.
 */
export function indicateursVisibles(
  module: DefinitionModule,
  visibles: readonly ValeursFiche[],
  devise?: string,
): IndicateurAffiche[] {
  const reelles = visibles.filter((f) => !estExemple(f));
  const base = reelles.length > 0 ? reelles : visibles;
  return module.indicateurs.map((indicateur) => {
    const valeur = valeurIndicateur(indicateur, base);
    const texte = indicateur.estMontant ? formatMontant(valeur, devise) : String(valeur);
    return { libelle: indicateur.libelle, valeur, texte };
  });
}

/** "{n} éléments" / "{n} élément", then " (exemples)" and " · Lecture seule" as they apply. */
export function ligneCompte(visibles: readonly ValeursFiche[], lectureSeule: boolean): string {
  const nombre = visibles.length;
  let ligne = `${nombre} ${nombre > 1 ? 'éléments' : 'élément'}`;
  if (nombre > 0 && visibles.every(estExemple)) ligne += ' (exemples)';
  if (lectureSeule) ligne += ' · Lecture seule';
  return ligne;
}

/** How a list or detail cell shows a value: money-like fields in the money format. */
export function texteCellule(
  champ: DefinitionChamp | undefined,
  valeur: unknown,
  devise?: string,
): string {
  if (estChampMonetaire(champ)) return formatMontant(valeur, devise);
  return texteValeur(valeur);
}

const CLES_NOM_AFFICHE = [
  'numero_evenement',
  'numero_contrat',
  'immatriculation',
  'nom_complet',
  'designation',
  'libelle',
  'numero_dossier',
  'code_client',
  'code_produit',
  'reference_article',
  'numero',
  'id',
];

/** The first non-empty value, trimmed, among the display-name keys. */
export function nomAffiche(fiche: ValeursFiche): string {
  for (const cle of CLES_NOM_AFFICHE) {
    const texte = texteValeur(fiche[cle]).trim();
    if (texte !== '') return texte;
  }
  return '';
}
