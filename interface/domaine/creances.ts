// Receivables ageing: what each client owes at a chosen date, split by how late it is. An
// invoice counts from its issue date; payments and credit notes count from their own dates, so
// an ageing at a past date shows what was owed that day.

import { cleClient, jourDe, type Facture } from './factures';

export const TRANCHES = [
  { cle: 'non_echu', libelle: 'Non échu' },
  { cle: 'j1_30', libelle: '1 à 30 jours' },
  { cle: 'j31_60', libelle: '31 à 60 jours' },
  { cle: 'j61_90', libelle: '61 à 90 jours' },
  { cle: 'plus_90', libelle: 'Plus de 90 jours' },
] as const;

export type Tranches = [number, number, number, number, number];

/** The band of an invoice that is `retard` days past due (0 or less: not yet due). */
export function indiceTranche(retard: number): number {
  if (retard <= 0) return 0;
  if (retard <= 30) return 1;
  if (retard <= 60) return 2;
  if (retard <= 90) return 3;
  return 4;
}

/** What is still owed on an invoice on day `jour`: nothing before its issue date. */
export function soldeAuJour(f: Facture, jour: number): number {
  const emission = jourDe(f.dateEmission);
  if (emission !== null && emission > jour) return 0;
  let deduit = 0;
  for (const r of f.reglements) {
    const d = jourDe(r.date);
    if (d === null || d <= jour) deduit += r.montant;
  }
  for (const a of f.avoirs) {
    const d = jourDe(a.date);
    if (d === null || d <= jour) deduit += a.montant;
  }
  return Math.max(0, f.total - deduit);
}

/** Days past due on day `jour`; an invoice without a readable due date is due on issue. */
export function retardAuJour(f: Facture, jour: number): number {
  const echeance = jourDe(f.dateEcheance) ?? jourDe(f.dateEmission);
  return echeance === null ? 0 : jour - echeance;
}

export interface LigneCreances {
  readonly client: string;
  readonly tranches: Tranches;
  readonly total: number;
  readonly factures: number;
  /** Days past due of the oldest unpaid invoice (0 when none is due). */
  readonly retardMax: number;
}

export interface BalanceAgee {
  readonly lignes: readonly LigneCreances[];
  readonly totaux: Tranches;
  readonly total: number;
}

/** The ageing at day `jour`: one line per client that owes something, largest total first. */
export function balanceAgee(factures: readonly Facture[], jour: number): BalanceAgee {
  const parClient = new Map<string, { tranches: Tranches; factures: number; retardMax: number }>();
  const totaux: Tranches = [0, 0, 0, 0, 0];
  for (const f of factures) {
    const solde = soldeAuJour(f, jour);
    if (solde <= 0) continue;
    const retard = retardAuJour(f, jour);
    const i = indiceTranche(retard);
    let ligne = parClient.get(f.client);
    if (!ligne) {
      ligne = { tranches: [0, 0, 0, 0, 0], factures: 0, retardMax: 0 };
      parClient.set(f.client, ligne);
    }
    ligne.tranches[i] += solde;
    ligne.factures += 1;
    if (retard > ligne.retardMax) ligne.retardMax = retard;
    totaux[i] += solde;
  }
  const lignes: LigneCreances[] = [];
  for (const [client, l] of parClient) {
    const total = l.tranches[0] + l.tranches[1] + l.tranches[2] + l.tranches[3] + l.tranches[4];
    lignes.push({
      client,
      tranches: l.tranches,
      total,
      factures: l.factures,
      retardMax: l.retardMax,
    });
  }
  lignes.sort((a, b) => b.total - a.total || a.client.localeCompare(b.client, 'fr'));
  return { lignes, totaux, total: totaux.reduce((s, v) => s + v, 0) };
}

export function facturesDuClient(factures: readonly Facture[], client: string): Facture[] {
  const cle = cleClient(client);
  return factures.filter((f) => f.client === cle);
}

export interface ResumeCreances {
  readonly total: number;
  /** Past due by more than 60 days. */
  readonly plus60: number;
  /** Unpaid invoices not yet overdue, soonest due first. */
  readonly prochaines: readonly Facture[];
}

/** The dashboard's summary at day `jour`. */
export function resumeCreances(
  factures: readonly Facture[],
  jour: number,
  nombre = 5,
): ResumeCreances {
  let total = 0;
  let plus60 = 0;
  const aVenir: { f: Facture; echeance: number }[] = [];
  for (const f of factures) {
    const solde = soldeAuJour(f, jour);
    if (solde <= 0) continue;
    total += solde;
    const retard = retardAuJour(f, jour);
    if (retard > 60) plus60 += solde;
    if (retard <= 0) aVenir.push({ f, echeance: jour - retard });
  }
  aVenir.sort((a, b) => a.echeance - b.echeance || a.f.numero.localeCompare(b.f.numero));
  return { total, plus60, prochaines: aVenir.slice(0, nombre).map((e) => e.f) };
}
