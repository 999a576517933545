// The audit journal in the store: appending a chained entry, verifying the whole chain and
// reading the newest entries.

import { apresValidation, enTransaction, magasin } from './store-base';
import { nouvelUuid } from '../outils/uuid';
import {
  GENESE,
  construireEntree,
  horodatageSuivant,
  verifierChaine,
  type EntreeJournal,
  type ResultatVerification,
} from '../domaine/journal-chaine';

export type { EntreeJournal, ResultatVerification } from '../domaine/journal-chaine';
export { empreinteSha256 } from '../domaine/journal-chaine';

const TABLE = 'journal';

/** Entries in chain order: by `horodatage`, ties by `id` (the index's own order). */
function ordreChaine() {
  return magasin().table<EntreeJournal, string>(TABLE).orderBy('horodatage');
}

/** What a caller journals; the chain fields are computed when the entry is appended. */
export interface EntreeAJournaliser {
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
}

/**
 * Appends entries in order, chained one after the other in memory from the head read in the
 * same read-write transaction (the caller's, when called inside a store transaction that
 * includes the journal), and adds them in one bulk write. Concurrent appends never chain on the
 * same head.
 */
export function ajouterEntreesJournal(
  entrees: readonly EntreeAJournaliser[],
): Promise<EntreeJournal[]> {
  return enTransaction([TABLE], async (tx) => {
    const tete = await ordreChaine().last();
    let horodatage = tete?.horodatage;
    let precedent = tete?.hash_courant ?? GENESE;
    const maintenant = new Date();
    const chainees = entrees.map((e) => {
      horodatage = horodatageSuivant(maintenant, horodatage);
      const entree = construireEntree({ id: nouvelUuid(), horodatage, ...pris(e) }, precedent);
      precedent = entree.hash_courant;
      return entree;
    });
    if (chainees.length > 0) {
      await magasin().table(TABLE).bulkAdd(chainees);
      apresValidation(tx, TABLE, {});
    }
    return chainees;
  });
}

function pris(e: EntreeAJournaliser): EntreeAJournaliser {
  return { utilisateur: e.utilisateur, action: e.action, cible: e.cible, details: e.details };
}

/** Appends one chained entry (see `ajouterEntreesJournal`). */
export function ajouterEntreeJournal(
  utilisateur: string,
  action: string,
  cible: string,
  details: string,
): Promise<EntreeJournal> {
  return ajouterEntreesJournal([{ utilisateur, action, cible, details }]).then((l) => l[0]);
}

/** Walks the whole chain; reports the 0-based position of the first bad entry. */
export function verifierJournal(): Promise<ResultatVerification> {
  return ordreChaine().toArray().then(verifierChaine);
}

/** The `nombre` newest entries, newest first. */
export function dernieresEntreesJournal(nombre: number): Promise<EntreeJournal[]> {
  return ordreChaine().reverse().limit(nombre).toArray();
}
