// What this device last exchanged with each other device, per record: the version and a digest
// of the content of the other device's record once this device had taken it into account
// (taken, found equal, or settled in a conflict). A package carries the exporter's list, so
// the receiver also learns which of its own versions the sender already builds on. With both,
// an import tells "changed only there" from "changed only here" from "changed on both sides",
// which version numbers alone cannot.

import type { Fiche } from '../domaine/types';

/** Fields that change at every save without changing what the record says. */
const HORS_EMPREINTE = new Set(['modifie_le', 'op_uuid', 'version_enregistrement']);

/** Devices remembered at most: the least recently seen is forgotten first. */
export const APPAREILS_RETENUS = 8;

/** [version, digest] of one record. */
export type BaseFiche = readonly [number, string];

/** Per record key "{table}|{id}", what was last exchanged with one device. */
export type BasesAppareil = ReadonlyMap<string, BaseFiche>;

/** What the store keeps: per device, when it was last seen and its records' bases. */
export interface BasesEchange {
  appareils: Map<string, { vu_le: string; fiches: Map<string, BaseFiche> }>;
}

export function cleBase(table: string, id: string): string {
  return `${table}|${id}`;
}

/** Two independent 32-bit lanes over the text's UTF-16 code units. */
function melanger(h: [number, number], texte: string): void {
  let [h1, h2] = h;
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  // A separator no text holds alone, so that ["ab", "c"] and ["a", "bc"] differ.
  h[0] = Math.imul(h1 ^ 0x1f, 2654435761);
  h[1] = Math.imul(h2 ^ 0x1f, 1597334677);
}

function hexa32(n: number): string {
  return (n >>> 0).toString(16).padStart(8, '0');
}

/**
 * A digest of what the record says: every field but `modifie_le`, `op_uuid` and
 * `version_enregistrement`, keys in sorted order, each value with its type. 64 bits from two
 * multiplicative lanes (not a cryptographic digest: it tells two versions of the same record
 * apart, and is computed for every record of a package, hence built for speed).
 */
export function empreinteFiche(fiche: Readonly<Record<string, unknown>>): string {
  const cles = Object.keys(fiche)
    .filter((c) => !HORS_EMPREINTE.has(c) && fiche[c] !== undefined)
    .sort();
  const h: [number, number] = [0x811c9dc5, 0x9e3779b9];
  for (const cle of cles) {
    const v = fiche[cle];
    melanger(h, cle);
    melanger(h, typeof v === 'string' ? `s${v}` : `${typeof v}${JSON.stringify(v)}`);
  }
  h[0] = Math.imul(h[0] ^ (h[0] >>> 16), 2246822507) ^ Math.imul(h[1] ^ (h[1] >>> 13), 3266489909);
  h[1] = Math.imul(h[1] ^ (h[1] >>> 16), 2246822507) ^ Math.imul(h[0] ^ (h[0] >>> 13), 3266489909);
  return hexa32(h[0]) + hexa32(h[1]);
}

export function baseDe(fiche: Readonly<Fiche>): BaseFiche {
  const v = fiche.version_enregistrement;
  return [typeof v === 'number' && Number.isFinite(v) ? v : 1, empreinteFiche(fiche)];
}

function estBase(v: unknown): v is BaseFiche {
  return Array.isArray(v) && v.length === 2 && typeof v[0] === 'number' && typeof v[1] === 'string';
}

/** One device's bases from a plain object ({"{table}|{id}": [version, digest]}); bad entries dropped. */
export function lireBasesAppareil(valeur: unknown): Map<string, BaseFiche> {
  const fiches = new Map<string, BaseFiche>();
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return fiches;
  for (const [cle, base] of Object.entries(valeur)) if (estBase(base)) fiches.set(cle, base);
  return fiches;
}

/** The stored value read back; anything unexpected reads as no base at all. */
export function lireBasesEchange(valeur: unknown): BasesEchange {
  const appareils: BasesEchange['appareils'] = new Map();
  const brut = (valeur as { appareils?: unknown } | null | undefined)?.appareils;
  if (typeof brut !== 'object' || brut === null || Array.isArray(brut)) return { appareils };
  for (const [appareil, entree] of Object.entries(brut as Record<string, unknown>)) {
    const e = entree as { vu_le?: unknown; fiches?: unknown } | null;
    if (typeof e !== 'object' || e === null) continue;
    appareils.set(appareil, {
      vu_le: typeof e.vu_le === 'string' ? e.vu_le : '',
      fiches: lireBasesAppareil(e.fiches),
    });
  }
  return { appareils };
}

/** The value to store: at most `APPAREILS_RETENUS` devices, the most recently seen. */
export function valeurBasesEchange(b: BasesEchange): unknown {
  const gardes = [...b.appareils.entries()]
    .sort((x, y) => (x[1].vu_le < y[1].vu_le ? 1 : x[1].vu_le > y[1].vu_le ? -1 : 0))
    .slice(0, APPAREILS_RETENUS);
  return {
    appareils: Object.fromEntries(
      gardes.map(([appareil, e]) => [
        appareil,
        { vu_le: e.vu_le, fiches: Object.fromEntries(e.fiches) },
      ]),
    ),
  };
}

/** What a package carries: {appareil: {"{table}|{id}": [version, digest]}}. */
export function basesPourPaquet(b: BasesEchange): Record<string, Record<string, BaseFiche>> {
  const valeur = valeurBasesEchange(b) as {
    appareils: Record<string, { fiches: Record<string, BaseFiche> }>;
  };
  return Object.fromEntries(
    Object.entries(valeur.appareils).map(([appareil, e]) => [appareil, e.fiches]),
  );
}
