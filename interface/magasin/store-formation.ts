// The `formation` table: one training result per learner and module, and the count of the
// training records each module table holds.

import { MODULES } from '../domaine/catalogue';
import { apresValidation, enTransaction, magasin } from './store-base';
import { lireTable } from './store';

const TABLE = 'formation';

/** Every stored training result, as stored; the training screen keeps what it can read. */
export function lireResultatsFormation(): Promise<unknown[]> {
  return magasin().table(TABLE).toArray();
}

/** Writes a result, replacing any earlier one with the same id (learner and module). */
export function enregistrerResultatFormation<T extends { readonly id: string }>(
  resultat: T,
): Promise<T> {
  return enTransaction([TABLE], async (tx) => {
    await magasin()
      .table(TABLE)
      .put({ ...resultat });
    apresValidation(tx, TABLE, {});
    return resultat;
  });
}

/** For each module id, how many records of its table were made in training mode. */
export async function compterFichesFormation(): Promise<Record<string, number>> {
  const tables = await Promise.all(MODULES.map((m) => lireTable(m.table)));
  return Object.fromEntries(
    MODULES.map((m, i) => [m.id, tables[i].filter((f) => f.est_formation === true).length]),
  );
}
