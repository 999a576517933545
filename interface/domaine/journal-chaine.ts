// The audit journal's hash chain as pure functions: the chain text of an entry, its SHA-256
// fingerprint and the walk that verifies a list of entries given in chain order.

import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, utf8ToBytes } from '@noble/hashes/utils.js';

/** One journal entry as stored in the `journal` table. */
export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

export interface ResultatVerification {
  intact: boolean;
  total: number;
  anomalieIndex?: number;
}

/** Previous hash of the first entry. */
export const GENESE = '0'.repeat(64);

type ChampsChaines = Pick<
  EntreeJournal,
  'hash_precedent' | 'horodatage' | 'utilisateur' | 'action' | 'cible' | 'details'
>;

/** The six chained values joined with "|". */
export function texteChaine(e: ChampsChaines): string {
  return [e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].join('|');
}

/**
 * SHA-256 of the UTF-8 text as 64 lowercase hex digits, computed synchronously. Used inside
 * store transactions, which commit as soon as the code awaits anything but a database request.
 */
export function empreinteSha256Sync(texte: string): string {
  return bytesToHex(sha256(utf8ToBytes(texte)));
}

/**
 * SHA-256 of the UTF-8 text as 64 lowercase hex digits, by Web Crypto where the page has it
 * (secure contexts), otherwise by the same synchronous code as inside transactions.
 */
export async function empreinteSha256(texte: string): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) return empreinteSha256Sync(texte);
  const octets = new Uint8Array(await subtle.digest('SHA-256', new TextEncoder().encode(texte)));
  return bytesToHex(octets);
}

/** Chain order: ascending `horodatage`, ties by ascending `id` (the store's key order). */
export function comparerOrdreChaine(a: EntreeJournal, b: EntreeJournal): number {
  if (a.horodatage !== b.horodatage) return a.horodatage < b.horodatage ? -1 : 1;
  if (a.id === b.id) return 0;
  return a.id < b.id ? -1 : 1;
}

/**
 * The `horodatage` of a new entry: now, or one millisecond after the chain head when now is
 * not later, so that the order the entries are read in is always the order they were chained.
 */
export function horodatageSuivant(maintenant: Date, precedent: string | undefined): string {
  let ms = maintenant.getTime();
  const msPrecedent = precedent === undefined ? Number.NaN : Date.parse(precedent);
  if (Number.isFinite(msPrecedent) && ms <= msPrecedent) ms = msPrecedent + 1;
  return new Date(ms).toISOString();
}

/** A complete entry chained after `hashPrecedent`. */
export function construireEntree(
  champs: Omit<EntreeJournal, 'hash_precedent' | 'hash_courant'>,
  hashPrecedent: string,
): EntreeJournal {
  const sansHash = { ...champs, hash_precedent: hashPrecedent };
  return { ...sansHash, hash_courant: empreinteSha256Sync(texteChaine(sansHash)) };
}

/** Walks entries given in chain order; reports the position of the first bad entry. */
export function verifierChaine(entrees: readonly EntreeJournal[]): ResultatVerification {
  const total = entrees.length;
  let attendu = GENESE;
  for (let i = 0; i < total; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu) return { intact: false, total, anomalieIndex: i };
    if (empreinteSha256Sync(texteChaine(e)) !== e.hash_courant) {
      return { intact: false, total, anomalieIndex: i };
    }
    attendu = e.hash_courant;
  }
  return { intact: true, total };
}
