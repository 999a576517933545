// A client's statement of account over a period: the balance brought forward, then every
// invoice, credit note and payment of the period in date order with the running balance.

import { jourDe, type Facture } from './factures';
import { estMois, libelleMois } from './tournee';

export type NatureMouvement = 'facture' | 'avoir' | 'reglement';

export interface MouvementReleve {
  readonly date: string;
  readonly jour: number;
  readonly nature: NatureMouvement;
  readonly piece: string;
  readonly libelle: string;
  readonly debit: number;
  readonly credit: number;
  readonly solde: number;
}

export interface Releve {
  readonly soldeInitial: number;
  readonly mouvements: readonly MouvementReleve[];
  readonly totalDebit: number;
  readonly totalCredit: number;
  readonly soldeFinal: number;
}

const ORDRE: Readonly<Record<NatureMouvement, number>> = { facture: 0, avoir: 1, reglement: 2 };

type Brut = Omit<MouvementReleve, 'solde'>;

function mouvements(f: Facture): Brut[] {
  const liste: Brut[] = [];
  const emission = jourDe(f.dateEmission);
  if (emission !== null) {
    liste.push({
      date: f.dateEmission,
      jour: emission,
      nature: 'facture',
      piece: f.numero,
      libelle: estMois(f.mois) ? `Facture ${libelleMois(f.mois).toLowerCase()}` : 'Facture',
      debit: f.total,
      credit: 0,
    });
  }
  for (const a of f.avoirs) {
    const jour = jourDe(a.date) ?? emission;
    if (jour === null) continue;
    liste.push({
      date: a.date,
      jour,
      nature: 'avoir',
      piece: a.numero,
      libelle: `Avoir sur ${f.numero} — ${a.motif}`,
      debit: 0,
      credit: a.montant,
    });
  }
  for (const r of f.reglements) {
    const jour = jourDe(r.date) ?? emission;
    if (jour === null) continue;
    liste.push({
      date: r.date,
      jour,
      nature: 'reglement',
      piece: r.reference !== '' ? r.reference : f.numero,
      libelle: `Règlement ${f.numero} (${r.mode})`,
      debit: 0,
      credit: r.montant,
    });
  }
  return liste;
}

/** The statement from day `debut` to day `fin`, both included. */
export function releveCompte(factures: readonly Facture[], debut: number, fin: number): Releve {
  const tous = factures.flatMap(mouvements);
  tous.sort(
    (a, b) =>
      a.jour - b.jour || ORDRE[a.nature] - ORDRE[b.nature] || a.piece.localeCompare(b.piece),
  );
  let solde = 0;
  for (const m of tous) if (m.jour < debut) solde += m.debit - m.credit;
  const soldeInitial = solde;
  const periode: MouvementReleve[] = [];
  let totalDebit = 0;
  let totalCredit = 0;
  for (const m of tous) {
    if (m.jour < debut || m.jour > fin) continue;
    solde += m.debit - m.credit;
    totalDebit += m.debit;
    totalCredit += m.credit;
    periode.push({ ...m, solde });
  }
  return { soldeInitial, mouvements: periode, totalDebit, totalCredit, soldeFinal: solde };
}
