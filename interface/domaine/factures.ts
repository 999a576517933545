// Invoices made by the monthly run, as the agency's accountant reads them: module 1 records that
// carry, beside the module's own fields, the contract and month they bill, their number, the
// numbering post, and the lists of their payments, credit notes and reminder letters. Everything
// read from a record passes through `lireFacture`, which drops what is malformed.

import { n } from './catalogue';
import type { Fiche } from './types';

export const TABLE_FACTURES = 'contrats_gardiennage';
export const TABLE_CAISSE = 'caisse_zurovaro';

export const STATUT_PAYEE = 'Actif — Facture payée';
export const STATUT_EN_ATTENTE = 'Actif — Solde en attente';
export const STATUT_DEVIS = 'Devis / Mise en place';
export const STATUT_SUSPENDU = 'Suspendu / Échu';
export const PREFIXE_STATUT_ACTIF = 'Actif — ';

/** Members an invoice record carries beside the module's fields. */
export const MEMBRES_FACTURE = {
  contrat: 'facture_contrat',
  mois: 'facture_mois',
  numero: 'facture_numero',
  emetteur: 'facture_emetteur',
  reglements: 'reglements',
  avoirs: 'avoirs',
  relances: 'relances',
} as const;

/** Members of a cash-book record written for a payment. */
export const MEMBRES_CAISSE = { facture: 'reglement_facture', reglement: 'reglement_id' } as const;

export interface Reglement {
  id: string;
  /** "JJ/MM/AAAA". */
  date: string;
  montant: number;
  mode: string;
  reference: string;
  /** Id of the cash-book record written with it. */
  piece: string;
  cree_le: string;
  par: string;
}

export interface Avoir {
  id: string;
  numero: string;
  date: string;
  montant: number;
  motif: string;
  cree_le: string;
  par: string;
}

export type NiveauRelance = 1 | 2 | 3;

export interface Relance {
  niveau: NiveauRelance;
  date: string;
  cree_le: string;
  par: string;
}

export interface Facture {
  readonly fiche: Readonly<Fiche>;
  readonly id: string;
  readonly numero: string;
  readonly contrat: string;
  readonly mois: string;
  readonly emetteur: string;
  readonly client: string;
  readonly dateEmission: string;
  readonly dateEcheance: string;
  readonly total: number;
  readonly reglements: readonly Reglement[];
  readonly avoirs: readonly Avoir[];
  readonly relances: readonly Relance[];
  /** Sum of the payments. */
  readonly regle: number;
  /** Sum of the credit notes. */
  readonly credite: number;
  /** What the client still owes on it, never below 0. */
  readonly solde: number;
}

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');
const entierPositif = (v: unknown): number =>
  typeof v === 'number' && Number.isFinite(v) && v > 0 ? Math.round(v) : 0;
const objet = (v: unknown): Record<string, unknown> | null =>
  typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Record<string, unknown>) : null;

function liste<T>(v: unknown, lire: (o: Record<string, unknown>) => T | null): T[] {
  if (!Array.isArray(v)) return [];
  const resultat: T[] = [];
  for (const e of v) {
    const o = objet(e);
    const lu = o ? lire(o) : null;
    if (lu) resultat.push(lu);
  }
  return resultat;
}

export function lireReglements(v: unknown): Reglement[] {
  return liste(v, (o) => {
    const montant = entierPositif(o.montant);
    if (texte(o.id) === '' || montant === 0) return null;
    return {
      id: texte(o.id),
      date: texte(o.date),
      montant,
      mode: texte(o.mode),
      reference: texte(o.reference),
      piece: texte(o.piece),
      cree_le: texte(o.cree_le),
      par: texte(o.par),
    };
  });
}

export function lireAvoirs(v: unknown): Avoir[] {
  return liste(v, (o) => {
    const montant = entierPositif(o.montant);
    if (texte(o.id) === '' || texte(o.numero) === '' || montant === 0) return null;
    return {
      id: texte(o.id),
      numero: texte(o.numero),
      date: texte(o.date),
      montant,
      motif: texte(o.motif),
      cree_le: texte(o.cree_le),
      par: texte(o.par),
    };
  });
}

export function lireRelances(v: unknown): Relance[] {
  return liste(v, (o) => {
    const niveau = o.niveau;
    if (niveau !== 1 && niveau !== 2 && niveau !== 3) return null;
    return { niveau, date: texte(o.date), cree_le: texte(o.cree_le), par: texte(o.par) };
  });
}

const somme = (l: readonly { montant: number }[]) => l.reduce((s, e) => s + e.montant, 0);

/** An invoice numbered by the run, or null for any other module 1 record. */
export function lireFacture(fiche: Readonly<Fiche>): Facture | null {
  const numero = texte(fiche[MEMBRES_FACTURE.numero]);
  if (numero === '') return null;
  const reglements = lireReglements(fiche[MEMBRES_FACTURE.reglements]);
  const avoirs = lireAvoirs(fiche[MEMBRES_FACTURE.avoirs]);
  const total = Math.max(0, Math.round(n(fiche.montant_total)));
  const regle = somme(reglements);
  const credite = somme(avoirs);
  return {
    fiche,
    id: String(fiche.id),
    numero,
    contrat: texte(fiche[MEMBRES_FACTURE.contrat]),
    mois: texte(fiche[MEMBRES_FACTURE.mois]),
    emetteur: texte(fiche[MEMBRES_FACTURE.emetteur]),
    client: cleClient(fiche.nom_client),
    dateEmission: texte(fiche.date_facture),
    dateEcheance: texte(fiche.date_echeance),
    total,
    reglements,
    avoirs,
    relances: lireRelances(fiche[MEMBRES_FACTURE.relances]),
    regle,
    credite,
    solde: Math.max(0, total - regle - credite),
  };
}

/** Every invoice of a module 1 table, in the table's order. */
export function facturesDe(fiches: readonly Readonly<Fiche>[]): Facture[] {
  const resultat: Facture[] = [];
  for (const f of fiches) {
    const facture = lireFacture(f);
    if (facture) resultat.push(facture);
  }
  return resultat;
}

/** A numbered invoice: it is never edited from the form nor deleted. */
export function estFactureNumerotee(fiche: Readonly<Record<string, unknown>>): boolean {
  return texte(fiche[MEMBRES_FACTURE.numero]) !== '';
}

/** A cash-book record written for a payment: it goes only with its payment. */
export function estPieceDeReglement(fiche: Readonly<Record<string, unknown>>): boolean {
  return texte(fiche[MEMBRES_CAISSE.facture]) !== '';
}

/** The name a client is known by: the record's client text without its outer spaces. */
export function cleClient(v: unknown): string {
  return typeof v === 'string' ? v.trim().replace(/\s+/g, ' ') : '';
}

/**
 * The module's own amounts after a payment or a credit note: "Montant encaissé" holds what was
 * paid and credited, so that "Solde impayé" and the status follow.
 */
export function champsApresMouvement(
  total: number,
  reglements: readonly Reglement[],
  avoirs: readonly Avoir[],
): { montant_verse: number; reste_a_payer: number; statut: string } {
  const verse = somme(reglements) + somme(avoirs);
  const reste = Math.max(0, total - verse);
  return {
    montant_verse: verse,
    reste_a_payer: reste,
    statut: reste === 0 ? STATUT_PAYEE : STATUT_EN_ATTENTE,
  };
}

// ---------------------------------------------------------------------------------------------
// Calendar days

const FORME = /^(\d{2})\/(\d{2})\/(\d{4})$/;
const JOUR_MS = 86_400_000;

/** A "JJ/MM/AAAA" date as a count of days since 1970-01-01, or null when it is not a date. */
export function jourDe(date: string): number | null {
  const m = FORME.exec(date.trim());
  if (!m) return null;
  const [j, mo, a] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const t = Date.UTC(a, mo - 1, j);
  const d = new Date(t);
  if (d.getUTCFullYear() !== a || d.getUTCMonth() !== mo - 1 || d.getUTCDate() !== j) return null;
  return Math.round(t / JOUR_MS);
}

/** The "JJ/MM/AAAA" text of a day count. */
export function dateDuJour(jour: number): string {
  const d = new Date(jour * JOUR_MS);
  const deux = (x: number) => String(x).padStart(2, '0');
  return `${deux(d.getUTCDate())}/${deux(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
}

/** Days from `debut` to `fin` (negative when `fin` comes first); null when either is no date. */
export function joursEntre(debut: string, fin: string): number | null {
  const a = jourDe(debut);
  const b = jourDe(fin);
  return a === null || b === null ? null : b - a;
}
