// A secondary device's view of the data: the snapshot's module tables with the changes still
// waiting in the offline queue laid on top, so that pending local work stays visible.

import { TABLES_MODULES } from '../records/catalogue';
import type { Fiche } from '../records/types';
import type { RequeteChangement, TablesCollaboration } from './types';

function fichesDe(valeur: unknown): Fiche[] {
  return Array.isArray(valeur)
    ? (valeur.filter((f) => typeof f === 'object' && f !== null) as Fiche[])
    : [];
}

/** Applies one change to copies of the tables: an upsert replaces or goes first, a delete removes. */
export function appliquerRequete(tables: TablesCollaboration, r: RequeteChangement): void {
  const liste = tables[r.table];
  if (!liste) return;
  if (r.type === 'upsert' && r.record && typeof r.record.id === 'string') {
    const fiche = r.record as unknown as Fiche;
    const i = liste.findIndex((f) => f.id === fiche.id);
    if (i >= 0) liste[i] = fiche;
    else liste.unshift(fiche);
  } else if (r.type === 'delete' && typeof r.id === 'string') {
    tables[r.table] = liste.filter((f) => f.id !== r.id);
  }
}

/** Every module table from the snapshot (empty when missing), with the queue applied in order. */
export function tablesAvecFile(
  snapshot: unknown,
  file: readonly RequeteChangement[],
): TablesCollaboration {
  const source =
    typeof snapshot === 'object' && snapshot !== null ? (snapshot as Record<string, unknown>) : {};
  const tables: TablesCollaboration = {};
  for (const table of TABLES_MODULES) tables[table] = [...fichesDe(source[table])];
  for (const r of file) appliquerRequete(tables, r);
  return tables;
}
