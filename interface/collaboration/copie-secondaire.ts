// A secondary device's copy of the published data as the server last sent it, before the offline
// queue is laid on top: the revision it stands for, the module tables, the settings and the
// session account. A whole answer replaces the copy; an answer of the changes since the copy's
// revision updates it record by record. Anything that does not read as exactly one of those
// gives no copy, and the caller asks for the whole data again.

import { TABLES_MODULES } from '../domaine/catalogue';
import type { Fiche } from '../domaine/types';
import type { TablesCollaboration } from './types';

export interface CopieSnapshot {
  /** The revision to name in the next request; null when the answer gave none usable. */
  readonly revision: number | null;
  /** Every module table; an array is replaced, never changed in place. */
  readonly tables: Readonly<TablesCollaboration>;
  readonly structure: unknown;
  readonly compte: unknown;
}

type Objet = Record<string, unknown>;

function objet(valeur: unknown): Objet | null {
  return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur)
    ? (valeur as Objet)
    : null;
}

function revisionDe(valeur: unknown): number | null {
  return typeof valeur === 'number' && Number.isSafeInteger(valeur) && valeur >= 0 ? valeur : null;
}

const estFiche = (valeur: unknown) => objet(valeur) !== null;

/** The records of a list (none when it is not a list): the list itself when every entry is one. */
export function fichesDe(valeur: unknown): Fiche[] {
  if (!Array.isArray(valeur)) return [];
  return (valeur.every(estFiche) ? valeur : valeur.filter(estFiche)) as Fiche[];
}

/** The copy a whole answer gives: every module table, empty when missing or not a list. */
export function copieEntiere(corps: Objet): CopieSnapshot {
  const source = objet(corps.tables) ?? {};
  const tables: TablesCollaboration = {};
  for (const table of TABLES_MODULES) tables[table] = fichesDe(source[table]);
  return {
    revision: revisionDe(corps.revision),
    tables,
    structure: corps.structure,
    compte: corps.compte,
  };
}

interface ChangementsTable {
  maj: Fiche[];
  supprimes: string[];
}

/** One table's `{maj, supprimes}`, or null when either list is missing or holds an odd entry. */
function changementsDe(valeur: unknown): ChangementsTable | null {
  const c = objet(valeur);
  if (!c || !Array.isArray(c.maj) || !Array.isArray(c.supprimes)) return null;
  const maj = c.maj as unknown[];
  const supprimes = c.supprimes as unknown[];
  if (!maj.every((f) => typeof objet(f)?.id === 'string' && (f as Fiche).id !== '')) return null;
  if (!supprimes.every((id) => typeof id === 'string')) return null;
  return { maj: maj as Fiche[], supprimes: supprimes as string[] };
}

/** A new array: the listed ids removed, then each record replacing the one with its id, or last. */
function appliquerTable(liste: readonly Fiche[], c: ChangementsTable): Fiche[] {
  const retires = new Set(c.supprimes);
  const resultat = retires.size > 0 ? liste.filter((f) => !retires.has(f.id)) : [...liste];
  const positions = new Map<string, number>();
  resultat.forEach((f, i) => positions.set(f.id, i));
  for (const fiche of c.maj) {
    const i = positions.get(fiche.id);
    if (i !== undefined) resultat[i] = fiche;
    else positions.set(fiche.id, resultat.push(fiche) - 1);
  }
  return resultat;
}

/**
 * The copy after the changes since its revision, or null when the answer cannot be applied to
 * it with certainty: no copy or no revision held, `depuis` other than the held revision, a new
 * revision behind it, or a table's changes that do not read as lists of records and ids. Tables
 * without changes keep their arrays.
 */
export function copieApresChangements(
  copie: CopieSnapshot | null,
  corps: Objet,
): CopieSnapshot | null {
  if (!copie || copie.revision === null) return null;
  const depuis = revisionDe(corps.depuis);
  const revision = revisionDe(corps.revision);
  if (depuis !== copie.revision || revision === null || revision < depuis) return null;
  const changees = objet(corps.tables);
  if (!changees) return null;
  const tables: TablesCollaboration = { ...copie.tables };
  for (const [table, valeur] of Object.entries(changees)) {
    const c = changementsDe(valeur);
    if (!c) return null;
    // Tables other than the modules' are not held, as in a whole answer.
    if (Object.hasOwn(tables, table) && (c.maj.length > 0 || c.supprimes.length > 0))
      tables[table] = appliquerTable(tables[table], c);
  }
  return {
    revision,
    tables,
    structure: 'structure' in corps ? corps.structure : copie.structure,
    compte: objet(corps.compte) ? corps.compte : copie.compte,
  };
}

/**
 * The copy after any 200 answer of the snapshot route: changes (`complet` false) are applied to
 * the held copy; every other answer is whole and replaces it. Null: ask for the whole data.
 */
export function copieApresReponse(copie: CopieSnapshot | null, corps: Objet): CopieSnapshot | null {
  try {
    return corps.complet === false ? copieApresChangements(copie, corps) : copieEntiere(corps);
  } catch {
    return null;
  }
}
