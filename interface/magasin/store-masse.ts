// The one path for writing many records at once: package import, backup restore, CSV import and
// conflict resolution. Records and their journal entries go in large bulk writes, the journal
// chain is computed in memory from the head read in the same transaction, and every lot is one
// transaction: a failure leaves nothing of its lot behind.

import Dexie, { type Transaction } from 'dexie';
import { ajouterEntreesJournal, type EntreeAJournaliser } from './journal';
import { estTableModule } from '../domaine/catalogue';
import { apresValidation, enTransaction, magasin } from './store-base';
import { CLE_TOMBSTONES } from './store-schema';
import { fusionnerListes, listeTombstones, type Tombstone } from './store-tombstones';
import type { Fiche } from '../domaine/types';

export type { EntreeAJournaliser } from './journal';

/** Records written by one transaction of `ecrireFichesEnMasse`. */
export const FICHES_PAR_LOT = 2500;

/** Records handed to one bulk write inside a transaction, between two progress reports. */
export const FICHES_PAR_TRANCHE = 2500;

/** Called with (records done, records in all) before the first write, regularly, and at the end. */
export type Progression = (faites: number, total: number) => void;

export interface OptionsEcritureMasse {
  /** The journal entry of each record, appended with it (none when absent or null). */
  journal?: (fiche: Fiche) => EntreeAJournaliser | null;
  /** Records per transaction. */
  parLot?: number;
  progression?: Progression;
}

function verifierTables(tables: Iterable<string>): void {
  for (const table of tables) {
    if (!estTableModule(table)) throw new Error(`Table de module inconnue : ${table}`);
  }
}

/**
 * Puts the records into the table, replacing those with the same id, in bulk writes of
 * `FICHES_PAR_TRANCHE`, inside the caller's transaction. Returns the database layer's promise.
 */
function ecrireTranches(
  tx: Transaction,
  table: string,
  fiches: readonly Fiche[],
  apresTranche: (n: number) => void,
): Promise<void> {
  const t = magasin().table<Fiche, string>(table);
  let debut = 0;
  const suivante = (): Promise<void> => {
    if (debut >= fiches.length) return Dexie.Promise.resolve();
    const tranche = fiches.slice(debut, debut + FICHES_PAR_TRANCHE);
    debut += tranche.length;
    return t.bulkPut(tranche).then(() => {
      apresTranche(tranche.length);
      return suivante();
    });
  };
  apresValidation(tx, table, { ecrites: fiches });
  return suivante();
}

/**
 * Stores records exactly as given (replacing those with the same id) inside the caller's
 * transaction `tx`, which must include the table, in bulk writes of `FICHES_PAR_TRANCHE`,
 * calling `apresTranche` with the count of each. Returns the database layer's promise, so the
 * caller awaiting it stays in its transaction (an `async` helper would end it early).
 */
export function ecrireFichesDansTransaction(
  tx: Transaction,
  table: string,
  fiches: readonly Fiche[],
  apresTranche: (n: number) => void = () => undefined,
): Promise<void> {
  try {
    verifierTables([table]);
  } catch (e) {
    return Dexie.Promise.reject(e);
  }
  return ecrireTranches(tx, table, fiches, apresTranche);
}

/**
 * Stores records exactly as given (replacing those with the same id), with the journal entry
 * of each when `journal` gives one, in lots of `parLot` records: each lot is one transaction
 * over the table and the journal, its entries chained after the head read in it. A failing lot
 * changes nothing of itself; earlier lots stay written. Returns the number of records written.
 */
export async function ecrireFichesEnMasse(
  table: string,
  fiches: readonly Fiche[],
  options: OptionsEcritureMasse = {},
): Promise<number> {
  verifierTables([table]);
  const parLot = Math.max(1, options.parLot ?? FICHES_PAR_LOT);
  const total = fiches.length;
  let faites = 0;
  options.progression?.(0, total);
  for (let debut = 0; debut < total; debut += parLot) {
    const lot = fiches.slice(debut, debut + parLot);
    const entrees = options.journal
      ? lot.map(options.journal).filter((e): e is EntreeAJournaliser => e !== null)
      : [];
    await enTransaction([table, 'journal'], async (tx) => {
      await ecrireTranches(tx, table, lot, () => undefined);
      if (entrees.length > 0) await ajouterEntreesJournal(entrees);
    });
    faites += lot.length;
    options.progression?.(faites, total);
  }
  return faites;
}

/** One settings record written with a replacement (`parametres` key and value). */
export interface ParametreRemplace {
  cle: string;
  valeur: unknown;
}

export interface Remplacement {
  /** Module tables to empty and refill, with their new content, in the order given. */
  tables: ReadonlyMap<string, readonly Fiche[]>;
  /** Settings records put as they are. */
  parametres?: readonly ParametreRemplace[];
  /** Entries journaled after the writes. */
  journal?: readonly EntreeAJournaliser[];
  /**
   * When given, the records a refilled table loses get a deletion marker (by this account, at
   * this instant) and the records it gets back lose theirs, so that the markers say what the
   * tables hold and a later package cannot bring the removed records back.
   */
  marquer?: { utilisateur: string; maintenant: string };
  progression?: Progression;
}

/**
 * Empties every given module table and refills it with its records unchanged, writes the
 * settings and appends the journal entries, all in ONE transaction: either every table, the
 * settings and the journal are changed, or nothing is. Tables not given stay as they are; no
 * deletion marker is written. Returns the number of records written.
 */
export function remplacerTables(r: Remplacement): Promise<number> {
  try {
    verifierTables(r.tables.keys());
  } catch (e) {
    return Promise.reject(e);
  }
  const parametres = r.parametres ?? [];
  const journal = r.journal ?? [];
  const portee = [
    ...r.tables.keys(),
    ...(parametres.length > 0 ? ['parametres'] : []),
    ...(r.marquer ? ['meta'] : []),
    'journal',
  ];
  const total = [...r.tables.values()].reduce((n, f) => n + f.length, 0);
  let faites = 0;
  r.progression?.(0, total);
  const avancer = (n: number) => {
    faites += n;
    r.progression?.(faites, total);
  };
  const marques: Tombstone[] = [];
  const revenues = new Set<string>();
  return enTransaction(portee, async (tx) => {
    for (const [table, fiches] of r.tables) {
      if (r.marquer) {
        const { utilisateur, maintenant } = r.marquer;
        const gardees = new Set(fiches.map((f) => f.id));
        for (const f of fiches) revenues.add(`${table}|${f.id}`);
        const avant = (await magasin().table(table).toCollection().primaryKeys()) as string[];
        for (const id of avant) {
          if (!gardees.has(id)) {
            marques.push({ table, id, deleted_at: maintenant, deleted_by: utilisateur });
          }
        }
      }
      await magasin().table(table).clear();
      apresValidation(tx, table, { remplacement: true });
      await ecrireTranches(tx, table, fiches, avancer);
    }
    if (r.marquer) {
      const ligne = await magasin().table('meta').get(CLE_TOMBSTONES);
      const liste = listeTombstones(ligne?.valeur).filter(
        (t) => !revenues.has(`${t.table}|${t.id}`),
      );
      await magasin()
        .table('meta')
        .put({ cle: CLE_TOMBSTONES, valeur: fusionnerListes(liste, marques) });
      apresValidation(tx, 'meta', {});
    }
    for (const p of parametres) {
      await magasin().table('parametres').put({ cle: p.cle, valeur: p.valeur });
      apresValidation(tx, 'parametres', {});
    }
    if (journal.length > 0) await ajouterEntreesJournal(journal);
    return total;
  });
}
