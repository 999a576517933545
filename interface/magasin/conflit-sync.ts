// A pending conflict, as a sync package and the Wi-Fi sharing both meet it: the same record
// changed on both sides at the same version, or deleted here and changed there.

import type { Tombstone } from './store-tombstones';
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
}
