// Raw rows for the collaboration cycle: values of the `meta` table by key (the team's
// invitations) and the accounts exactly as stored. Writes count as changes of their table like
// every other store write.

import { apresValidation, enTransaction, magasin } from './store-base';

const TABLE = 'meta';

/** The stored value under `cle`, or undefined. */
export function lireValeurMeta(cle: string): Promise<unknown> {
  return magasin()
    .table(TABLE)
    .get(cle)
    .then((ligne) => ligne?.valeur as unknown);
}

export function ecrireValeurMeta(cle: string, valeur: unknown): Promise<void> {
  return enTransaction([TABLE], async (tx) => {
    await magasin().table(TABLE).put({ cle, valeur });
    apresValidation(tx, TABLE, {});
  });
}

/** Every row of `comptes` exactly as stored (what the collaboration server compares with). */
export function lireComptesBruts(): Promise<Record<string, unknown>[]> {
  return magasin()
    .table('comptes')
    .toArray()
    .then((lignes: unknown[]) =>
      lignes.filter(
        (l): l is Record<string, unknown> =>
          typeof l === 'object' && l !== null && !Array.isArray(l),
      ),
    );
}

/** Stores accounts exactly as given (replacing those with the same id). */
export function ecrireComptesBruts(comptes: readonly Record<string, unknown>[]): Promise<void> {
  return enTransaction(['comptes'], async (tx) => {
    await magasin()
      .table('comptes')
      .bulkPut(comptes.map((c) => ({ ...c })));
    apresValidation(tx, 'comptes', {});
  });
}
