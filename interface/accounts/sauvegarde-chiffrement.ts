// Encryption of backups with Web Crypto: PBKDF2-HMAC-SHA-256 turns the passphrase into a
// non-extractable AES-256-GCM key, and every encryption takes a fresh 12-byte vector. The key
// derivation stands apart, so that a key derived once (and kept) encrypts later backups too.

import {
  ITERATIONS_SAUVEGARDE,
  OCTETS_IV,
  OCTETS_SEL_SAUVEGARDE,
  type EnveloppeOctets,
} from './sauvegarde-enveloppe';

export const LONGUEUR_MIN_PHRASE = 6;
export const ERREUR_PHRASE_CHIFFREMENT =
  'La phrase de sauvegarde doit contenir au moins 6 caractères.';

/** A derived key with the salt and iteration count it was derived with. */
export interface CleSauvegarde {
  cle: CryptoKey;
  sel: Uint8Array;
  iterations: number;
}

/** Whether a passphrase is long enough (counted in characters, not UTF-16 units). */
export function phraseSuffisante(phrase: string | null | undefined): boolean {
  return typeof phrase === 'string' && Array.from(phrase).length >= LONGUEUR_MIN_PHRASE;
}

function aleatoire(n: number): Uint8Array<ArrayBuffer> {
  return crypto.getRandomValues(new Uint8Array(n));
}

/** The bytes over a plain ArrayBuffer, as Web Crypto takes them (copied only when needed). */
function tampon(octets: Uint8Array): Uint8Array<ArrayBuffer> {
  return octets.buffer instanceof ArrayBuffer
    ? (octets as Uint8Array<ArrayBuffer>)
    : new Uint8Array(octets);
}

/** The AES-GCM key of 256 bits derived from the passphrase's UTF-8 bytes; not extractable. */
export async function deriverCleSauvegarde(
  phrase: string,
  sel: Uint8Array,
  iterations: number = ITERATIONS_SAUVEGARDE,
): Promise<CryptoKey> {
  const brute = await crypto.subtle.importKey(
    'raw',
    new TextEncoder().encode(phrase),
    'PBKDF2',
    false,
    ['deriveKey'],
  );
  return crypto.subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt: tampon(sel), iterations },
    brute,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

/** A key for new backups: a fresh 16-byte salt, then the derivation. Refuses a short phrase. */
export async function preparerCleSauvegarde(
  phrase: string,
  iterations: number = ITERATIONS_SAUVEGARDE,
): Promise<CleSauvegarde> {
  if (!phraseSuffisante(phrase)) throw new Error(ERREUR_PHRASE_CHIFFREMENT);
  const sel = aleatoire(OCTETS_SEL_SAUVEGARDE);
  return { cle: await deriverCleSauvegarde(phrase, sel, iterations), sel, iterations };
}

/** Encrypts bytes with a fresh vector; the output is the ciphertext then the 16-byte tag. */
export async function chiffrerOctets(
  clair: Uint8Array,
  cle: CleSauvegarde,
): Promise<EnveloppeOctets> {
  const iv = aleatoire(OCTETS_IV);
  const donnees = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, cle.cle, tampon(clair));
  return { iterations: cle.iterations, sel: cle.sel, iv, donnees: new Uint8Array(donnees) };
}

/**
 * Encrypts the compact UTF-8 JSON of the plain content, with a passphrase (fresh salt, key
 * derived here) or an already derived key.
 */
export async function chiffrerSauvegarde(
  contenu: unknown,
  cleOuPhrase: string | CleSauvegarde,
): Promise<EnveloppeOctets> {
  const cle =
    typeof cleOuPhrase === 'string' ? await preparerCleSauvegarde(cleOuPhrase) : cleOuPhrase;
  return chiffrerOctets(new TextEncoder().encode(JSON.stringify(contenu)), cle);
}

/**
 * The plain bytes of an envelope, with the passphrase (key derived from the envelope's salt and
 * iterations) or a key. Fails on a wrong passphrase or damaged data.
 */
export async function dechiffrerOctets(
  enveloppe: EnveloppeOctets,
  cleOuPhrase: string | CryptoKey,
): Promise<Uint8Array<ArrayBuffer>> {
  const cle =
    typeof cleOuPhrase === 'string'
      ? await deriverCleSauvegarde(cleOuPhrase, enveloppe.sel, enveloppe.iterations)
      : cleOuPhrase;
  const clair = await crypto.subtle.decrypt(
    { name: 'AES-GCM', iv: tampon(enveloppe.iv) },
    cle,
    tampon(enveloppe.donnees),
  );
  return new Uint8Array(clair);
}

/**
 * The plain content of an envelope, with the passphrase or a key. Fails on a wrong passphrase,
 * damaged data or a plain text that is not JSON.
 */
export async function dechiffrerSauvegarde(
  enveloppe: EnveloppeOctets,
  cleOuPhrase: string | CryptoKey,
): Promise<unknown> {
  const clair = await dechiffrerOctets(enveloppe, cleOuPhrase);
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair));
}

/** The SHA-256 of bytes in lowercase hexadecimal. */
export async function sha256Hexa(octets: Uint8Array): Promise<string> {
  const empreinte = new Uint8Array(await crypto.subtle.digest('SHA-256', tampon(octets)));
  return Array.from(empreinte, (o) => o.toString(16).padStart(2, '0')).join('');
}
