// Deletion markers as values: reading the stored list, and merging markers into it by
// (table, id) in insertion order with the newest 2000 kept.

import { MAX_TOMBSTONES } from './store-schema';

export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

/** The stored value as a list of markers: empty when it is not a list; non-objects dropped. */
export function listeTombstones(valeur: unknown): Tombstone[] {
  if (!Array.isArray(valeur)) return [];
  return valeur.filter((t): t is Tombstone => typeof t === 'object' && t !== null);
}

function cle(t: Tombstone): string {
  return `${t.table}|${t.id}`;
}

/**
 * The stored markers with the incoming ones set under their "{table}|{id}" key: a key already
 * present keeps its place and takes the new value, a new key goes last; the last 2000 remain.
 */
export function fusionnerListes(
  stockees: readonly Tombstone[],
  entrantes: readonly Tombstone[],
): Tombstone[] {
  const carte = new Map<string, Tombstone>();
  for (const t of stockees) carte.set(cle(t), t);
  for (const t of entrantes) carte.set(cle(t), t);
  return [...carte.values()].slice(-MAX_TOMBSTONES);
}

/** The markers without the one of this record, or null when it had none. */
export function retirerTombstone(
  liste: readonly Tombstone[],
  table: string,
  id: string,
): Tombstone[] | null {
  const reste = liste.filter((t) => !(t.table === table && t.id === id));
  return reste.length === liste.length ? null : reste;
}
