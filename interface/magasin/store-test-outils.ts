// Test helpers for the store: a fresh in-memory database per test and small record factories.

import { IDBFactory, IDBKeyRange } from 'fake-indexeddb';
import { configurerMagasin, magasin } from './store-base';
import type { EntreeJournal } from '../domaine/journal-chaine';

/** Points the store at a new, empty in-memory database. */
export function nouveauMagasin(): void {
  configurerMagasin({ indexedDB: new IDBFactory(), IDBKeyRange });
}

export const T1 = 'contrats_gardiennage';
export const T2 = 'agents_plannings';

export function ficheModule1(valeurs: Record<string, unknown> = {}): Record<string, unknown> {
  return { numero_contrat: 'CTR-0001', nom_client: 'Résidence Les Palmiers', ...valeurs };
}

/** The journal as stored, in chain order. */
export function journalBrut(): Promise<EntreeJournal[]> {
  return magasin().table<EntreeJournal>('journal').orderBy('horodatage').toArray();
}

/** The table as stored, by id, bypassing the in-memory copy. */
export async function tableBrute(table: string): Promise<Record<string, unknown>[]> {
  return magasin().table(table).toArray();
}
