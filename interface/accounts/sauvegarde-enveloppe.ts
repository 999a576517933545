// The encrypted backup file as values: the envelope's text (two-space indentation, byte arrays
// on one line) written straight into bytes, the envelope read back from a file's text,
// and the plain content of a backup built and checked before anything is restored.

import { APP, MODULES } from '../domaine/catalogue';
import { octetsJson } from '../domaine/json-octets';
import type { Fiche } from '../domaine/types';
import { estFicheStockable, estObjet } from './sync-paquet';

export const VERSION_ENVELOPPE = 1;
export const ALGORITHME = 'AES-256-GCM';
export const KDF = 'PBKDF2-SHA-256';
export const ITERATIONS_SAUVEGARDE = 600000;
/** More iterations than this in a file is refused: the derivation would never end. */
export const ITERATIONS_MAX = 10_000_000;
export const OCTETS_SEL_SAUVEGARDE = 16;
export const OCTETS_IV = 12;
export const TYPE_MIME_SAUVEGARDE = 'application/json';

/** The backup file's content. */
export interface EnveloppeSauvegarde {
  version: number;
  algorithme: string;
  kdf: string;
  iterations: number;
  sel: number[];
  iv: number[];
  donnees: number[];
}

/** The envelope with its byte arrays as bytes (what encryption produces and reads). */
export interface EnveloppeOctets {
  iterations: number;
  sel: Uint8Array;
  iv: Uint8Array;
  donnees: Uint8Array;
}

export function nomFichierSauvegarde(ms: number): string {
  return `sec-sauvegarde-${ms}.riviro.json`;
}

// ---------------------------------------------------------------------------------------------
// Writing: the envelope's members with two-space indentation, each byte array on one line
// ("[12,0,255]"), written straight into ASCII bytes. Any JSON reader gives the same values as
// for the fully indented text, at about 3.6 bytes per data byte instead of 9.

/** For each byte value, the ASCII bytes of ",{value}" (4 at most), and their count. */
const LARGEUR_VALEUR = 4;
const VALEURS = new Uint8Array(256 * LARGEUR_VALEUR);
const LONGUEURS = new Uint8Array(256);
for (let v = 0; v < 256; v += 1) {
  const t = `,${v}`;
  LONGUEURS[v] = t.length;
  for (let k = 0; k < t.length; k += 1) VALEURS[v * LARGEUR_VALEUR + k] = t.charCodeAt(k);
}

/** Length of a byte array written on one line: "[", the values and their commas, "]". */
function longueurTableau(octets: Uint8Array): number {
  if (octets.length === 0) return 2;
  let n = 1; // "[" and "]", less the first value's comma
  for (let i = 0; i < octets.length; i += 1) n += LONGUEURS[octets[i]];
  return n;
}

class Ecrivain {
  readonly octets: Uint8Array;
  private pos = 0;
  constructor(taille: number) {
    this.octets = new Uint8Array(taille);
  }
  texte(t: string): void {
    for (let i = 0; i < t.length; i += 1) this.octets[this.pos++] = t.charCodeAt(i);
  }
  tableau(octets: Uint8Array): void {
    const o = this.octets;
    let p = this.pos;
    o[p++] = 0x5b;
    for (let i = 0; i < octets.length; i += 1) {
      const v = octets[i];
      const debut = v * LARGEUR_VALEUR + (i === 0 ? 1 : 0);
      const fin = v * LARGEUR_VALEUR + LONGUEURS[v];
      for (let k = debut; k < fin; k += 1) o[p++] = VALEURS[k];
    }
    o[p++] = 0x5d;
    this.pos = p;
  }
}

const PARTIES_ENVELOPPE = [',\n  "iv": ', ',\n  "donnees": ', '\n}'] as const;

function teteEnveloppe(e: EnveloppeOctets): string {
  return (
    `{\n  "version": ${VERSION_ENVELOPPE},\n  "algorithme": ${JSON.stringify(ALGORITHME)},\n` +
    `  "kdf": ${JSON.stringify(KDF)},\n  "iterations": ${JSON.stringify(e.iterations)},\n` +
    `  "sel": `
  );
}

/** The byte length of the envelope's text, without writing it. */
export function longueurEnveloppe(e: EnveloppeOctets): number {
  return (
    teteEnveloppe(e).length +
    PARTIES_ENVELOPPE.reduce((n, p) => n + p.length, 0) +
    longueurTableau(e.sel) +
    longueurTableau(e.iv) +
    longueurTableau(e.donnees)
  );
}

/** The envelope's JSON text (two-space indentation, byte arrays on one line) as bytes. */
export function octetsEnveloppe(e: EnveloppeOctets): Uint8Array {
  const w = new Ecrivain(longueurEnveloppe(e));
  w.texte(teteEnveloppe(e));
  w.tableau(e.sel);
  w.texte(PARTIES_ENVELOPPE[0]);
  w.tableau(e.iv);
  w.texte(PARTIES_ENVELOPPE[1]);
  w.tableau(e.donnees);
  w.texte(PARTIES_ENVELOPPE[2]);
  return w.octets;
}

/** The envelope's JSON text. */
export function texteEnveloppe(e: EnveloppeOctets): string {
  return new TextDecoder().decode(octetsEnveloppe(e));
}

/** The envelope as the file holds it, arrays as numbers. */
export function enveloppeDepuisOctets(e: EnveloppeOctets): EnveloppeSauvegarde {
  return {
    version: VERSION_ENVELOPPE,
    algorithme: ALGORITHME,
    kdf: KDF,
    iterations: e.iterations,
    sel: Array.from(e.sel),
    iv: Array.from(e.iv),
    donnees: Array.from(e.donnees),
  };
}

// ---------------------------------------------------------------------------------------------
// Reading

function octetsDeTableau(v: unknown): Uint8Array | null {
  if (v instanceof Uint8Array) return v;
  if (!Array.isArray(v)) return null;
  const octets = new Uint8Array(v.length);
  for (let i = 0; i < v.length; i += 1) {
    const x: unknown = v[i];
    if (typeof x !== 'number' || !Number.isInteger(x) || x < 0 || x > 255) return null;
    octets[i] = x;
  }
  return octets;
}

/**
 * Reads the digits of a JSON array of byte values between `debut` and `fin` (brackets
 * excluded); null as soon as anything but digits, commas and white space appears.
 */
function scannerOctets(texte: string, debut: number, fin: number): Uint8Array | null {
  const octets = new Uint8Array(Math.ceil((fin - debut) / 2) + 1);
  let n = 0;
  let valeur = -1;
  let attendVirgule = false;
  for (let i = debut; i < fin; i += 1) {
    const c = texte.charCodeAt(i);
    if (c >= 0x30 && c <= 0x39) {
      if (attendVirgule) return null;
      if (valeur === 0) return null;
      valeur = valeur < 0 ? c - 0x30 : valeur * 10 + (c - 0x30);
      if (valeur > 255) return null;
    } else if (c === 0x2c) {
      if (valeur < 0 && !attendVirgule) return null;
      if (valeur >= 0) octets[n++] = valeur;
      valeur = -1;
      attendVirgule = false;
    } else if (c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09) {
      if (valeur >= 0) {
        octets[n++] = valeur;
        valeur = -1;
        attendVirgule = true;
      }
    } else return null;
  }
  if (valeur >= 0) octets[n++] = valeur;
  else if (!attendVirgule && n > 0) return null;
  return octets.slice(0, n);
}

/**
 * The envelope's JSON with its large `donnees` array read by a digit scanner instead of the
 * JSON parser (a backup holds millions of byte values); any other shape goes through the JSON
 * parser as a whole.
 */
function analyser(texte: string): unknown {
  const cle = texte.lastIndexOf('"donnees"');
  const ouvrant = cle < 0 ? -1 : texte.indexOf('[', cle);
  const fermant = ouvrant < 0 ? -1 : texte.indexOf(']', ouvrant);
  if (fermant > 0 && /^"donnees"\s*:\s*$/.test(texte.slice(cle, ouvrant))) {
    const donnees = scannerOctets(texte, ouvrant + 1, fermant);
    if (donnees) {
      const reste: unknown = JSON.parse(texte.slice(0, ouvrant) + '[]' + texte.slice(fermant + 1));
      if (estObjet(reste) && Array.isArray(reste.donnees) && reste.donnees.length === 0) {
        return { ...reste, donnees };
      }
    }
  }
  return JSON.parse(texte);
}

/**
 * The envelope of a backup file's text, or null when the text is not JSON or not an envelope
 * (byte arrays of integers 0..255, a 12-byte vector). `version`, `algorithme` and `kdf` are not
 * checked; missing or zero `iterations` mean 600000.
 */
export function lireEnveloppe(texte: string): EnveloppeOctets | null {
  let brut: unknown;
  try {
    brut = analyser(texte);
  } catch {
    return null;
  }
  if (!estObjet(brut)) return null;
  const sel = octetsDeTableau(brut.sel);
  const iv = octetsDeTableau(brut.iv);
  const donnees = octetsDeTableau(brut.donnees);
  if (!sel || !iv || !donnees || iv.length !== OCTETS_IV) return null;
  const it = brut.iterations ?? 0;
  if (typeof it !== 'number' || !Number.isInteger(it) || it < 0 || it > ITERATIONS_MAX) {
    return null;
  }
  return { iterations: it === 0 ? ITERATIONS_SAUVEGARDE : it, sel, iv, donnees };
}

// ---------------------------------------------------------------------------------------------
// Plain content

/** The plain content: identity, instant, settings, then one member per module table. */
export function contenuSauvegarde(
  exporteLe: string,
  structure: unknown,
  tables: ReadonlyMap<string, readonly Fiche[]>,
): Record<string, unknown> {
  const contenu: Record<string, unknown> = {
    application: APP.identifiantPaquet,
    exporte_le: exporteLe,
    structure,
  };
  for (const module of MODULES) {
    const fiches = tables.get(module.table);
    if (fiches) contenu[module.table] = fiches;
  }
  return contenu;
}

/**
 * The UTF-8 bytes of the plain content's compact JSON, the very bytes of
 * `JSON.stringify(contenuSauvegarde(…))`, written record by record without the whole text.
 */
export function octetsContenuSauvegarde(
  exporteLe: string,
  structure: unknown,
  tables: ReadonlyMap<string, readonly Fiche[]>,
): Uint8Array<ArrayBuffer> {
  return octetsJson(contenuSauvegarde(exporteLe, structure, tables));
}

/** What a decrypted backup restores. */
export interface ContenuRestaure {
  /** Module tables present in the backup, in catalogue order. */
  tables: Map<string, Fiche[]>;
  /** The settings object, when the backup holds one. */
  structure?: Record<string, unknown>;
  /** The backup's export instant, when it holds one. */
  exporteLe?: string;
}

/**
 * Checks a decrypted plain content before anything is restored: an object of this application
 * whose module tables, when present, are arrays of records with a text `id`. Null otherwise.
 */
export function lireContenuSauvegarde(valeur: unknown): ContenuRestaure | null {
  if (!estObjet(valeur) || valeur.application !== APP.identifiantPaquet) return null;
  const tables = new Map<string, Fiche[]>();
  for (const module of MODULES) {
    const liste = valeur[module.table];
    if (liste === undefined) continue;
    if (!Array.isArray(liste) || !liste.every(estFicheStockable)) return null;
    tables.set(module.table, liste);
  }
  const structure = estObjet(valeur.structure) ? valeur.structure : undefined;
  const exporteLe = typeof valeur.exporte_le === 'string' ? valeur.exporte_le : undefined;
  return {
    tables,
    ...(structure ? { structure } : {}),
    ...(exporteLe ? { exporteLe } : {}),
  };
}

/** Bytes read from the start of a chosen file to tell whether it can be a backup. */
export const OCTETS_DEBUT_SAUVEGARDE = 512;

/**
 * Whether a file's opening text can begin a backup envelope: an object (after white space or
 * a byte order mark) whose first member name starts, in plain ASCII text. Random bytes, images,
 * archives and other binary files fail here, before the file is read whole.
 */
export function debutSauvegardePlausible(debut: string): boolean {
  const t = debut.replace(/^\uFEFF/, '');
  // eslint-disable-next-line no-control-regex
  return /^\s*\{\s*"/.test(t) && !/[^\x09\x0A\x0D\x20-\x7E]/.test(t);
}

/**
 * A chosen file's text when its size and opening bytes allow a backup; null, with only those
 * bytes read, when they do not.
 */
export async function texteSiSauvegarde(
  fichier: Pick<Blob, 'size' | 'slice' | 'text'>,
): Promise<string | null> {
  if (fichier.size < 40) return null;
  const debut = await fichier.slice(0, OCTETS_DEBUT_SAUVEGARDE).text();
  return debutSauvegardePlausible(debut) ? fichier.text() : null;
}

export const MESSAGE_PHRASE_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';
export const MESSAGE_RESTAURATION_IMPOSSIBLE =
  'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';
export const MESSAGE_SAUVEGARDE_ECHEC = 'Échec de la sauvegarde.';

export function messageSauvegardeCreee(message: string): string {
  return `Sauvegarde chiffrée AES-256-GCM créée. ${message}`;
}

export function messageSauvegardeRestauree(tables: number, fiches: number): string {
  return `Sauvegarde restaurée : ${tables} module(s), ${fiches} fiche(s).`;
}
