// Loading a module's records: the local store on the owner's device and in training mode, the
// snapshot tables on a secondary device; always ordered by modification, newest first.

import type { DefinitionModule } from '../catalogue';
import { lireTable, type FicheLue } from '../store';
import { ordonnerParModification } from './liste-visible';

export type TablesSnapshot = Readonly<Record<string, readonly FicheLue[] | undefined>>;

// The store answers an unchanged table with the very same array: its ordered view is kept.
const ordonnees = new WeakMap<readonly FicheLue[], Map<boolean, FicheLue[]>>();

function ordonnerLocal(table: readonly FicheLue[], formation: boolean): FicheLue[] {
  let parMode = ordonnees.get(table);
  if (!parMode) {
    parMode = new Map();
    ordonnees.set(table, parMode);
  }
  let liste = parMode.get(formation);
  if (!liste) {
    liste = ordonnerParModification(table.filter((f) => (f.est_formation === true) === formation));
    parMode.set(formation, liste);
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
    const table = tables?.[module.table] ?? [];
    return ordonnerParModification(table.filter((f) => f.est_formation !== true));
  }
  return ordonnerLocal(await lireTable(module.table), formation);
}
