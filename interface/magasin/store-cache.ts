// Change counters per table and the in-memory copies of the module tables. Only the store's
// own write paths change them, once their transaction has committed, so a copy is always the
// committed content of its table.

import type { Fiche } from '../domaine/types';

/** A record as handed out from a copy: frozen, shared by every reader. */
export type FicheLue = Readonly<Fiche>;

const compteurs = new Map<string, number>();
const copies = new Map<string, Map<string, FicheLue>>();
const tableaux = new Map<string, readonly FicheLue[]>();

/** How many committed writes the table has seen; compare two values to know if it changed. */
export function compteurTable(table: string): number {
  return compteurs.get(table) ?? 0;
}

function figer(fiche: Fiche): FicheLue {
  return Object.isFrozen(fiche) ? fiche : Object.freeze(fiche);
}

/** The table's copy as one frozen array, the same array as long as the table has not changed. */
export function copieTable(table: string): readonly FicheLue[] | undefined {
  const copie = copies.get(table);
  if (!copie) return undefined;
  let tableau = tableaux.get(table);
  if (!tableau) {
    tableau = Object.freeze(Array.from(copie.values()));
    tableaux.set(table, tableau);
  }
  return tableau;
}

/** One record of the table's copy: undefined when absent, null when the table has no copy. */
export function ficheCopiee(table: string, id: string): FicheLue | undefined | null {
  const copie = copies.get(table);
  return copie ? copie.get(id) : null;
}

/**
 * Keeps what a whole-table read returned, unless a write committed since the read began (the
 * read may then predate it). Returns the records, frozen, either way.
 */
export function installerCopie(
  table: string,
  fiches: Fiche[],
  compteurAvantLecture: number,
): readonly FicheLue[] {
  const figees = fiches.map(figer);
  if (compteurTable(table) !== compteurAvantLecture) return Object.freeze(figees);
  copies.set(table, new Map(figees.map((f) => [f.id, f])));
  const tableau = Object.freeze(figees);
  tableaux.set(table, tableau);
  return tableau;
}

/** A committed change of one table: records written, ids deleted, or the whole content replaced. */
export interface Changement {
  ecrites?: readonly Fiche[];
  supprimees?: readonly string[];
  remplacement?: boolean;
}

export function appliquerChangement(table: string, changement: Changement): void {
  compteurs.set(table, compteurTable(table) + 1);
  tableaux.delete(table);
  let copie = copies.get(table);
  if (changement.remplacement) {
    copie = new Map();
    copies.set(table, copie);
  }
  if (!copie) return;
  for (const id of changement.supprimees ?? []) copie.delete(id);
  for (const fiche of changement.ecrites ?? []) copie.set(fiche.id, figer({ ...fiche }));
}

/** Drops the copy of a table changed elsewhere (another window), and counts it as a change. */
export function invaliderTable(table: string): void {
  compteurs.set(table, compteurTable(table) + 1);
  tableaux.delete(table);
  copies.delete(table);
}

/** Drops every copy (the database was closed or switched); counters move on. */
export function invaliderTout(): void {
  for (const table of new Set([...compteurs.keys(), ...copies.keys()])) invaliderTable(table);
}
