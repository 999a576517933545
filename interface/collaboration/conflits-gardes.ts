// The secondary device's pending Wi-Fi conflicts, kept in local storage beside the offline
// queue: a change that met a newer version on the server has left the queue, and until its
// author settles it the conflict is the only place that holds what they typed. Each entry
// belongs to the account that met it, like a queued change; oldest first, one per record and
// account.

import {
  conflitAStocker,
  conflitSyncDe,
  memeFiche,
  type ConflitSync,
} from '../magasin/conflit-sync';
import { estDuCompte, stockageLocal, type StockageCle } from './file-hors-ligne';
import type { TitulaireChangement } from './types';

export const CLE_CONFLITS_WIFI = 'riviro-wifi-pending-conflicts';

export const MESSAGE_STOCKAGE_CONFLITS =
  "Stockage de ce téléphone plein ou indisponible : ce conflit n'y est pas conservé et sera perdu si la page se ferme. Choisissez maintenant la version à garder.";

export interface ConflitGarde {
  conflit: ConflitSync;
  /** The account that met it: only its session shows and settles it. */
  titulaire?: TitulaireChangement;
}

function titulaireDe(v: unknown): TitulaireChangement | undefined {
  if (typeof v !== 'object' || v === null) return undefined;
  const t = v as Record<string, unknown>;
  return typeof t.compte_id === 'string' && t.compte_id !== ''
    ? { compte_id: t.compte_id, nom: typeof t.nom === 'string' ? t.nom : '' }
    : undefined;
}

/** The kept conflicts of a value read from storage or a hand-over; anything else reads as none. */
export function conflitsGardesDe(valeur: unknown): ConflitGarde[] {
  if (!Array.isArray(valeur)) return [];
  const liste: ConflitGarde[] = [];
  for (const v of valeur) {
    if (typeof v !== 'object' || v === null) continue;
    const e = v as Record<string, unknown>;
    const conflit = conflitSyncDe(e.conflit);
    if (!conflit) continue;
    const titulaire = titulaireDe(e.titulaire);
    liste.push(titulaire ? { conflit, titulaire } : { conflit });
  }
  return liste;
}

export function lireConflitsGardes(stockage: StockageCle | null = stockageLocal()): ConflitGarde[] {
  try {
    return conflitsGardesDe(JSON.parse(stockage?.getItem(CLE_CONFLITS_WIFI) ?? '[]'));
  } catch {
    return [];
  }
}

/** Writes the list; false when the storage is missing, full or refuses it. */
export function ecrireConflitsGardes(
  liste: readonly ConflitGarde[],
  stockage: StockageCle | null = stockageLocal(),
): boolean {
  if (!stockage) return false;
  try {
    const stockes = liste.map((e) => ({ ...e, conflit: conflitAStocker(e.conflit) }));
    stockage.setItem(CLE_CONFLITS_WIFI, JSON.stringify(stockes));
    return true;
  } catch {
    return false;
  }
}

const duCompte = (e: ConflitGarde, compteId: string | null) =>
  estDuCompte({ titulaire: e.titulaire }, compteId);

const memeEntree = (
  e: ConflitGarde,
  compteId: string | null,
  c: Pick<ConflitSync, 'table' | 'id'>,
) => duCompte(e, compteId) && memeFiche(e.conflit, c);

/**
 * The list with `garde` in it: an entry of the same account for the same record takes its
 * place (the newest versions to compare), anything else goes last.
 */
export function avecConflit(liste: readonly ConflitGarde[], garde: ConflitGarde): ConflitGarde[] {
  const compteId = garde.titulaire?.compte_id ?? null;
  const i = liste.findIndex((e) => memeEntree(e, compteId, garde.conflit));
  return i < 0 ? [...liste, garde] : liste.map((e, j) => (j === i ? garde : e));
}

/** The list with this account's conflict on the record changed by `f` (removed when null). */
export function changerConflit(
  liste: readonly ConflitGarde[],
  compteId: string | null,
  cible: Pick<ConflitSync, 'table' | 'id'>,
  f: (c: ConflitSync) => ConflitSync | null,
): ConflitGarde[] {
  const resultat: ConflitGarde[] = [];
  for (const e of liste) {
    if (!memeEntree(e, compteId, cible)) resultat.push(e);
    else {
      const conflit = f(e.conflit);
      if (conflit) resultat.push({ ...e, conflit });
    }
  }
  return resultat;
}

/** This account's conflicts, in order. */
export function conflitsDuCompte(
  liste: readonly ConflitGarde[],
  compteId: string | null,
): ConflitSync[] {
  return liste.filter((e) => duCompte(e, compteId)).map((e) => e.conflit);
}
