// Synchronisation packages as values: building and reading the package file, comparing the
// incoming records of a table with the local ones, and what the conflict dialog shows.

import { MODULES, moduleParTable } from '../domaine/catalogue';
import { estChampMonetaire } from '../documents/composition';
import { formatMontant, grouperMilliers } from '../domaine/nombres';
import type { Tombstone } from '../magasin/store-tombstones';
import { CLES_METADONNEES, type Fiche } from '../domaine/types';
import { baseDe, cleBase, empreinteFiche, type BaseFiche, type BasesAppareil } from './sync-bases';
import type { SourceConflit, ConflitSync } from '../magasin/conflit-sync';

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
  /**
   * Per other device, what the exporter last exchanged with it ({"{table}|{id}": [version,
   * digest]}); absent from older packages.
   */
  bases_echange?: Record<string, Record<string, BaseFiche>>;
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
  bases?: Record<string, Record<string, BaseFiche>>,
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
    ...(bases && Object.keys(bases).length > 0 ? { bases_echange: bases } : {}),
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
  /** Training records left out (a package never carries them; an edited file might). */
  formation: number;
  /** The exporting device's identifier, '' when absent. */
  appareil: string;
  /** Per device, what the exporter last exchanged with it (empty for older packages). */
  bases: Record<string, unknown>;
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
  let formation = 0;
  for (const module of MODULES) {
    const liste = brut.tables[module.table];
    if (liste === undefined) continue;
    if (!Array.isArray(liste)) return null;
    const stockables = liste.filter(estFicheStockable);
    ignorees += liste.length - stockables.length;
    const fiches = stockables.filter((f) => f.est_formation !== true);
    formation += stockables.length - fiches.length;
    tables.set(module.table, fiches);
  }
  const tombstones = marques.filter((t): t is Tombstone => estObjet(t));
  const appareil = typeof brut.appareil_emetteur === 'string' ? brut.appareil_emetteur : '';
  const bases = estObjet(brut.bases_echange) ? brut.bases_echange : {};
  return { tables, tombstones, ignorees, formation, appareil, bases };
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
  /** Incoming records that replace the local one. */
  remplacees: Fiche[];
  /** Changed on both sides, or deleted here and changed there. */
  conflits: ConflitSync[];
  /**
   * What is now accounted for of the other device's records (every incoming record but those
   * left in conflict), by "{table}|{id}".
   */
  vues: Map<string, BaseFiche>;
}

/** What an import knows besides the two tables. */
export interface ContexteComparaison {
  /** The device the records come from. */
  appareil?: string;
  /** Local deletion markers of the table, by id. */
  marques?: ReadonlyMap<string, Tombstone>;
  /** What this device last took into account of the other device's records. */
  basesIci?: BasesAppareil;
  /** What the other device says it last took into account of this device's records. */
  basesLa?: BasesAppareil;
}

type Issue = 'prendre' | 'garder' | 'conflit';

/**
 * Changed on one side or both, from the bases: a side whose content is one the other side
 * already took into account has not changed since. Null when no base tells (first exchange).
 */
function issueParBases(cle: string, dl: string, dd: string, c: ContexteComparaison): Issue | null {
  const ici = c.basesIci?.get(cle)?.[1];
  const la = c.basesLa?.get(cle)?.[1];
  if (ici === undefined && la === undefined) return null;
  const inchangeeIci = dl === ici || dl === la;
  const inchangeeLa = dd === ici || dd === la;
  if (inchangeeIci && !inchangeeLa) return 'prendre';
  if (inchangeeLa && !inchangeeIci) return 'garder';
  if (!inchangeeIci && !inchangeeLa) return 'conflit';
  return null;
}

/** The rule without bases: the greater version wins; the same version differing is a conflict. */
function issueParVersions(local: Fiche, distant: Fiche): Issue | null {
  const vl = versionComparee(local);
  const vd = versionComparee(distant);
  if (vd > vl) return 'prendre';
  if (vd === vl && fichesDifferentes(local, distant)) return 'conflit';
  return null;
}

/** Whether a record deleted here was changed on the other device after the deletion. */
function modifieeApresSuppression(
  cle: string,
  distant: Fiche,
  marque: Tombstone,
  c: ContexteComparaison,
): boolean {
  const dd = empreinteFiche(distant);
  const ici = c.basesIci?.get(cle)?.[1];
  if (ici !== undefined) return dd !== ici;
  const la = c.basesLa?.get(cle)?.[1];
  if (la !== undefined) return dd !== la;
  const modifie = typeof distant.modifie_le === 'string' ? Date.parse(distant.modifie_le) : NaN;
  const supprime = Date.parse(marque.deleted_at);
  return Number.isFinite(modifie) && Number.isFinite(supprime) && modifie > supprime;
}

/**
 * Compares a table's incoming records with its local ones (looked up by id). With the bases
 * exchanged with the other device, a record changed only there is taken, changed only here is
 * kept and changed on both sides is a conflict; without them, the greater version wins and
 * the same version differing is a conflict. Equal content is never a conflict. A record
 * deleted here stays deleted unless it changed there after the deletion (then a conflict).
 * When an id comes twice, its last occurrence counts.
 */
export function comparerTable(
  locales: readonly Fiche[],
  entrantes: readonly Fiche[],
  table: string,
  source: SourceConflit = 'paquet',
  contexte: ContexteComparaison = {},
): Comparaison {
  const parId = new Map<string, Fiche>();
  for (const f of locales) parId.set(f.id, f);
  const dernieres = new Map<string, Fiche>();
  for (const f of entrantes) dernieres.set(f.id, f);
  const resultat: Comparaison = { ajoutees: [], remplacees: [], conflits: [], vues: new Map() };
  const appareil = contexte.appareil ? { appareil: contexte.appareil } : {};
  for (const distant of dernieres.values()) {
    const cle = cleBase(table, distant.id);
    const local = parId.get(distant.id);
    const conflit = (c: Omit<ConflitSync, 'table' | 'id' | 'distant' | 'source'>) =>
      resultat.conflits.push({ table, id: distant.id, distant, source, ...appareil, ...c });
    if (!local) {
      const marque = contexte.marques?.get(distant.id);
      if (!marque) resultat.ajoutees.push(distant);
      else if (modifieeApresSuppression(cle, distant, marque, contexte)) {
        conflit({ local: { id: distant.id } as Fiche, supprimee: marque });
        continue;
      }
      resultat.vues.set(cle, baseDe(distant));
      continue;
    }
    const dl = empreinteFiche(local);
    const dd = empreinteFiche(distant);
    const issue =
      dl === dd
        ? versionComparee(distant) > versionComparee(local)
          ? 'prendre'
          : null
        : (issueParBases(cle, dl, dd, contexte) ?? issueParVersions(local, distant));
    if (issue === 'conflit') {
      conflit({ local });
      continue;
    }
    if (issue === 'prendre') resultat.remplacees.push(distant);
    resultat.vues.set(cle, baseDe(distant));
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
  return `Module : ${nom} · Fiche ${conflit.id.slice(0, 12)} ·`;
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
export function lignesComparaison(conflit: ConflitSync, devise?: string): LigneComparaison[] {
  const module = moduleParTable(conflit.table);
  const cles = [...new Set([...Object.keys(conflit.local), ...Object.keys(conflit.distant)])];
  return cles
    .filter((cle) => !CACHES_COMPARAISON.has(cle))
    .map((cle) => {
      const champ = module?.champs.find((c) => c.cle === cle);
      const local = texteValeur(conflit.local[cle]);
      const distant = texteValeur(conflit.distant[cle]);
      // Amounts read with the currency, as everywhere else; the comparison stays on the values.
      const montant = (v: unknown, texte: string) =>
        devise !== undefined && estChampMonetaire(champ) && estNombre(v)
          ? formatMontant(v, devise)
          : texte;
      return {
        cle,
        libelle: champ?.libelle ?? cle,
        local: montant(conflit.local[cle], local),
        distant: montant(conflit.distant[cle], distant),
        differente: local !== distant,
      };
    });
}

function estNombre(v: unknown): boolean {
  if (typeof v === 'number') return Number.isFinite(v);
  return typeof v === 'string' && v.trim() !== '' && Number.isFinite(Number(v.trim()));
}

export function messagePaquetExporte(suppressions: number, message: string): string {
  return `Paquet de synchronisation exporté (incluant ${suppressions} suppression(s)). ${message}`;
}

export interface BilanImport {
  ajoutes: number;
  misAJour: number;
  supprimes: number;
  conflits: number;
  /** Records left out for want of a text `id`. */
  ignorees?: number;
  /** Example records among those written: they stay examples. */
  exemples?: number;
}

export function messageSynchronisation(b: BilanImport): string {
  let texte =
    `Synchronisation : ${b.ajoutes} ajouté(s), ${b.misAJour} mis à jour, ` +
    `${b.supprimes} supprimé(s), ${b.conflits} conflit(s) à arbitrer.`;
  if (b.ignorees) texte += ` ${b.ignorees} fiche(s) ignorée(s) : identifiant absent.`;
  if (b.exemples) {
    texte +=
      ` ${b.exemples} fiche(s) d'exemple reçue(s) : elles restent des exemples` +
      ` et partiront avec « Effacer les exemples ».`;
  }
  return texte;
}

export function messageConflitResolu(id: string, choix: ChoixConflit, supprimee = false): string {
  const issue =
    choix === 'distant'
      ? supprimee
        ? 'fiche rétablie'
        : 'version distante appliquée'
      : supprimee
        ? 'suppression conservée'
        : 'version locale conservée';
  return `Conflit résolu sur ${id.slice(0, 10)} (${issue}).`;
}
