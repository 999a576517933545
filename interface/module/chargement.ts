// Loading a module's records: the local store on the owner's device and in training mode, the
// snapshot tables on a secondary device. The records come as read; the list orders them (by
// modification, or by its sort column with the newest modification first among equal values).

import type { DefinitionModule } from '../domaine/catalogue';
import { lireTable, type FicheLue } from '../magasin/store';

export type TablesSnapshot = Readonly<Record<string, readonly FicheLue[] | undefined>>;

// The store answers an unchanged table with the very same array: the records of each mode are
// kept, so the list's ordered views (kept beside them) are found again.
const parMode = new WeakMap<readonly FicheLue[], Map<boolean, readonly FicheLue[]>>();

function fichesDuMode(table: readonly FicheLue[], formation: boolean): readonly FicheLue[] {
  let listes = parMode.get(table);
  if (!listes) {
    listes = new Map();
    parMode.set(table, listes);
  }
  let liste = listes.get(formation);
  if (!liste) {
    liste = table.filter((f) => (f.est_formation === true) === formation);
    listes.set(formation, liste);
  }
  return liste;
}

/** Whether the screen reads the snapshot (secondary device outside training mode). */
export function litSnapshot(secondaire: boolean, formation: boolean): boolean {
  return secondaire && !formation;
}

export async function chargerFiches(
  module: DefinitionModule,
  formation: boolean,
  secondaire: boolean,
  tables: TablesSnapshot | undefined,
): Promise<readonly FicheLue[]> {
  if (litSnapshot(secondaire, formation)) {
    return fichesDuMode(tables?.[module.table] ?? [], false);
  }
  return fichesDuMode(await lireTable(module.table), formation);
}
