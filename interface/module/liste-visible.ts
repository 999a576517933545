// The visible list of a module screen as functions of values: status filter, accent-insensitive
// search over every value, stable sorts by field kind, indicators and the header count line.

import { estChampMonetaire } from '../documents/composition';
import type { DefinitionChamp, DefinitionModule, SensTri } from '../domaine/catalogue';
import { n, valeurIndicateur } from '../domaine/catalogue';
import { DEVISE_DEFAUT, formatMontant } from '../domaine/nombres';
import type { ValeursFiche } from '../domaine/types';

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

function cleModification(fiche: ValeursFiche): string {
  return texteValeur(fiche.modifie_le);
}

function indices(nombre: number): number[] {
  const ordre: number[] = [];
  for (let i = 0; i < nombre; i++) ordre.push(i);
  return ordre;
}

/** Positions compared by `modifie_le` descending (text order of the ISO times), then position. */
function comparerModification(cles: readonly string[], a: number, b: number): number {
  const ca = cles[a];
  const cb = cles[b];
  return ca < cb ? 1 : ca > cb ? -1 : a - b;
}

/** The records ordered by `modifie_le` descending; records modified together keep their order. */
export function ordonnerParModification<T extends ValeursFiche>(fiches: readonly T[]): T[] {
  const cles = fiches.map(cleModification);
  const ordre = indices(fiches.length);
  ordre.sort((a, b) => comparerModification(cles, a, b));
  return ordre.map((i) => fiches[i]);
}

/** The records of the status; the list itself when every status shows. */
export function filtrerStatut<T extends ValeursFiche>(
  fiches: readonly T[],
  filtre: string,
): readonly T[] {
  if (filtre === FILTRE_TOUS) return fiches;
  return fiches.filter((f) => texteValeur(f.statut) === filtre);
}

/** The records whose text holds the search; the list itself when the search is blank. */
export function rechercher<T extends ValeursFiche>(
  fiches: readonly T[],
  recherche: string,
): readonly T[] {
  const cherche = normaliserRecherche(recherche);
  if (cherche === '') return fiches;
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
  if (!FORME_DATE.test(texte)) return texte;
  return `${texte.slice(6)}-${texte.slice(3, 5)}-${texte.slice(0, 2)}`;
}

const collateur = new Intl.Collator('fr');

type Comparaison = (a: number, b: number) => number;

function comparerTextes(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Compares two positions of the list by the column's values, ascending. */
function comparaisonColonne(
  fiches: readonly ValeursFiche[],
  genre: GenreTri,
  cle: string,
): Comparaison {
  if (genre === 'nombre') {
    const nombres = Float64Array.from(fiches, (f) => n(f[cle]));
    return (a, b) => nombres[a] - nombres[b];
  }
  if (genre === 'date') {
    const dates = fiches.map((f) => cleTriDate(f[cle]));
    return (a, b) => comparerTextes(dates[a], dates[b]);
  }
  const textes = fiches.map((f) => texteValeur(f[cle]));
  return (a, b) => collateur.compare(textes[a], textes[b]);
}

/**
 * Sort by one column; records that compare equal come newest modification first, then in the
 * order given. One sort gives the same list as ordering by modification and then sorting that
 * stably by the column.
 */
export function trier<T extends ValeursFiche>(
  fiches: readonly T[],
  champ: DefinitionChamp | undefined,
  cle: string,
  sens: SensTri,
): T[] {
  const colonne = comparaisonColonne(fiches, genreTri(champ), cle);
  const signe = sens === 'desc' ? -1 : 1;
  const modifications = fiches.map(cleModification);
  const ordre = indices(fiches.length);
  ordre.sort((a, b) => signe * colonne(a, b) || comparerModification(modifications, a, b));
  return ordre.map((i) => fiches[i]);
}

export function champDeModule(module: DefinitionModule, cle: string): DefinitionChamp | undefined {
  return module.champs.find((c) => c.cle === cle);
}

// The loaded list keeps its identity while the store's table is unchanged: its ordered views
// are kept beside it, so opening the screen again does not sort again.
const vuesOrdonnees = new WeakMap<object, Map<string, readonly ValeursFiche[]>>();

function ordonner<T extends ValeursFiche>(
  module: DefinitionModule,
  fiches: readonly T[],
  criteres: Pick<CriteresListe, 'triColonne' | 'triSens'>,
): T[] {
  if (!criteres.triColonne) return ordonnerParModification(fiches);
  const champ = champDeModule(module, criteres.triColonne);
  return trier(fiches, champ, criteres.triColonne, criteres.triSens);
}

/**
 * The records sorted by the chosen column, newest modification first among equal values; by
 * modification alone when no sort is set.
 */
export function trierSelon<T extends ValeursFiche>(
  module: DefinitionModule,
  fiches: readonly T[],
  criteres: Pick<CriteresListe, 'triColonne' | 'triSens'>,
): readonly T[] {
  const cle = criteres.triColonne
    ? `${module.id}|${criteres.triColonne}|${criteres.triSens}`
    : 'modification';
  let vues = vuesOrdonnees.get(fiches);
  if (!vues) {
    vues = new Map();
    vuesOrdonnees.set(fiches, vues);
  }
  const connue = vues.get(cle);
  if (connue) return connue as readonly T[];
  const resultat = ordonner(module, fiches, criteres);
  vues.set(cle, resultat);
  return resultat;
}

/**
 * Sort, status filter and search of the loaded records. Filtering keeps the order, so sorting
 * first gives the same list; the screen keeps the sorted records and filters them on every
 * keystroke.
 */
export function listeVisible<T extends ValeursFiche>(
  module: DefinitionModule,
  fiches: readonly T[],
  criteres: CriteresListe,
): readonly T[] {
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

/**
 * The records that indicators, totals and statements count: the real ones, or the examples
 * when the list holds nothing else.
 */
export function fichesComptees<T extends ValeursFiche>(fiches: readonly T[]): readonly T[] {
  const reelles = fiches.filter((f) => !estExemple(f));
  return reelles.length > 0 ? reelles : fiches;
}

export interface IndicateurAffiche {
  readonly libelle: string;
  readonly valeur: number;
  readonly texte: string;
  /** The currency that ends `texte` when the indicator is an amount. */
  readonly devise?: string;
}

// A visible list keeps its identity while its records, sort, filter and search are unchanged:
// its indicators are computed once.
const indicateursCalcules = new WeakMap<object, Map<string, readonly IndicateurAffiche[]>>();

function calculerIndicateurs(
  module: DefinitionModule,
  visibles: readonly ValeursFiche[],
  devise: string | undefined,
): IndicateurAffiche[] {
  const base = fichesComptees(visibles);
  return module.indicateurs.map((indicateur) => {
    const valeur = valeurIndicateur(indicateur, base);
    if (!indicateur.estMontant)
      return { libelle: indicateur.libelle, valeur, texte: String(valeur) };
    const monnaie = devise || DEVISE_DEFAUT;
    return {
      libelle: indicateur.libelle,
      valeur,
      texte: formatMontant(valeur, monnaie),
      devise: monnaie,
    };
  });
}

/**
 * Indicators over the visible records without the examples, or over all visible records when
 * only examples are visible.
 */
export function indicateursVisibles(
  module: DefinitionModule,
  visibles: readonly ValeursFiche[],
  devise?: string,
): readonly IndicateurAffiche[] {
  const cle = `${module.id}|${devise ?? ''}`;
  let calcules = indicateursCalcules.get(visibles);
  if (!calcules) {
    calcules = new Map();
    indicateursCalcules.set(visibles, calcules);
  }
  let indicateurs = calcules.get(cle);
  if (!indicateurs) {
    indicateurs = calculerIndicateurs(module, visibles, devise);
    calcules.set(cle, indicateurs);
  }
  return indicateurs;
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
