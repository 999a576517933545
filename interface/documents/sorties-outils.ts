// Values the output flows share: the application's folder name, base64 of texts and bytes, and
// the text of a caught error. Functions of values only.

import { APP } from '../domaine/catalogue';

/** Folder name used when the name leaves nothing after cleaning. */
export const DOSSIER_APP_DEFAUT = 'RIVIRO';

/**
 * The application name as a folder name: accents removed (NFD, combining marks dropped), every
 * character other than ASCII letters, digits, space, "_" and "-" dropped, trimmed.
 */
export function nomDossierApplication(nom: string = APP.nom): string {
  const sansAccents = nom.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
  const propre = sansAccents.replace(/[^A-Za-z0-9 _-]/g, '').trim();
  return propre === '' ? DOSSIER_APP_DEFAUT : propre;
}

export const DOSSIER_APP = nomDossierApplication();

const ALPHABET_BASE64 = Uint8Array.from(
  'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/',
  (c) => c.charCodeAt(0),
);
const EGAL = 0x3d;

/**
 * Base64 of bytes: the engine's own `toBase64` where it has one, else written as ASCII bytes
 * then decoded into a text once: backups hand tens of megabytes to the save flow, which string
 * concatenation and btoa cannot take in time.
 */
export function base64DOctets(octets: Uint8Array): string {
  const natif = (octets as { toBase64?: () => unknown }).toBase64;
  if (typeof natif === 'function') {
    const texte = natif.call(octets);
    if (typeof texte === 'string') return texte;
  }
  const n = octets.length;
  const sortie = new Uint8Array(Math.ceil(n / 3) * 4);
  const a = ALPHABET_BASE64;
  let j = 0;
  let i = 0;
  for (; i + 2 < n; i += 3) {
    const v = (octets[i] << 16) | (octets[i + 1] << 8) | octets[i + 2];
    sortie[j++] = a[v >>> 18];
    sortie[j++] = a[(v >>> 12) & 63];
    sortie[j++] = a[(v >>> 6) & 63];
    sortie[j++] = a[v & 63];
  }
  if (i < n) {
    const v = (octets[i] << 16) | (i + 1 < n ? octets[i + 1] << 8 : 0);
    sortie[j++] = a[v >>> 18];
    sortie[j++] = a[(v >>> 12) & 63];
    sortie[j++] = i + 1 < n ? a[(v >>> 6) & 63] : EGAL;
    sortie[j++] = EGAL;
  }
  return new TextDecoder().decode(sortie);
}

/** The base64 form of the text's UTF-8 bytes. */
export function base64DeTexte(texte: string): string {
  return base64DOctets(new TextEncoder().encode(texte));
}

/** Bytes of a base64 text (white space ignored); throws on a text that is not base64. */
export function octetsDeBase64(base64: string): Uint8Array {
  const binaire = atob(base64.replace(/\s+/g, ''));
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i += 1) octets[i] = binaire.charCodeAt(i);
  return octets;
}

/** The text of a caught error, as the flows put it in their messages. */
export function texteErreur(erreur: unknown): string {
  if (typeof erreur === 'string') return erreur;
  if (erreur instanceof Error) return erreur.message;
  if (typeof erreur === 'object' && erreur !== null) {
    const message = (erreur as { message?: unknown }).message;
    if (typeof message === 'string') return message;
  }
  return String(erreur);
}
