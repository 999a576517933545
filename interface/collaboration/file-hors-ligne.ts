// The secondary device's offline queue: changes made while the collaboration server could not
// be reached, oldest first, kept in local storage until they are sent. One entry per `op_uuid`.

import type { ChangementRefuse, RequeteChangement } from './types';

export const CLE_FILE_HORS_LIGNE = 'riviro-wifi-offline-queue';

/** The part of a key-value storage the queue uses (local storage in the page). */
export interface StockageCle {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
  removeItem?(cle: string): void;
}

export function stockageLocal(): StockageCle | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function estRequete(v: unknown): v is RequeteChangement {
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return false;
  const r = v as Record<string, unknown>;
  return (
    typeof r.op_uuid === 'string' &&
    r.op_uuid !== '' &&
    (r.type === 'upsert' || r.type === 'delete') &&
    typeof r.table === 'string'
  );
}

/** The stored queue; unreadable or non-array content reads as empty, odd entries are dropped. */
export function lireFileHorsLigne(stockage: StockageCle | null = stockageLocal()) {
  try {
    const valeur: unknown = JSON.parse(stockage?.getItem(CLE_FILE_HORS_LIGNE) ?? '[]');
    return Array.isArray(valeur) ? valeur.filter(estRequete) : [];
  } catch {
    return [];
  }
}

export function ecrireFileHorsLigne(
  file: readonly RequeteChangement[],
  stockage: StockageCle | null = stockageLocal(),
): void {
  try {
    stockage?.setItem(CLE_FILE_HORS_LIGNE, JSON.stringify(file));
  } catch {
    // A full or refused storage is ignored.
  }
}

/** The queue with `requete` appended, any older entry with the same `op_uuid` removed. */
export function fileAvec(
  file: readonly RequeteChangement[],
  requete: RequeteChangement,
): RequeteChangement[] {
  return [...file.filter((r) => r.op_uuid !== requete.op_uuid), requete];
}

export function ajouterAFileHorsLigne(
  requete: RequeteChangement,
  stockage: StockageCle | null = stockageLocal(),
): RequeteChangement[] {
  const file = fileAvec(lireFileHorsLigne(stockage), requete);
  ecrireFileHorsLigne(file, stockage);
  return file;
}

/** Whether a queued change concerns this record (an upsert of it or its deletion). */
export function concerne(r: RequeteChangement, table: string, id: string): boolean {
  if (r.table !== table) return false;
  return r.type === 'upsert' ? r.record?.id === id : r.id === id;
}

/** Removes every queued change of the table whose record has this id; returns the queue. */
export function retirerDeFile(
  table: string,
  id: string,
  stockage: StockageCle | null = stockageLocal(),
): RequeteChangement[] {
  const file = lireFileHorsLigne(stockage).filter((r) => !concerne(r, table, id));
  ecrireFileHorsLigne(file, stockage);
  return file;
}

/** Whether a queued change is this account's to replay (a change queued by no known account is). */
export function estDuCompte(
  r: Pick<RequeteChangement, 'titulaire'>,
  compteId: string | null | undefined,
): boolean {
  return (
    !r.titulaire ||
    (compteId !== undefined && compteId !== null && r.titulaire.compte_id === compteId)
  );
}

/** Other accounts' queued changes, counted per author, in the order they were first queued. */
export function enAttenteDesAutres(
  file: readonly Pick<RequeteChangement, 'titulaire'>[],
  compteId: string | null | undefined,
): { nom: string; n: number }[] {
  const parCompte = new Map<string, { nom: string; n: number }>();
  for (const r of file) {
    if (estDuCompte(r, compteId) || !r.titulaire) continue;
    const e = parCompte.get(r.titulaire.compte_id) ?? { nom: r.titulaire.nom, n: 0 };
    e.n += 1;
    parCompte.set(r.titulaire.compte_id, e);
  }
  return [...parCompte.values()];
}

export function messageEnAttenteAutre(nom: string, n: number): string {
  return `${n} modification(s) de ${nom} en attente sur cet appareil`;
}

// ---------------------------------------------------------------------------------------------
// Changes the server refused during a replay: kept, with its reason, until the user discards
// them (after copying what they hold if they wish).

export const CLE_CHANGEMENTS_REFUSES = 'riviro-wifi-refused-changes';

function estRefus(v: unknown): v is ChangementRefuse {
  if (typeof v !== 'object' || v === null) return false;
  const e = v as Record<string, unknown>;
  return estRequete(e.requete) && typeof e.erreur === 'string';
}

/** The refusals of a value read from storage or elsewhere; anything else reads as none. */
export function changementsRefusesDe(valeur: unknown): ChangementRefuse[] {
  return Array.isArray(valeur) ? valeur.filter(estRefus) : [];
}

export function lireChangementsRefuses(stockage: StockageCle | null = stockageLocal()) {
  try {
    return changementsRefusesDe(JSON.parse(stockage?.getItem(CLE_CHANGEMENTS_REFUSES) ?? '[]'));
  } catch {
    return [];
  }
}

export function ecrireChangementsRefuses(
  liste: readonly ChangementRefuse[],
  stockage: StockageCle | null = stockageLocal(),
): void {
  try {
    stockage?.setItem(CLE_CHANGEMENTS_REFUSES, JSON.stringify(liste));
  } catch {
    // A full or refused storage is ignored.
  }
}

/** Adds refusals (one per `op_uuid`, the latest kept); returns the stored list. */
export function ajouterChangementsRefuses(
  ajouts: readonly ChangementRefuse[],
  stockage: StockageCle | null = stockageLocal(),
): ChangementRefuse[] {
  const nouveaux = new Set(ajouts.map((a) => a.requete.op_uuid));
  const liste = [
    ...lireChangementsRefuses(stockage).filter((e) => !nouveaux.has(e.requete.op_uuid)),
    ...ajouts,
  ];
  ecrireChangementsRefuses(liste, stockage);
  return liste;
}

export function retirerChangementRefuse(
  opUuid: string,
  stockage: StockageCle | null = stockageLocal(),
): ChangementRefuse[] {
  const liste = lireChangementsRefuses(stockage).filter((e) => e.requete.op_uuid !== opUuid);
  ecrireChangementsRefuses(liste, stockage);
  return liste;
}
