// The one database connection and the read-write transaction every write path goes through.
// A transaction's effects on the in-memory copies are queued while it runs and applied only
// once the outermost transaction has committed; an aborted one changes nothing.

import Dexie, { type Transaction } from 'dexie';
import { appliquerChangement, invaliderTable, invaliderTout, type Changement } from './store-cache';
import { VERSION_SCHEMA, nomBase, schemaDexie } from './store-schema';

export type Durabilite = 'strict' | 'relaxed' | 'default';

export interface OptionsMagasin {
  /** Database name (tests and benchmarks); the application's name by default. */
  nom?: string;
  /** IndexedDB implementation (tests); the page's by default. */
  indexedDB?: IDBFactory;
  IDBKeyRange?: typeof IDBKeyRange;
  /** Durability of read-write transactions; 'strict' so that a confirmed write is on disk. */
  durabilite?: Durabilite;
}

let options: OptionsMagasin = {};
let base: Dexie | null = null;
let canal: BroadcastChannel | null = null;

function creerBase(): Dexie {
  const db = new Dexie(options.nom ?? nomBase(), {
    chromeTransactionDurability: options.durabilite ?? 'strict',
    ...(options.indexedDB ? { indexedDB: options.indexedDB } : {}),
    ...(options.IDBKeyRange ? { IDBKeyRange: options.IDBKeyRange } : {}),
  });
  db.version(VERSION_SCHEMA).stores(schemaDexie());
  return db;
}

/** Another window on the same database announces the tables it changed. */
function ouvrirCanal(nom: string): void {
  if (typeof BroadcastChannel === 'undefined') return;
  canal = new BroadcastChannel('riviro-magasin-' + nom);
  (canal as unknown as { unref?: () => void }).unref?.();
  canal.onmessage = (e: MessageEvent<unknown>) => {
    const tables = e.data;
    if (Array.isArray(tables)) for (const t of tables) if (typeof t === 'string') invaliderTable(t);
  };
}

/** The database, opened on first use with the schema of this version. */
export function magasin(): Dexie {
  if (!base) {
    base = creerBase();
    ouvrirCanal(base.name);
  }
  return base;
}

/** Closes the database; the next use opens it with these options. Every copy is dropped. */
export function configurerMagasin(nouvelles: OptionsMagasin = {}): void {
  base?.close();
  base = null;
  canal?.close();
  canal = null;
  options = { ...nouvelles };
  invaliderTout();
}

/** Closes the database so that the next use opens it again with the same options. */
export function reouvrirMagasin(): void {
  configurerMagasin(options);
}

const enAttente = new WeakMap<Transaction, [string, Changement][]>();

function racine(tx: Transaction): Transaction {
  let t = tx;
  while (t.parent) t = t.parent;
  return t;
}

/** Records a change of a table, applied to the copies when the transaction commits. */
export function apresValidation(tx: Transaction, table: string, changement: Changement): void {
  const r = racine(tx);
  const liste = enAttente.get(r);
  if (liste) liste.push([table, changement]);
  else enAttente.set(r, [[table, changement]]);
}

/**
 * Runs `travail` in one read-write transaction over `tables`, or inside the caller's
 * transaction when there is one (it must then include these tables). Never await anything
 * but database requests inside: the transaction would commit early. The result is the
 * database layer's own promise, so a caller awaiting it inside a transaction stays in it.
 */
export function enTransaction<T>(
  tables: readonly string[],
  travail: (tx: Transaction) => Promise<T>,
): Promise<T> {
  let tx: Transaction | undefined;
  const travailSuivi = (t: Transaction) => {
    tx = t;
    return travail(t);
  };
  return magasin()
    .transaction('rw', tables as string[], travailSuivi)
    .then(
      (resultat) => {
        if (tx && !tx.parent) appliquerEnAttente(tx);
        return resultat;
      },
      (erreur: unknown) => {
        throw avecCauseTransaction(erreur, tx);
      },
    );
}

/**
 * A failed bulk write reports only that its requests were aborted; why the transaction was
 * aborted (a full disk, say) is the transaction's own error. It is kept as the failure's
 * `cause` when the failure names none, so that the user is told the real reason.
 */
function avecCauseTransaction(erreur: unknown, tx: Transaction | undefined): unknown {
  const native = (tx as { idbtrans?: IDBTransaction } | undefined)?.idbtrans?.error;
  if (!native || typeof erreur !== 'object' || erreur === null || erreur === native) return erreur;
  const e = erreur as { inner?: unknown; cause?: unknown };
  if (e.inner == null && e.cause == null) {
    try {
      Object.defineProperty(erreur, 'cause', { value: native, configurable: true });
    } catch {
      // a frozen error keeps what it says
    }
  }
  return erreur;
}

function appliquerEnAttente(tx: Transaction): void {
  const changements = enAttente.get(tx) ?? [];
  enAttente.delete(tx);
  if (changements.length > 0) canal?.postMessage([...new Set(changements.map(([t]) => t))]);
  for (const [table, changement] of changements) appliquerChangement(table, changement);
}

/** True while the code runs inside a store transaction (reads then see uncommitted data). */
export function dansTransaction(): boolean {
  return Dexie.currentTransaction != null;
}
