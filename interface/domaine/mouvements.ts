// Payments and credit notes of one invoice, as values: checking what the user typed, and the
// cash-book record that goes with a payment.

import { MODULES, calculerChamps, valeurAuto } from './catalogue';
import { validerDate } from './dates';
import { formatMontant } from './nombres';
import { MEMBRES_CAISSE, type Facture } from './factures';

const MODULE5 = MODULES[4];

/** The payment modes of module 1, in their order. */
export const MODES_PAIEMENT: readonly string[] =
  MODULES[0].champs.find((c) => c.cle === 'mode_paiement')?.options ?? [];

export const LONGUEUR_MAX_REFERENCE = 80;
export const LONGUEUR_MAX_MOTIF = 300;

export type Verification<T> = { valide: true; valeur: T } | { valide: false; erreur: string };

export interface SaisieReglement {
  date: string;
  montant: string;
  mode: string;
  reference: string;
}

export interface SaisieAvoir {
  date: string;
  montant: string;
  motif: string;
}

/** A whole positive amount typed with or without spaces between thousands. */
export function lireMontantSaisi(texte: string): number | null {
  const propre = texte.replace(/[\s\u00a0\u202f]/g, '');
  if (!/^\d+$/.test(propre)) return null;
  const v = Number(propre);
  return Number.isSafeInteger(v) && v > 0 ? v : null;
}

export const MESSAGE_MONTANT = 'Le montant doit être un nombre entier supérieur à 0.';

export function verifierReglement(
  facture: Facture,
  s: SaisieReglement,
  devise: string,
): Verification<{ date: string; montant: number; mode: string; reference: string }> {
  const date = validerDate(s.date);
  if (!date.valide) return { valide: false, erreur: date.erreur };
  const montant = lireMontantSaisi(s.montant);
  if (montant === null) return { valide: false, erreur: MESSAGE_MONTANT };
  if (facture.solde === 0) return { valide: false, erreur: 'Cette facture est déjà soldée.' };
  if (montant > facture.solde) {
    return {
      valide: false,
      erreur: `Le montant dépasse le solde restant dû (${formatMontant(facture.solde, devise)}).`,
    };
  }
  if (!MODES_PAIEMENT.includes(s.mode)) {
    return { valide: false, erreur: 'Choisissez le mode de paiement.' };
  }
  const reference = s.reference.trim();
  if (reference.length > LONGUEUR_MAX_REFERENCE) {
    return {
      valide: false,
      erreur: `La référence ne dépasse pas ${LONGUEUR_MAX_REFERENCE} caractères.`,
    };
  }
  return { valide: true, valeur: { date: s.date.trim(), montant, mode: s.mode, reference } };
}

export function verifierAvoir(
  facture: Facture,
  s: SaisieAvoir,
  devise: string,
): Verification<{ date: string; montant: number; motif: string }> {
  const date = validerDate(s.date);
  if (!date.valide) return { valide: false, erreur: date.erreur };
  const montant = lireMontantSaisi(s.montant);
  if (montant === null) return { valide: false, erreur: MESSAGE_MONTANT };
  if (facture.solde === 0) {
    return { valide: false, erreur: 'Cette facture est soldée : plus rien à créditer.' };
  }
  if (montant > facture.solde) {
    return {
      valide: false,
      erreur: `L'avoir dépasse le solde de la facture (${formatMontant(facture.solde, devise)}).`,
    };
  }
  const motif = s.motif.trim();
  if (motif === '') return { valide: false, erreur: "Indiquez le motif de l'avoir." };
  if (motif.length > LONGUEUR_MAX_MOTIF) {
    return { valide: false, erreur: `Le motif ne dépasse pas ${LONGUEUR_MAX_MOTIF} caractères.` };
  }
  return { valide: true, valeur: { date: s.date.trim(), montant, motif } };
}

/** The cash-book (module 5) values of a payment: an incoming movement naming the invoice. */
export function valeursPieceCaisse(
  facture: Facture,
  reglement: { id: string; date: string; montant: number; mode: string; reference: string },
  maintenant: Date,
): Record<string, unknown> {
  const champPiece = MODULE5.champs.find((c) => c.cle === 'numero_piece');
  const reference = reglement.reference !== '' ? ` — réf. ${reglement.reference}` : '';
  return calculerChamps(MODULE5, {
    numero_piece: (champPiece && valeurAuto(champPiece, maintenant)) ?? '',
    date_operation: reglement.date,
    type_operation: 'Encaissement contrat gardiennage',
    libelle_operation: `Règlement facture ${facture.numero} — ${facture.client}`,
    mode_paiement: reglement.mode,
    montant_entree: reglement.montant,
    montant_sortie: 0,
    statut: 'Validé',
    observations: `Facture ${facture.numero} du ${facture.dateEmission}${reference}`,
    [MEMBRES_CAISSE.facture]: facture.id,
    [MEMBRES_CAISSE.reglement]: reglement.id,
    est_exemple: false,
  });
}

export function idPieceCaisse(idReglement: string): string {
  return `cai-${idReglement}`;
}
