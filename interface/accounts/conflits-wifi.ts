// The meeting point between the secondary device's collaboration client and the conflict
// dialog: the client plugs in the three operations a resolution needs (it keeps the conflicts
// it meets itself). The dialog only calls them; the client implements them.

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
  /**
   * The conflict is settled: removes from the offline queue every queued change of this table
   * for this record id, and the conflict the device kept for it.
   */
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

/** Plugged in by the client while a collaboration session is open; null unplugs. */
export function brancherConflitsWifi(ops: OperationsConflitsWifi | null): void {
  operations = ops;
}

/** The plugged operations, or null on a device without a collaboration session. */
export function operationsConflitsWifi(): OperationsConflitsWifi | null {
  return operations;
}
