// Record counts per module for the badges and the dashboard: training records never count.

import { MODULES } from '../domaine/catalogue';
import { lireTable } from '../magasin/store';

export type Comptes = Readonly<Record<string, number>>;

export function compterHorsFormation(fiches: readonly Readonly<Record<string, unknown>>[]): number {
  return fiches.reduce((n, f) => (f.est_formation === true ? n : n + 1), 0);
}

/** Counts from tables held in memory (a secondary device's snapshot), by module table. */
export function compterDepuisTables(
  tables: Readonly<Record<string, readonly Readonly<Record<string, unknown>>[] | undefined>>,
): Comptes {
  return Object.fromEntries(
    MODULES.map((m) => [m.id, compterHorsFormation(tables[m.table] ?? [])]),
  );
}

export async function compterFiches(): Promise<Comptes> {
  const tables = await Promise.all(MODULES.map((m) => lireTable(m.table)));
  return Object.fromEntries(MODULES.map((m, i) => [m.id, compterHorsFormation(tables[i])]));
}

export function totalFiches(comptes: Comptes): number {
  return Object.values(comptes).reduce((a, b) => a + b, 0);
}
