// The audit journal in the store: appending a chained entry, verifying the whole chain and
// reading the newest entries.

import { apresValidation, enTransaction, magasin } from '../records/store-base';
import { nouvelUuid } from '../outils/uuid';
import {
  GENESE,
  construireEntree,
  horodatageSuivant,
  verifierChaine,
  type EntreeJournal,
  type ResultatVerification,
} from './journal-chaine';

export type { EntreeJournal, ResultatVerification } from './journal-chaine';
export { empreinteSha256 } from './journal-chaine';

const TABLE = 'journal';

/** Entries in chain order: by `horodatage`, ties by `id` (the index's own order). */
function ordreChaine() {
  return magasin().table<EntreeJournal, string>(TABLE).orderBy('horodatage');
}

/**
 * Appends one chained entry. Reading the chain head and adding the entry happen in one
 * read-write transaction on the journal (the caller's, when called inside a store transaction
 * that includes it), so concurrent appends never chain on the same head.
 */
export function ajouterEntreeJournal(
  utilisateur: string,
  action: string,
  cible: string,
  details: string,
): Promise<EntreeJournal> {
  return enTransaction([TABLE], async (tx) => {
    const tete = await ordreChaine().last();
    const entree = construireEntree(
      {
        id: nouvelUuid(),
        horodatage: horodatageSuivant(new Date(), tete?.horodatage),
        utilisateur,
        action,
        cible,
        details,
      },
      tete?.hash_courant ?? GENESE,
    );
    await magasin().table(TABLE).add(entree);
    apresValidation(tx, TABLE, {});
    return entree;
  });
}

/** Walks the whole chain; reports the 0-based position of the first bad entry. */
export function verifierJournal(): Promise<ResultatVerification> {
  return ordreChaine().toArray().then(verifierChaine);
}

/** The `nombre` newest entries, newest first. */
export function dernieresEntreesJournal(nombre: number): Promise<EntreeJournal[]> {
  return ordreChaine().reverse().limit(nombre).toArray();
}
