// Page side of the store benchmark: each function measures one thing in the running Chromium
// and returns milliseconds. Exposed as window.riviroBench.

import {
  construireEntree,
  GENESE,
  type EntreeJournal,
} from '../../interface/domaine/journal-chaine';
import { verifierJournal } from '../../interface/magasin/journal';
import {
  configurerMagasin,
  enregistrerFiche,
  lireTable,
  remplacerTable,
  type OptionsMagasin,
} from '../../interface/magasin/store';
import { magasin } from '../../interface/magasin/store-base';
import { donneesParTable } from './donnees';

const T1 = 'contrats_gardiennage';

function ouvrirBrut(nom: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const r = indexedDB.open(nom);
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function getAllBrut(idb: IDBDatabase, table: string): Promise<unknown[]> {
  return new Promise((resolve, reject) => {
    const r = idb.transaction(table, 'readonly').objectStore(table).getAll();
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

async function chrono<T>(travail: () => Promise<T>): Promise<number> {
  const debut = performance.now();
  await travail();
  return performance.now() - debut;
}

const bench = {
  /** Fills every module table with `nombre` records. */
  async remplir(nom: string, nombre: number) {
    configurerMagasin({ nom });
    for (const [table, fiches] of donneesParTable(nombre)) await remplacerTable(table, fiches);
    configurerMagasin();
  },

  /**
   * One round: the store's first read of a whole table (database already open, no copy yet),
   * a raw getAll of the same table, then a second read of the unchanged table.
   */
  async lectures(nom: string, premierBrut: boolean) {
    configurerMagasin({ nom });
    await magasin().open();
    const idb = await ouvrirBrut(nom);
    let brut = 0;
    let nombre = 0;
    if (premierBrut) brut = await chrono(() => getAllBrut(idb, T1));
    const premiere = await chrono(async () => (nombre = (await lireTable(T1)).length));
    if (!premierBrut) brut = await chrono(() => getAllBrut(idb, T1));
    const seconde = await chrono(() => lireTable(T1));
    idb.close();
    configurerMagasin();
    return { premiere, brut, seconde, nombre };
  },

  /** `nombre` sequential saves with their journal entries, on a database of that durability. */
  async enregistrements(nom: string, durabilite: OptionsMagasin['durabilite'], nombre: number) {
    configurerMagasin({ nom, durabilite });
    await magasin().open();
    const total = await chrono(async () => {
      for (let i = 0; i < nombre; i++) {
        await enregistrerFiche(T1, { numero_contrat: `CTR-${i}`, montant_mensuel: i }, 'bench');
      }
    });
    configurerMagasin();
    return total / nombre;
  },

  /** Writes a valid chain of `nombre` entries at once, then times verifierJournal. */
  async verification(nom: string, nombre: number) {
    configurerMagasin({ nom });
    const entrees: EntreeJournal[] = [];
    let precedent = GENESE;
    const base = Date.UTC(2026, 0, 1);
    for (let i = 0; i < nombre; i++) {
      const champs = {
        id: crypto.randomUUID(),
        horodatage: new Date(base + i).toISOString(),
        utilisateur: 'admin',
        action: 'MODIFICATION',
        cible: `contrats_gardiennage:gen-module1-${i}`,
        details: `version=${(i % 9) + 1}`,
      };
      const entree = construireEntree(champs, precedent);
      entrees.push(entree);
      precedent = entree.hash_courant;
    }
    await magasin().table('journal').bulkAdd(entrees);
    let resultat = { intact: false, total: 0 };
    const duree = await chrono(async () => (resultat = await verifierJournal()));
    configurerMagasin();
    return { duree, ...resultat };
  },
};

Object.assign(window, { riviroBench: bench });
