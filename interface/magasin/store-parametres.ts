// The `parametres` table: the organisation settings under "structure", read laid over their
// defaults, saved together with their journal entry.

import type { Transaction } from 'dexie';
import { ajouterEntreeJournal } from './journal';
import { CLE_STRUCTURE, lireStructure, type Structure } from '../domaine/structure';
import { apresValidation, enTransaction, magasin } from './store-base';

const TABLE = 'parametres';

/** The stored `Structure` laid over the defaults (the defaults when none is stored). */
export async function lireStructureStockee(): Promise<Structure> {
  const ligne = await magasin().table(TABLE).get(CLE_STRUCTURE);
  return lireStructure(ligne?.valeur);
}

/** Writes the object as it is, inside the caller's transaction (which must include the table). */
export function ecrireStructure(tx: Transaction, structure: Structure): Promise<void> {
  return magasin()
    .table(TABLE)
    .put({ cle: CLE_STRUCTURE, valeur: structure })
    .then(() => apresValidation(tx, TABLE, {}));
}

/** Stores the settings and journals "MAJ_PARAMETRES" in one transaction. */
export function enregistrerStructure(structure: Structure, utilisateur: string): Promise<void> {
  return enTransaction([TABLE, 'journal'], async (tx) => {
    await ecrireStructure(tx, structure);
    await ajouterEntreeJournal(
      utilisateur || 'proprietaire',
      'MAJ_PARAMETRES',
      'structure',
      structure.nomOrganisme,
    );
  });
}
