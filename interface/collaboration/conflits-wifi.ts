// The meeting point between the secondary device's collaboration client and the conflict
// dialog: the client reports the version conflicts (HTTP 409) it meets, and plugs in the three
// operations a resolution needs. The dialog only calls them; the client implements them.

import type { ConflitSync } from '../accounts/sync-paquet';
import type { Fiche } from '../records/types';

/** What the collaboration client does for a "wifi" conflict's resolution. */
export interface OperationsConflitsWifi {
  /**
   * Sends the local record as a forced change: a new `op_uuid`, type "upsert", the table, the
   * record, `base_version` = the given version, `cree_le` = now, the force flag set.
   */
  envoyerForce(table: string, fiche: Fiche, baseVersion: number): Promise<void>;
  /** Removes from the offline queue every queued change of this table for this record id. */
  nettoyerFile(table: string, id: string): void | Promise<void>;
  /** Refreshes the device's data from the server's snapshot. */
  rafraichir(): Promise<void>;
}

let operations: OperationsConflitsWifi | null = null;
const abonnes = new Set<(conflit: ConflitSync) => void>();

/** Plugged in by the client while a collaboration session is open; null unplugs. */
export function brancherConflitsWifi(ops: OperationsConflitsWifi | null): void {
  operations = ops;
}

/** The plugged operations, or null on a device without a collaboration session. */
export function operationsConflitsWifi(): OperationsConflitsWifi | null {
  return operations;
}

/** The client reports a conflict: the local record and the server's current one. */
export function signalerConflitWifi(table: string, local: Fiche, distant: Fiche): void {
  const conflit: ConflitSync = { table, id: local.id, local, distant, source: 'wifi' };
  for (const abonne of abonnes) abonne(conflit);
}

/** The shell listens for reported conflicts; returns the function that stops listening. */
export function ecouterConflitsWifi(abonne: (conflit: ConflitSync) => void): () => void {
  abonnes.add(abonne);
  return () => abonnes.delete(abonne);
}
