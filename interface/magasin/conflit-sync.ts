// A pending conflict, as a sync package and the Wi-Fi sharing both meet it: the same record
// changed on both sides at the same version, or deleted here and changed there.

import { listeTombstones, type Tombstone } from './store-tombstones';
import type { Fiche } from '../domaine/types';

export type SourceConflit = 'paquet' | 'wifi';

/** One pending conflict: the same record changed on both sides at the same version. */
export interface ConflitSync {
  table: string;
  id: string;
  local: Fiche;
  distant: Fiche;
  source: SourceConflit;
  /** The device the package came from, when it named one. */
  appareil?: string;
  /**
   * Set when the record is deleted here and was changed on the other device after the deletion
   * (`local` then holds only the id): keep it deleted, or bring the other device's version back.
   */
  supprimee?: Tombstone;
  /** Why the last try to settle it failed (kept with it, shown again after a reload). */
  raison?: string;
  /** Set when this device could not keep it in its storage: it is lost if the page closes. */
  avisStockage?: string;
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** A conflict read back from storage, or null when the value is not one. */
export function conflitSyncDe(v: unknown): ConflitSync | null {
  if (!estObjet(v)) return null;
  const { table, id, local, distant, source, appareil, supprimee, raison } = v;
  if (typeof table !== 'string' || typeof id !== 'string' || id === '') return null;
  if (!estObjet(local) || !estObjet(distant)) return null;
  if (source !== 'wifi' && source !== 'paquet') return null;
  const marque = listeTombstones([supprimee])[0];
  return {
    table,
    id,
    local: local as unknown as Fiche,
    distant: distant as unknown as Fiche,
    source,
    ...(typeof appareil === 'string' ? { appareil } : {}),
    ...(marque ? { supprimee: marque } : {}),
    ...(typeof raison === 'string' && raison !== '' ? { raison } : {}),
  };
}

/** Whether two conflicts are about the same record. */
export function memeFiche(
  a: Pick<ConflitSync, 'table' | 'id'>,
  b: Pick<ConflitSync, 'table' | 'id'>,
) {
  return a.table === b.table && a.id === b.id;
}

/** The conflict as it is stored: what only this page's life knows is left out. */
export function conflitAStocker(c: ConflitSync): ConflitSync {
  const stocke = { ...c };
  delete stocke.avisStockage;
  return stocke;
}
