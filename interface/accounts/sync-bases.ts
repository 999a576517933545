// What this device last exchanged with each other device, per record: the version and a digest
// of the content of the other device's record once this device had taken it into account
// (taken, found equal, or settled in a conflict). A package carries the exporter's list, so
// the receiver also learns which of its own versions the sender already builds on. With both,
// an import tells "changed only there" from "changed only here" from "changed on both sides",
// which version numbers alone cannot.

import { sha256 } from '@noble/hashes/sha2.js';
import type { Fiche } from '../records/types';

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

const encodeur = new TextEncoder();

function hexa(octets: Uint8Array): string {
  let t = '';
  for (let i = 0; i < octets.length; i++) t += octets[i].toString(16).padStart(2, '0');
  return t;
}

/**
 * A digest of what the record says: every field but `modifie_le`, `op_uuid` and
 * `version_enregistrement`, keys in sorted order (the first 16 bytes of a SHA-256, in hex).
 */
export function empreinteFiche(fiche: Readonly<Record<string, unknown>>): string {
  const cles = Object.keys(fiche)
    .filter((c) => !HORS_EMPREINTE.has(c) && fiche[c] !== undefined)
    .sort();
  const texte = JSON.stringify(cles.map((c) => [c, fiche[c]]));
  return hexa(sha256(encodeur.encode(texte)).subarray(0, 16));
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
