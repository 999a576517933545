// The meeting point between the secondary device's collaboration client and the conflict
// dialog: the client reports the version conflicts (HTTP 409) it meets, and plugs in the three
// operations a resolution needs. The dialog only calls them; the client implements them.

import type { ConflitSync } from '../magasin/conflit-sync';
import type { Fiche } from '../domaine/types';

/** What the collaboration client does for a "wifi" conflict's resolution. */
export interface OperationsConflitsWifi {
  /**
   * Sends the local record against the version the dialog showed: a new `op_uuid`, type
   * "upsert", the table, the record, `base_version` = that version, `cree_le` = now. Rejects
   * when it did not reach the server or was refused (an Error with the French reason), and with
   * `ConflitWifiRenouvele` when the server holds a newer version than the one shown.
   */
  envoyerVersion(table: string, fiche: Fiche, baseVersion: number): Promise<void>;
  /** Removes from the offline queue every queued change of this table for this record id. */
  nettoyerFile(table: string, id: string): void | Promise<void>;
  /** Refreshes the device's data from the server's snapshot. */
  rafraichir(): Promise<void>;
}

/** The record changed again on the server while the dialog was open: its newest version. */
export class ConflitWifiRenouvele extends Error {
  readonly distant: Fiche;

  constructor(message: string, distant: Fiche) {
    super(message);
    this.distant = distant;
  }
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
