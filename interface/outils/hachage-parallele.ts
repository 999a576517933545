// PBKDF2-HMAC-SHA-256 where the page has no Web Crypto (a secondary device opened over plain
// http on the local network is not a secure context). Each derivation runs in its own Web
// Worker, so the hashes of one login run side by side on a phone's cores and the page stays
// responsive; without workers the pure-JS derivation runs on the page, yielding as it goes.

import { pbkdf2Async } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';

export const OCTETS_DERIVES = 32;

/** The pure-JS derivation on the calling thread (asynchronous: it yields to the event loop). */
export function deriverPbkdf2Pur(
  motDePasse: Uint8Array,
  sel: Uint8Array,
  iterations: number,
): Promise<Uint8Array> {
  return pbkdf2Async(sha256, motDePasse, sel, { c: iterations, dkLen: OCTETS_DERIVES });
}

function creerTravailleur(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    return new Worker(new URL('./hachage.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
}

/**
 * The derivation in a fresh worker, ended once it answered. A worker that cannot start or
 * fails to load falls back to the page.
 */
export function deriverPbkdf2Parallele(
  motDePasse: Uint8Array,
  sel: Uint8Array,
  iterations: number,
): Promise<Uint8Array> {
  const travailleur = creerTravailleur();
  if (!travailleur) return deriverPbkdf2Pur(motDePasse, sel, iterations);
  return new Promise<Uint8Array>((resolve, reject) => {
    const finir = () => travailleur.terminate();
    travailleur.onmessage = (e: MessageEvent<{ octets?: Uint8Array; erreur?: string }>) => {
      finir();
      if (e.data.octets) resolve(new Uint8Array(e.data.octets));
      else reject(new Error(e.data.erreur ?? "Calcul de l'empreinte impossible."));
    };
    travailleur.onerror = (e) => {
      e.preventDefault();
      finir();
      deriverPbkdf2Pur(motDePasse, sel, iterations).then(resolve, reject);
    };
    travailleur.postMessage({ motDePasse, sel, iterations });
  });
}
