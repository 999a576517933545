// Generated benchmark data: N records per module, built from the catalogue's examples with
// varied references, amounts and dates, carrying the metadata a saved record has.

import {
  MODULES,
  exemplesCalcules,
  type DefinitionModule,
} from '../../interface/domaine/catalogue';
import type { Fiche } from '../../interface/domaine/types';

function varier(valeur: string | number, i: number): string | number {
  if (typeof valeur === 'number') return valeur + (i % 97) * 1000;
  if (/^\d\d\/\d\d\/\d{4}$/.test(valeur)) {
    const jour = String((i % 28) + 1).padStart(2, '0');
    return `${jour}${valeur.slice(2)}`;
  }
  return `${valeur} ${i}`;
}

/** `nombre` records of the module, ids "gen-{module}-{i}". */
export function fichesGenerees(module: DefinitionModule, nombre: number): Fiche[] {
  const exemples = exemplesCalcules(module);
  const base = Date.UTC(2026, 0, 1);
  return Array.from({ length: nombre }, (_, i) => {
    const exemple = exemples[i % exemples.length];
    const valeurs = Object.fromEntries(Object.entries(exemple).map(([k, v]) => [k, varier(v, i)]));
    const instant = new Date(base + i * 60_000).toISOString();
    return {
      ...valeurs,
      id: `gen-${module.id}-${i}`,
      op_uuid: `op-gen-${module.id}-${i}`,
      version_enregistrement: 1,
      cree_le: instant,
      modifie_le: instant,
      est_exemple: false,
      est_formation: false,
    };
  });
}

/** Every module's generated records, by table. */
export function donneesParTable(nombre: number): Map<string, Fiche[]> {
  return new Map(MODULES.map((m) => [m.table, fichesGenerees(m, nombre)]));
}
