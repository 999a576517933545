// The secondary device's offline queue: changes made while the collaboration server could not
// be reached, oldest first, kept in local storage until they are sent. One entry per `op_uuid`.

import type { RequeteChangement } from './types';

export const CLE_FILE_HORS_LIGNE = 'riviro-wifi-offline-queue';

/** The part of a key-value storage the queue uses (local storage in the page). */
export interface StockageCle {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
  removeItem?(cle: string): void;
}

export function stockageLocal(): StockageCle | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function estRequete(v: unknown): v is RequeteChangement {
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return false;
  const r = v as Record<string, unknown>;
  return (
    typeof r.op_uuid === 'string' &&
    r.op_uuid !== '' &&
    (r.type === 'upsert' || r.type === 'delete') &&
    typeof r.table === 'string'
  );
}

/** The stored queue; unreadable or non-array content reads as empty, odd entries are dropped. */
export function lireFileHorsLigne(stockage: StockageCle | null = stockageLocal()) {
  try {
    const valeur: unknown = JSON.parse(stockage?.getItem(CLE_FILE_HORS_LIGNE) ?? '[]');
    return Array.isArray(valeur) ? valeur.filter(estRequete) : [];
  } catch {
    return [];
  }
}

export function ecrireFileHorsLigne(
  file: readonly RequeteChangement[],
  stockage: StockageCle | null = stockageLocal(),
): void {
  try {
    stockage?.setItem(CLE_FILE_HORS_LIGNE, JSON.stringify(file));
  } catch {
    // A full or refused storage is ignored.
  }
}

/** The queue with `requete` appended, any older entry with the same `op_uuid` removed. */
export function fileAvec(
  file: readonly RequeteChangement[],
  requete: RequeteChangement,
): RequeteChangement[] {
  return [...file.filter((r) => r.op_uuid !== requete.op_uuid), requete];
}

export function ajouterAFileHorsLigne(
  requete: RequeteChangement,
  stockage: StockageCle | null = stockageLocal(),
): RequeteChangement[] {
  const file = fileAvec(lireFileHorsLigne(stockage), requete);
  ecrireFileHorsLigne(file, stockage);
  return file;
}

/** Whether a queued change concerns this record (an upsert of it or its deletion). */
export function concerne(r: RequeteChangement, table: string, id: string): boolean {
  if (r.table !== table) return false;
  return r.type === 'upsert' ? r.record?.id === id : r.id === id;
}

/** Removes every queued change of the table whose record has this id; returns the queue. */
export function retirerDeFile(
  table: string,
  id: string,
  stockage: StockageCle | null = stockageLocal(),
): RequeteChangement[] {
  const file = lireFileHorsLigne(stockage).filter((r) => !concerne(r, table, id));
  ecrireFileHorsLigne(file, stockage);
  return file;
}
