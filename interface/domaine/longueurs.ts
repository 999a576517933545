// How long a typed text may be, by the place it takes: short fields and identity lines fit
// their cell of a list, a document header or a dashboard title; notes may run to several
// pages, which documents let flow from row to row.

import type { DefinitionChamp } from './catalogue';

export const LONGUEUR_TEXTE_COURT = 60;
export const LONGUEUR_TELEPHONE = 30;
export const LONGUEUR_REFERENCE = 40;
/** A name, an address: a 120-character client name still fits. */
export const LONGUEUR_TEXTE = 160;
export const LONGUEUR_NOTE = 10000;

/** The counter shows from this share of the limit. */
export const PART_COMPTEUR = 0.8;

const MOTIF_TELEPHONE = /telephone|tel|whatsapp/i;

/** The longest text a field of a record form takes (none for numbers, dates and choices). */
export function longueurMaxChamp(champ: DefinitionChamp): number | undefined {
  if (champ.type === 'textarea') return LONGUEUR_NOTE;
  if (champ.type !== 'texte') return undefined;
  if (champ.auto?.type === 'reference') return LONGUEUR_REFERENCE;
  if (MOTIF_TELEPHONE.test(champ.cle)) return LONGUEUR_TELEPHONE;
  return champ.court ? LONGUEUR_TEXTE_COURT : LONGUEUR_TEXTE;
}

/** Limits of the organisation's identity, printed in every A4 header and on the dashboard. */
export const LONGUEURS_IDENTITE = {
  nomOrganisme: 80,
  niveau: 80,
  mentionsDroite: 300,
  villeSignature: 40,
  signataireFonction: 60,
  signataireTitre: 30,
  signataireNom: 60,
} as const;

/** "118 / 160" once the text nears its limit, else nothing. */
export function texteCompteur(longueur: number, max: number | undefined): string {
  if (max === undefined || longueur < max * PART_COMPTEUR) return '';
  return `${longueur} / ${max}`;
}
