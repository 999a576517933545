// Salts and slow hashes of PINs and passwords: PBKDF2 with HMAC-SHA-256, written as lowercase
// hex. Every derivation goes through `deriverPbkdf2`, the one place that picks the engine: Web
// Crypto when the page has it, else the pure-JS derivation in a worker (a phone on plain http).

import { deriverPbkdf2Parallele } from '../outils/hachage-parallele';

export const ITERATIONS_PBKDF2 = 600000;
export const OCTETS_SEL = 16;
export const BITS_EMPREINTE = 256;

const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, '0'));

export function versHex(octets: Uint8Array): string {
  let texte = '';
  for (const o of octets) texte += HEX[o];
  return texte;
}

/** Two hex digits per byte; anything else is refused. */
export function depuisHex(hex: string): Uint8Array<ArrayBuffer> {
  if (hex.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(hex)) {
    throw new Error('Sel hexadécimal invalide.');
  }
  const octets = new Uint8Array(hex.length / 2);
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return octets;
}

/** `octets` cryptographically random bytes as lowercase hex. */
export function genererSelHex(octets: number = OCTETS_SEL): string {
  const sel = new Uint8Array(octets);
  crypto.getRandomValues(sel);
  return versHex(sel);
}

async function deriverPbkdf2(
  motDePasse: Uint8Array<ArrayBuffer>,
  sel: Uint8Array<ArrayBuffer>,
  iterations: number,
): Promise<Uint8Array> {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) return deriverPbkdf2Parallele(motDePasse, sel, iterations);
  const cle = await subtle.importKey('raw', motDePasse, 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: sel, iterations },
    cle,
    BITS_EMPREINTE,
  );
  return new Uint8Array(bits);
}

/**
 * PBKDF2-HMAC-SHA-256 of the UTF-8 secret with the hex-decoded salt: 64 lowercase hex digits.
 * Calls started together run side by side when the derivation runs in workers.
 */
export async function hacherSecret(
  secret: string,
  selHex: string,
  iterations: number = ITERATIONS_PBKDF2,
): Promise<string> {
  const sel = depuisHex(selHex);
  return versHex(await deriverPbkdf2(new TextEncoder().encode(secret), sel, iterations));
}

/** What a PIN field keeps of a typed text: its digits, in order, at most 6. */
export function chiffresPin(texte: string): string {
  return texte.replace(/\D/g, '').slice(0, 6);
}

export function estPinValide(pin: string): boolean {
  return /^\d{6}$/.test(pin);
}
