// Which pulled changes the owner applies: upserts and deletions of the catalogue's module
// tables only. Anything else (an account table, an unknown table, an incomplete change) is
// dropped, to be journaled, never written.

import { estTableModule } from '../domaine/catalogue';
import type { ValeursFiche } from '../domaine/types';

export type MutationAppliquee =
  | { type: 'upsert'; table: string; record: ValeursFiche; utilisateur: string; op_uuid: string }
  | { type: 'delete'; table: string; id: string; utilisateur: string; op_uuid: string };

export interface MutationIgnoree {
  table: string;
  cible: string;
  utilisateur: string;
}

export const ACTION_MUTATION_IGNOREE = 'MUTATION_WIFI_IGNOREE';
export const UTILISATEUR_DEFAUT = 'collab_wifi';

function texte(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

export function trierMutations(mutations: readonly unknown[]): {
  aAppliquer: MutationAppliquee[];
  ignorees: MutationIgnoree[];
} {
  const aAppliquer: MutationAppliquee[] = [];
  const ignorees: MutationIgnoree[] = [];
  for (const brute of mutations) {
    if (typeof brute !== 'object' || brute === null) continue;
    const m = brute as Record<string, unknown>;
    const table = texte(m.table);
    const utilisateur = texte(m.utilisateur) || UTILISATEUR_DEFAUT;
    const op_uuid = texte(m.op_uuid);
    const record =
      typeof m.record === 'object' && m.record !== null && !Array.isArray(m.record)
        ? (m.record as ValeursFiche)
        : null;
    const id = m.type === 'upsert' ? texte(record?.id) : texte(m.id);
    const module = table !== '' && estTableModule(table);
    if (module && m.type === 'upsert' && record && id !== '') {
      aAppliquer.push({ type: 'upsert', table, record, utilisateur, op_uuid });
    } else if (module && m.type === 'delete' && id !== '') {
      aAppliquer.push({ type: 'delete', table, id, utilisateur, op_uuid });
    } else {
      ignorees.push({ table, cible: `${table || '?'}:${id || '?'}`, utilisateur });
    }
  }
  return { aAppliquer, ignorees };
}
