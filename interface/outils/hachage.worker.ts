// One slow hash off the main thread, for pages without Web Crypto (a phone on plain http):
// PBKDF2-HMAC-SHA-256 in pure JavaScript. Receives {motDePasse, sel, iterations} as bytes and
// answers {octets} or {erreur}.

import { pbkdf2 } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';

interface Demande {
  motDePasse: Uint8Array;
  sel: Uint8Array;
  iterations: number;
}

self.onmessage = (e: MessageEvent<Demande>) => {
  try {
    const { motDePasse, sel, iterations } = e.data;
    const octets = pbkdf2(sha256, motDePasse, sel, { c: iterations, dkLen: 32 });
    self.postMessage({ octets });
  } catch (erreur) {
    self.postMessage({ erreur: erreur instanceof Error ? erreur.message : String(erreur) });
  }
};
