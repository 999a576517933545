// The main device's pending conflicts of pulled Wi-Fi changes: a phone's change made from a
// version older than the one stored here is not applied, and once pulled the server no longer
// holds it, so the conflict is kept in `meta` until the owner settles it. Oldest first, one per
// record.

import { conflitAStocker, conflitSyncDe, memeFiche, type ConflitSync } from './conflit-sync';
import { enTransaction } from './store-base';
import { ecrireValeurMeta, lireValeurMeta } from './store-meta';

export const CLE_CONFLITS_EN_ATTENTE = 'conflits_wifi_en_attente';

function liste(valeur: unknown): ConflitSync[] {
  if (!Array.isArray(valeur)) return [];
  return valeur.map(conflitSyncDe).filter((c): c is ConflitSync => c !== null);
}

export async function lireConflitsEnAttente(): Promise<ConflitSync[]> {
  return liste(await lireValeurMeta(CLE_CONFLITS_EN_ATTENTE));
}

/** Keeps the conflicts: one on a record already kept takes its place, the others go last. */
export function garderConflitsEnAttente(conflits: readonly ConflitSync[]): Promise<void> {
  return enTransaction(['meta'], async () => {
    const gardes = liste(await lireValeurMeta(CLE_CONFLITS_EN_ATTENTE));
    for (const c of conflits) {
      const stocke = conflitAStocker(c);
      const i = gardes.findIndex((g) => memeFiche(g, c));
      if (i < 0) gardes.push(stocke);
      else gardes[i] = stocke;
    }
    await ecrireValeurMeta(CLE_CONFLITS_EN_ATTENTE, gardes);
  });
}

/** Forgets the conflict of this record; joins the caller's transaction when there is one. */
export function oublierConflitEnAttente(table: string, id: string): Promise<void> {
  return enTransaction(['meta'], async () => {
    const gardes = liste(await lireValeurMeta(CLE_CONFLITS_EN_ATTENTE));
    const reste = gardes.filter((g) => !memeFiche(g, { table, id }));
    if (reste.length !== gardes.length) await ecrireValeurMeta(CLE_CONFLITS_EN_ATTENTE, reste);
  });
}
