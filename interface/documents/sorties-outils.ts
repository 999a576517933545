// Values the output flows share: the application's folder name, base64 of texts and bytes, and
// the text of a caught error. Functions of values only.

import { APP } from '../records/catalogue';

/** Folder name used when the name leaves nothing after cleaning. */
export const DOSSIER_APP_DEFAUT = 'RIVIRO';

/** Bytes converted per slice, so that large contents never exhaust the call stack. */
export const TAILLE_TRANCHE_BASE64 = 32768;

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

/** Base64 of bytes, converted slice by slice. */
export function base64DOctets(octets: Uint8Array): string {
  let binaire = '';
  for (let debut = 0; debut < octets.length; debut += TAILLE_TRANCHE_BASE64) {
    const tranche = octets.subarray(debut, debut + TAILLE_TRANCHE_BASE64);
    binaire += String.fromCharCode.apply(null, tranche as unknown as number[]);
  }
  return btoa(binaire);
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
