// A secondary device's view of the data: the snapshot's module tables with the changes still
// waiting in the offline queue laid on top, so that pending local work stays visible.

import { TABLES_MODULES } from '../domaine/catalogue';
import type { Fiche } from '../domaine/types';
import { fichesDe } from './copie-secondaire';
import type { RequeteChangement, TablesCollaboration } from './types';

/** Applies one change to copies of the tables: an upsert replaces or goes first, a delete removes. */
export function appliquerRequete(tables: TablesCollaboration, r: RequeteChangement): void {
  const liste = Object.hasOwn(tables, r.table) ? tables[r.table] : undefined;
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

/**
 * Every module table from the snapshot (empty when missing), with the queue applied in order.
 * A table the queue does not touch is the snapshot's own array: neither is ever changed in place.
 */
export function tablesAvecFile(
  snapshot: unknown,
  file: readonly RequeteChangement[],
): TablesCollaboration {
  const source =
    typeof snapshot === 'object' && snapshot !== null ? (snapshot as Record<string, unknown>) : {};
  const tables: TablesCollaboration = {};
  for (const table of TABLES_MODULES) tables[table] = fichesDe(source[table]);
  const copiees = new Set<string>();
  for (const r of file) {
    if (!copiees.has(r.table) && Object.hasOwn(tables, r.table)) {
      tables[r.table] = [...tables[r.table]];
      copiees.add(r.table);
    }
    appliquerRequete(tables, r);
  }
  return tables;
}
