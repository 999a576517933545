// The local record store: saving and deleting business records together with their journal
// entry and deletion markers, the markers themselves, the example records, and every other
// write to a module table (received records, restore), so that the change counters and the
// in-memory copies stay exact.

import type { Transaction } from 'dexie';
import { ajouterEntreeJournal } from './journal';
import { nouvelUuid } from '../outils/uuid';
import {
  MODULES,
  estTableModule,
  exemplesCalcules,
  type DefinitionModule,
} from '../domaine/catalogue';
import { apresValidation, dansTransaction, enTransaction, magasin } from './store-base';
import {
  compteurTable,
  copieTable,
  ficheCopiee,
  installerCopie,
  type FicheLue,
} from './store-cache';
import { ecrireFichesEnMasse, remplacerTables } from './store-masse';
import { CLE_TOMBSTONES } from './store-schema';
import {
  fusionnerListes,
  listeTombstones,
  retirerTombstone,
  type Tombstone,
} from './store-tombstones';
import type { Fiche, ValeursFiche } from '../domaine/types';

export { compteurTable, type FicheLue } from './store-cache';
export {
  configurerMagasin,
  enTransaction,
  reouvrirMagasin,
  type OptionsMagasin,
} from './store-base';
export type { Tombstone } from './store-tombstones';

function erreurTable(table: string): Error {
  return new Error(`Table de module inconnue : ${table}`);
}

function tableModule(table: string) {
  if (!estTableModule(table)) throw erreurTable(table);
  return magasin().table<Fiche, string>(table);
}

function texteDonne(valeur: unknown): string | undefined {
  if (valeur === undefined || valeur === null) return undefined;
  const texte = String(valeur);
  return texte === '' ? undefined : texte;
}

function versionDe(fiche: Fiche | undefined): number {
  const v = fiche?.version_enregistrement;
  return typeof v === 'number' && Number.isInteger(v) && v > 0 ? v : 0;
}

// Helpers called inside transactions return the database layer's promises (never an async
// function's), so that the code awaiting them stays inside its transaction.

function tombstonesStockes(): Promise<{ stocke: boolean; liste: Tombstone[] }> {
  return magasin()
    .table('meta')
    .get(CLE_TOMBSTONES)
    .then((ligne) => {
      const valeur: unknown = ligne?.valeur;
      return { stocke: Array.isArray(valeur), liste: listeTombstones(valeur) };
    });
}

function stockerTombstones(tx: Transaction, liste: Tombstone[]): Promise<void> {
  return magasin()
    .table('meta')
    .put({ cle: CLE_TOMBSTONES, valeur: liste })
    .then(() => apresValidation(tx, 'meta', {}));
}

// ---------------------------------------------------------------------------------------------
// Reading

/**
 * All records of a module table, frozen; callers sort them. An unchanged table answers from
 * memory with the very same array. Inside a transaction the table is read as that transaction
 * sees it, without touching the copy.
 */
export function lireTable(table: string): Promise<readonly FicheLue[]> {
  if (!estTableModule(table)) return Promise.reject(erreurTable(table));
  const t = tableModule(table);
  if (dansTransaction()) return t.toArray();
  const copie = copieTable(table);
  if (copie) return Promise.resolve(copie);
  const avant = compteurTable(table);
  return t.toArray().then((fiches) => installerCopie(table, fiches, avant));
}

/** One record by id, or undefined. */
export function lireFiche(table: string, id: string): Promise<FicheLue | undefined> {
  if (!estTableModule(table)) return Promise.reject(erreurTable(table));
  const copiee = dansTransaction() ? null : ficheCopiee(table, id);
  return copiee === null ? tableModule(table).get(id) : Promise.resolve(copiee);
}

// ---------------------------------------------------------------------------------------------
// Saving and deleting

function nouvelleVersion(
  existante: Fiche | undefined,
  valeurs: ValeursFiche,
  ids: { id: string; op_uuid: string },
  maintenant: string,
  formation: boolean,
): Fiche {
  const exemple = valeurs.est_exemple ?? existante?.est_exemple;
  return {
    ...existante,
    ...valeurs,
    ...ids,
    version_enregistrement: versionDe(existante) + 1,
    cree_le: typeof existante?.cree_le === 'string' ? existante.cree_le : maintenant,
    modifie_le: maintenant,
    est_exemple: exemple === true,
    est_formation: formation,
  };
}

/**
 * Creates or replaces a record, with its journal entry and the clearing of its deletion
 * marker, in one transaction. A change whose `op_uuid` is already the stored one is not
 * applied again. In training mode the record is marked as such and nothing is journaled.
 */
export function enregistrerFiche(
  table: string,
  valeurs: ValeursFiche,
  utilisateur: string,
  formation = false,
): Promise<Fiche> {
  // Without a base version there is never a conflict.
  return ecrireFiche(table, valeurs, utilisateur, formation, null).then((r) => r.fiche as Fiche);
}

/**
 * Stores a record changed elsewhere from the stored version `versionBase` (a change pulled
 * from a collaborator), as `enregistrerFiche` stores it, unless the stored record is newer
 * than that: then nothing is written and the stored record comes back as the conflict.
 */
export function enregistrerFicheDepuisVersion(
  table: string,
  valeurs: ValeursFiche,
  utilisateur: string,
  versionBase: number,
): Promise<{ fiche: Fiche; conflit?: undefined } | { fiche?: undefined; conflit: Fiche }> {
  return ecrireFiche(table, valeurs, utilisateur, false, versionBase);
}

function ecrireFiche(
  table: string,
  valeurs: ValeursFiche,
  utilisateur: string,
  formation: boolean,
  versionBase: number | null,
): Promise<{ fiche: Fiche; conflit?: undefined } | { fiche?: undefined; conflit: Fiche }> {
  if (!estTableModule(table)) return Promise.reject(erreurTable(table));
  const t = tableModule(table);
  const maintenant = new Date().toISOString();
  const ids = {
    id: texteDonne(valeurs.id) ?? nouvelUuid(),
    op_uuid: texteDonne(valeurs.op_uuid) ?? nouvelUuid(),
  };
  return enTransaction([table, 'journal', 'meta'], async (tx) => {
    const existante = await t.get(ids.id);
    if (existante && existante.op_uuid === ids.op_uuid) return { fiche: existante };
    if (existante && versionBase !== null && versionDe(existante) > versionBase) {
      return { conflit: existante };
    }
    const fiche = nouvelleVersion(existante, valeurs, ids, maintenant, formation);
    await t.put(fiche);
    apresValidation(tx, table, { ecrites: [fiche] });
    if (!formation) {
      const { stocke, liste } = await tombstonesStockes();
      const reste = stocke ? retirerTombstone(liste, table, ids.id) : null;
      if (reste) await stockerTombstones(tx, reste);
      const action = existante ? 'MODIFICATION' : 'CREATION';
      const details = `version=${fiche.version_enregistrement}`;
      await ajouterEntreeJournal(utilisateur, action, `${table}:${ids.id}`, details);
    }
    return { fiche };
  });
}

/**
 * Creates new records as `enregistrerFiche` creates one (a fresh id and `op_uuid`, version 1,
 * `cree_le` = `modifie_le` = now), each with its "CREATION" journal entry outside training
 * mode, through the bulk path: all of them in one transaction, the journal chained in memory.
 * Given ids are not used, so no deletion marker can name these records.
 */
export function creerFichesEnMasse(
  table: string,
  valeurs: readonly ValeursFiche[],
  utilisateur: string,
  formation = false,
): Promise<Fiche[]> {
  if (!estTableModule(table)) return Promise.reject(erreurTable(table));
  const maintenant = new Date().toISOString();
  const fiches = valeurs.map((v) =>
    nouvelleVersion(
      undefined,
      v,
      { id: nouvelUuid(), op_uuid: nouvelUuid() },
      maintenant,
      formation,
    ),
  );
  const journal = (f: Fiche) =>
    formation
      ? null
      : { utilisateur, action: 'CREATION', cible: `${table}:${f.id}`, details: 'version=1' };
  return ecrireFichesEnMasse(table, fiches, { journal, parLot: fiches.length }).then(() => fiches);
}

/**
 * Deletes records, leaves a deletion marker for every listed id (existing or not) and
 * journals one grouped entry, in one transaction. Returns the number of ids.
 */
export function supprimerFiches(
  table: string,
  ids: readonly string[],
  utilisateur: string,
): Promise<number> {
  if (ids.length === 0) return Promise.resolve(0);
  if (!estTableModule(table)) return Promise.reject(erreurTable(table));
  const t = tableModule(table);
  const maintenant = new Date().toISOString();
  return enTransaction([table, 'journal', 'meta'], async (tx) => {
    await t.bulkDelete([...ids]);
    apresValidation(tx, table, { supprimees: ids });
    const marques = ids.map((id) => ({
      table,
      id,
      deleted_at: maintenant,
      deleted_by: utilisateur,
    }));
    const { liste } = await tombstonesStockes();
    await stockerTombstones(tx, fusionnerListes(liste, marques));
    await ajouterEntreeJournal(utilisateur, 'SUPPRESSION_GROUPEE', table, `nb=${ids.length}`);
    return ids.length;
  });
}

// ---------------------------------------------------------------------------------------------
// Deletion markers

/** The stored markers, empty when absent or not a list. */
export function lireTombstones(): Promise<Tombstone[]> {
  return tombstonesStockes().then((r) => r.liste);
}

/** Merges markers into the stored list (by table and id, newest 2000 kept); returns it. */
export function fusionnerTombstones(entrantes: readonly Tombstone[]): Promise<Tombstone[]> {
  return enTransaction(['meta'], async (tx) => {
    const { liste } = await tombstonesStockes();
    const fusion = fusionnerListes(liste, listeTombstones(entrantes));
    await stockerTombstones(tx, fusion);
    return fusion;
  });
}

/** Removes the marker of one record, if any (a record brought back is no longer deleted). */
export function oublierTombstone(table: string, id: string): Promise<void> {
  return enTransaction(['meta'], async (tx) => {
    const { stocke, liste } = await tombstonesStockes();
    const reste = stocke ? retirerTombstone(liste, table, id) : null;
    if (reste) await stockerTombstones(tx, reste);
  });
}

function cibleLocale(t: Tombstone): boolean {
  return (
    typeof t.table === 'string' &&
    estTableModule(t.table) &&
    typeof t.id === 'string' &&
    t.id !== ''
  );
}

/**
 * Deletes the local records that incoming markers name, merges every incoming marker into the
 * stored list and journals the count when something was deleted, all in one transaction over
 * the module tables, the markers and the journal. Returns how many records were deleted.
 */
export function appliquerTombstones(
  entrantes: readonly Tombstone[],
  utilisateur: string,
): Promise<number> {
  if (entrantes.length === 0) return Promise.resolve(0);
  const marques = listeTombstones(entrantes);
  const parTable = new Map<string, Set<string>>();
  for (const t of marques) {
    if (!cibleLocale(t)) continue;
    const ids = parTable.get(t.table) ?? new Set<string>();
    ids.add(t.id);
    parTable.set(t.table, ids);
  }
  return enTransaction([...parTable.keys(), 'meta', 'journal'], async (tx) => {
    let nb = 0;
    for (const [table, ensemble] of parTable) {
      const ids = [...ensemble];
      const t = tableModule(table);
      const presentes = await t.bulkGet(ids);
      const aSupprimer = ids.filter((_, i) => presentes[i] !== undefined);
      if (aSupprimer.length === 0) continue;
      await t.bulkDelete(aSupprimer);
      apresValidation(tx, table, { supprimees: aSupprimer });
      nb += aSupprimer.length;
    }
    const { liste } = await tombstonesStockes();
    await stockerTombstones(tx, fusionnerListes(liste, marques));
    if (nb > 0) {
      await ajouterEntreeJournal(utilisateur, 'SYNC_TOMBSTONES', 'sync_locale', `nb=${nb}`);
    }
    return nb;
  });
}

// ---------------------------------------------------------------------------------------------
// Example records

function fichesExemples(module: DefinitionModule, maintenant: string): Fiche[] {
  return exemplesCalcules(module).map((valeurs, i) => {
    const id = `ex-${module.id}-${i + 1}`;
    return {
      ...valeurs,
      id,
      op_uuid: `op-${id}`,
      version_enregistrement: 1,
      cree_le: maintenant,
      modifie_le: maintenant,
      est_exemple: true,
      est_formation: false,
    };
  });
}

/** Writes the catalogue's example records that are not there yet; returns how many. */
export async function chargerExemples(utilisateur: string): Promise<number> {
  const maintenant = new Date().toISOString();
  let nb = 0;
  for (const module of MODULES) {
    const t = tableModule(module.table);
    const fiches = fichesExemples(module, maintenant);
    nb += await enTransaction([module.table], async (tx) => {
      const presentes = await t.bulkGet(fiches.map((f) => f.id));
      const nouvelles = fiches.filter((_, i) => presentes[i] === undefined);
      if (nouvelles.length > 0) await t.bulkAdd(nouvelles);
      apresValidation(tx, module.table, { ecrites: nouvelles });
      return nouvelles.length;
    });
  }
  await ajouterEntreeJournal(utilisateur, 'GENERATION_EXEMPLES', 'tous_modules', `nb=${nb}`);
  return nb;
}

/** Deletes every record whose `est_exemple` is exactly true; returns how many. */
/** How many example records the module tables hold (what `effacerExemples` would delete). */
export async function compterExemples(): Promise<number> {
  let nb = 0;
  for (const module of MODULES) {
    nb += await tableModule(module.table)
      .filter((f) => f.est_exemple === true)
      .count();
  }
  return nb;
}

export async function effacerExemples(utilisateur: string): Promise<number> {
  let nb = 0;
  for (const module of MODULES) {
    const t = tableModule(module.table);
    nb += await enTransaction([module.table], async (tx) => {
      const ids = await t.filter((f) => f.est_exemple === true).primaryKeys();
      await t.bulkDelete(ids);
      apresValidation(tx, module.table, { supprimees: ids });
      return ids.length;
    });
  }
  await ajouterEntreeJournal(utilisateur, 'EFFACEMENT_EXEMPLES', 'tous_modules', `nb=${nb}`);
  return nb;
}

// ---------------------------------------------------------------------------------------------
// Direct writes (received records, conflict resolution, restore): no journal, no markers. They
// go through the bulk path of store-masse.ts.

/** Stores records exactly as given, replacing those with the same id. */
export function ecrireFiches(table: string, fiches: readonly Fiche[]): Promise<number> {
  return ecrireFichesEnMasse(table, fiches);
}

/** Deletes records by id, leaving no marker and no journal entry. */
export function effacerFiches(table: string, ids: readonly string[]): Promise<number> {
  if (!estTableModule(table)) return Promise.reject(erreurTable(table));
  const t = tableModule(table);
  return enTransaction([table], async (tx) => {
    await t.bulkDelete([...ids]);
    apresValidation(tx, table, { supprimees: ids });
    return ids.length;
  });
}

/** Empties the table and fills it with these records, unchanged, in one transaction. */
export function remplacerTable(table: string, fiches: readonly Fiche[]): Promise<number> {
  return remplacerTables({ tables: new Map([[table, fiches]]) });
}
