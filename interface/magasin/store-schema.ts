// Name and schema of the local database. The module tables come from the catalogue, so a
// module's table and indexes follow its definition; the other tables are fixed.

import { APP, MODULES, type DefinitionModule } from '../domaine/catalogue';

export const VERSION_SCHEMA = 1;

/** Meta key of the deletion markers, and how many of them are kept. */
export const CLE_TOMBSTONES = 'tombstones_sync';
export const MAX_TOMBSTONES = 2000;

/** The tables that are not module tables, with their primary key then secondary indexes. */
export const TABLES_FIXES = {
  comptes: ['id', 'identifiant', 'role', 'actif'],
  parametres: ['cle'],
  journal: ['id', 'horodatage', 'action', 'cible'],
  meta: ['cle'],
  formation: ['id', 'apprenant_id', 'module_id', 'etat'],
} as const;

export type TableFixe = keyof typeof TABLES_FIXES;

/** "riviro_" followed by the package identifier with every non-alphanumeric turned into "_". */
export function nomBase(identifiantPaquet: string = APP.identifiantPaquet): string {
  return 'riviro_' + identifiantPaquet.replace(/[^A-Za-z0-9]/g, '_');
}

/**
 * A module table's key and indexes: id, cree_le, est_exemple, est_formation, then the first
 * four list columns, empty keys dropped and each key listed once.
 */
export function indexModule(module: DefinitionModule): string[] {
  const cles = ['id', 'cree_le', 'est_exemple', 'est_formation', ...module.colonnes.slice(0, 4)];
  return [...new Set(cles.filter((cle) => cle !== ''))];
}

/** Every table with its key and indexes: the fixed tables, then the modules in catalogue order. */
export function tablesSchema(
  modules: readonly DefinitionModule[] = MODULES,
): Record<string, readonly string[]> {
  const tables: Record<string, readonly string[]> = { ...TABLES_FIXES };
  for (const module of modules) tables[module.table] = indexModule(module);
  return tables;
}

/** The schema in the form the database layer declares it ("id, index1, index2"). */
export function schemaDexie(
  modules: readonly DefinitionModule[] = MODULES,
): Record<string, string> {
  const schema: Record<string, string> = {};
  for (const [table, cles] of Object.entries(tablesSchema(modules)))
    schema[table] = cles.join(', ');
  return schema;
}
