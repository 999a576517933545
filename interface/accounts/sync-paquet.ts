// Synchronisation packages as values: building and reading the package file, comparing the
// incoming records of a table with the local ones, and what the conflict dialog shows.

import { MODULES, moduleParTable } from '../records/catalogue';
import { grouperMilliers } from '../records/nombres';
import type { Tombstone } from '../records/store-tombstones';
import { CLES_METADONNEES, type Fiche } from '../records/types';

export const VERSION_FORMAT_PAQUET = 1;
export const TYPE_MIME_PAQUET = 'application/json';
export const MESSAGE_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';

/** The package file. */
export interface PaquetSync {
  version_format: number;
  appareil_emetteur: string;
  genere_le: string;
  tables: Record<string, Fiche[]>;
  tombstones: Tombstone[];
}

export type SourceConflit = 'paquet' | 'wifi';

/** One pending conflict: the same record changed on both sides at the same version. */
export interface ConflitSync {
  table: string;
  id: string;
  local: Fiche;
  distant: Fiche;
  source: SourceConflit;
}

export type ChoixConflit = 'local' | 'distant';

/** Fields that differ without making two versions different. */
const IGNORES_COMPARAISON = new Set(['modifie_le', 'op_uuid']);

/** Fields never shown in the comparison table. */
const CACHES_COMPARAISON = new Set<string>(CLES_METADONNEES);

export function nomFichierPaquet(ms: number): string {
  return `sync-sec-${ms}.json`;
}

/**
 * The package of the given tables (catalogue order) and markers: every record whose
 * `est_formation` is not true, as stored.
 */
export function construirePaquet(
  appareil: string,
  genereLe: string,
  tables: ReadonlyMap<string, readonly Fiche[]>,
  tombstones: readonly Tombstone[],
): PaquetSync {
  const contenu: Record<string, Fiche[]> = {};
  for (const module of MODULES) {
    const fiches = tables.get(module.table);
    if (fiches) contenu[module.table] = fiches.filter((f) => f.est_formation !== true);
  }
  return {
    version_format: VERSION_FORMAT_PAQUET,
    appareil_emetteur: appareil,
    genere_le: genereLe,
    tables: contenu,
    tombstones: [...tombstones],
  };
}

/** JSON indented by two spaces, the form of the package and backup files. */
export function texteJsonIndente(valeur: unknown): string {
  return JSON.stringify(valeur, null, 2);
}

export function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** A record that can be stored: an object with a non-empty text `id`. */
export function estFicheStockable(v: unknown): v is Fiche {
  return estObjet(v) && typeof v.id === 'string' && v.id !== '';
}

/** A package read from a file: the module tables it carries and its markers. */
export interface PaquetLu {
  tables: Map<string, Fiche[]>;
  tombstones: Tombstone[];
  /** Records left out because they have no text `id`. */
  ignorees: number;
}

/**
 * Reads a package file's text. Refused (null), before anything is changed: text that is not
 * JSON, a value that is not an object with an object `tables`, a module table that is not an
 * array, markers that are not an array. Records without a text `id` are left out; members that
 * are not module tables are ignored.
 */
export function lirePaquet(texte: string): PaquetLu | null {
  let brut: unknown;
  try {
    brut = JSON.parse(texte);
  } catch {
    return null;
  }
  if (!estObjet(brut) || !estObjet(brut.tables)) return null;
  const marques = brut.tombstones ?? [];
  if (!Array.isArray(marques)) return null;
  const tables = new Map<string, Fiche[]>();
  let ignorees = 0;
  for (const module of MODULES) {
    const liste = brut.tables[module.table];
    if (liste === undefined) continue;
    if (!Array.isArray(liste)) return null;
    const fiches = liste.filter(estFicheStockable);
    ignorees += liste.length - fiches.length;
    tables.set(module.table, fiches);
  }
  const tombstones = marques.filter((t): t is Tombstone => estObjet(t));
  return { tables, tombstones, ignorees };
}

/** A record's version for comparisons: its positive integer version, 1 when missing. */
export function versionComparee(fiche: Readonly<Record<string, unknown>>): number {
  const v = fiche.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

const possede = (o: object, cle: string) => Object.prototype.hasOwnProperty.call(o, cle);

function valeursEgales(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) {
    return Number.isNaN(a) && Number.isNaN(b);
  }
  return JSON.stringify(a) === JSON.stringify(b);
}

/**
 * Two versions of a record differ when any field other than `modifie_le` and `op_uuid` differs;
 * a field present on one side only is a difference.
 */
export function fichesDifferentes(
  a: Readonly<Record<string, unknown>>,
  b: Readonly<Record<string, unknown>>,
): boolean {
  const cles = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const cle of cles) {
    if (IGNORES_COMPARAISON.has(cle)) continue;
    if (possede(a, cle) !== possede(b, cle)) return true;
    if (!valeursEgales(a[cle], b[cle])) return true;
  }
  return false;
}

export interface Comparaison {
  /** Incoming records whose id is not local. */
  ajoutees: Fiche[];
  /** Incoming records with a greater version than the local one. */
  remplacees: Fiche[];
  /** Same version, different content. */
  conflits: ConflitSync[];
}

/**
 * Compares a table's incoming records with its local ones (looked up by id). Lower versions and
 * identical ones are ignored. When an id comes twice, its last occurrence counts.
 */
export function comparerTable(
  locales: readonly Fiche[],
  entrantes: readonly Fiche[],
  table: string,
  source: SourceConflit = 'paquet',
): Comparaison {
  const parId = new Map<string, Fiche>();
  for (const f of locales) parId.set(f.id, f);
  const dernieres = new Map<string, Fiche>();
  for (const f of entrantes) dernieres.set(f.id, f);
  const resultat: Comparaison = { ajoutees: [], remplacees: [], conflits: [] };
  for (const distant of dernieres.values()) {
    const local = parId.get(distant.id);
    if (!local) {
      resultat.ajoutees.push(distant);
      continue;
    }
    const vl = versionComparee(local);
    const vd = versionComparee(distant);
    if (vd > vl) resultat.remplacees.push(distant);
    else if (vd === vl && fichesDifferentes(local, distant)) {
      resultat.conflits.push({ table, id: distant.id, local, distant, source });
    }
  }
  return resultat;
}

/** The version a resolution stores: one above the higher of the two. */
export function versionResolue(conflit: ConflitSync): number {
  return Math.max(versionComparee(conflit.local), versionComparee(conflit.distant)) + 1;
}

/** The chosen side, stored again with a new version, a new `op_uuid` and `modifie_le` now. */
export function ficheResolue(
  conflit: ConflitSync,
  choix: ChoixConflit,
  opUuid: string,
  maintenant: string,
): Fiche {
  const choisie = choix === 'local' ? conflit.local : conflit.distant;
  return {
    ...choisie,
    id: conflit.id,
    op_uuid: opUuid,
    version_enregistrement: versionResolue(conflit),
    modifie_le: maintenant,
  };
}

// ---------------------------------------------------------------------------------------------
// What the dialog and the message lines show

export function titreConflits(restants: number): string {
  return `Conflit de synchronisation (${restants} restant${restants > 1 ? 's' : ''})`;
}

export function badgeConflit(source: SourceConflit): string {
  return source === 'wifi' ? 'Conflit Wi-Fi (HTTP 409)' : 'Conflit paquet local (.json)';
}

export function ligneModuleConflit(conflit: ConflitSync): string {
  const nom = moduleParTable(conflit.table)?.nom ?? conflit.table;
  return `Module : ${nom} · Fiche ${conflit.id.slice(0, 12)} ·`;
}

/**
 * A value as the comparison table writes it: "—" for missing or null, whole numbers grouped by
 * three, "Oui" / "Non" for booleans, JSON for lists and objects, other texts as they are.
 */
export function texteValeur(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '—';
  if (typeof valeur === 'string') return valeur;
  if (typeof valeur === 'number' && Number.isSafeInteger(valeur)) {
    return (valeur < 0 ? '-' : '') + grouperMilliers(Math.abs(valeur));
  }
  if (typeof valeur === 'boolean') return valeur ? 'Oui' : 'Non';
  if (typeof valeur === 'object') return JSON.stringify(valeur);
  return String(valeur);
}

export interface LigneComparaison {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  differente: boolean;
}

/**
 * The comparison rows: the local record's fields in order, then the other's new ones, without
 * the metadata; labelled from the catalogue, else by the field name.
 */
export function lignesComparaison(conflit: ConflitSync): LigneComparaison[] {
  const module = moduleParTable(conflit.table);
  const cles = [...new Set([...Object.keys(conflit.local), ...Object.keys(conflit.distant)])];
  return cles
    .filter((cle) => !CACHES_COMPARAISON.has(cle))
    .map((cle) => {
      const local = texteValeur(conflit.local[cle]);
      const distant = texteValeur(conflit.distant[cle]);
      const libelle = module?.champs.find((c) => c.cle === cle)?.libelle ?? cle;
      return { cle, libelle, local, distant, differente: local !== distant };
    });
}

export function messagePaquetExporte(suppressions: number, message: string): string {
  return `Paquet de synchronisation exporté (incluant ${suppressions} suppression(s)). ${message}`;
}

export interface BilanImport {
  ajoutes: number;
  misAJour: number;
  supprimes: number;
  conflits: number;
}

export function messageSynchronisation(b: BilanImport): string {
  return (
    `Synchronisation : ${b.ajoutes} ajouté(s), ${b.misAJour} mis à jour, ` +
    `${b.supprimes} supprimé(s), ${b.conflits} conflit(s) à arbitrer.`
  );
}

export function messageConflitResolu(id: string, choix: ChoixConflit): string {
  const issue = choix === 'local' ? 'version locale conservée' : 'version distante appliquée';
  return `Conflit résolu sur ${id.slice(0, 10)} (${issue}).`;
}
