// Generated form layout: how each field of a module is presented (label, placeholder, hint,
// tooltip) and where it sits on the responsive grid (profile, share of its row, row, phone
// column). No form is laid out by hand; everything here derives from the catalogue.

import type { DefinitionChamp } from './catalogue';
import {
  POIDS_PROFIL,
  colonnesMobiles,
  pourcentagesLigne,
  profilChamp,
  repartirLignes,
  type ColonneMobile,
  type ProfilLargeur,
} from './mise-en-page-grille';
import { libelleCourt } from './mise-en-page-libelles';
import { LONGUEUR_DATE } from './dates';
import { DEVISE_DEFAUT } from './nombres';
import { paysParCode } from './pays';

export interface ContexteMiseEnPage {
  /** The organisation's display currency ("FCFA" by default). */
  readonly devise?: string;
  /** The organisation's country code, for the sample telephone number. */
  readonly paysCode?: string;
}

export interface PresentationChamp {
  /** Form label: the short label, with " ({devise})" for money fields. */
  readonly libelle: string;
  readonly libelleComplet: string;
  readonly libelleCourt: string;
  readonly placeholder: string;
  readonly aide: string;
  /** "{full label} — {hint}". */
  readonly infobulle: string;
  /** Estimated width of the label (with " *" when required), in em. */
  readonly largeurEstimee: number;
  readonly compatibleDemiColonne: boolean;
  readonly estMontant: boolean;
}

// ---------------------------------------------------------------------------------------------
// Presentation

const MENTION_DEVISE = /\b(?:FCFA|XAF|XOF|CDF|F\s*CFA)\b/i;
const DEVISE_ENTRE_PARENTHESES = /\s*\(\s*(?:FCFA|XAF|XOF|CDF|USD|EUR|F\s*CFA)\s*\)/gi;
const PARENTHESES_AVEC_DEVISE = /\s*\([^)]*(?:FCFA|XAF|XOF|CDF)[^)]*\)/gi;
const CLE_MONTANT = /montant|solde|total|part_|reste|arriere|avance|cout|prix/i;
const CLE_NON_MONTANT = /moyenne|pct|pourcent/i;
const CLE_TELEPHONE = /telephone|tel|whatsapp/i;
const PARENTHESES_SANS_AIDE = new Set(['fcfa', 'xaf', 'xof', 'cdf', 'auto']);

export const LARGEUR_MAX_DEMI_COLONNE = 8.6;
export const LONGUEUR_MAX_OPTION_DEMI_COLONNE = 20;

function echapperMotif(texte: string): string {
  return texte.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

function majusculeInitiale(texte: string): string {
  return texte.charAt(0).toUpperCase() + texte.slice(1);
}

export function libelleCompletChamp(champ: DefinitionChamp): string {
  return (champ.libelle || champ.cle).trim();
}

export function estChampMontant(champ: DefinitionChamp, libelleComplet: string): boolean {
  if (CLE_NON_MONTANT.test(champ.cle)) return false;
  if (champ.type === 'montant') return true;
  return (
    champ.type === 'calcule' && (MENTION_DEVISE.test(libelleComplet) || CLE_MONTANT.test(champ.cle))
  );
}

/** The short label cleared of every currency mention, then suffixed with the currency. */
function libelleFormulaire(court: string, devise: string, montant: boolean): string {
  const groupesDevise = new RegExp(`(?:\\s*\\(\\s*${echapperMotif(devise)}\\s*\\))+`, 'gi');
  const nettoye = court
    .replace(groupesDevise, '')
    .replace(DEVISE_ENTRE_PARENTHESES, '')
    .replace(PARENTHESES_AVEC_DEVISE, '')
    .replace(/\s+/g, (blanc) => (/^[\u00a0\u202f]$/.test(blanc) ? blanc : ' '))
    .trim();
  return montant ? `${nettoye} (${devise})` : nettoye;
}

function largeurCaractere(c: string): number {
  if ('MW@#%'.includes(c)) return 0.92;
  if (/^[A-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ]$/.test(c)) return 0.68;
  if (c === 'm' || c === 'w') return 0.78;
  if ("il1!.,;:'’|()[] \u00a0\u202f".includes(c)) return 0.32;
  if ('frtj-/'.includes(c)) return 0.42;
  return 0.56;
}

/** Estimated width in em of a label as drawn (with " *" when the field is required). */
export function largeurEstimee(libelle: string, obligatoire: boolean): number {
  let somme = 0;
  for (const c of obligatoire ? `${libelle} *` : libelle) somme += largeurCaractere(c);
  return Math.round(somme * 100) / 100;
}

function typeCompatibleDemiColonne(champ: DefinitionChamp): boolean {
  switch (champ.type) {
    case 'date':
    case 'montant':
    case 'entier':
    case 'calcule':
    case 'statut':
      return true;
    case 'select':
      return (champ.options ?? []).every((o) => o.length <= LONGUEUR_MAX_OPTION_DEMI_COLONNE);
    case 'texte':
      return champ.court === true;
    default:
      return false;
  }
}

/** A telephone number in the international form of the organisation's country. */
export function exempleTelephone(paysCode?: string): string {
  return `${paysParCode(paysCode).indicatif} 06 000 00 00`;
}

function placeholderChamp(champ: DefinitionChamp, court: string, paysCode?: string): string {
  if (champ.type === 'montant') return 'Ex. 25 000';
  if (champ.type === 'entier') return 'Ex. 1';
  if (CLE_TELEPHONE.test(champ.cle)) return `Ex. ${exempleTelephone(paysCode)}`;
  if (champ.type === 'textarea') return 'Précisions ou notes (facultatif)';
  return `Saisir ${court.toLowerCase()}`;
}

function aideChamp(champ: DefinitionChamp, court: string, parenthese: string): string {
  if (parenthese !== '' && !PARENTHESES_SANS_AIDE.has(parenthese.toLowerCase())) {
    return majusculeInitiale(parenthese);
  }
  switch (champ.type) {
    case 'montant':
      return 'Chiffres uniquement (espaces auto)';
    case 'calcule':
      return 'Calcul automatique en temps réel';
    case 'select':
    case 'statut':
      return 'Choisir une option';
    case 'textarea':
      return 'Notes facultatives';
    default:
      return `Renseigner : ${court.toLowerCase()}`;
  }
}

export function presentationChamp(
  champ: DefinitionChamp,
  contexte: ContexteMiseEnPage = {},
): PresentationChamp {
  const devise = contexte.devise || DEVISE_DEFAUT;
  const libelleComplet = libelleCompletChamp(champ);
  const parenthese = (/\(([^)]*)\)/.exec(libelleComplet)?.[1] ?? '').trim();
  const texteBase = libelleComplet.replace(DEVISE_ENTRE_PARENTHESES, '').trim();
  const court = libelleCourt(texteBase, libelleComplet);
  const estMontant = estChampMontant(champ, libelleComplet);
  const libelle = libelleFormulaire(court, devise, estMontant);
  const largeur = largeurEstimee(libelle, champ.obligatoire === true);
  const aide = aideChamp(champ, court, parenthese);
  return {
    libelle,
    libelleComplet,
    libelleCourt: court,
    placeholder: placeholderChamp(champ, court, contexte.paysCode),
    aide,
    infobulle: `${libelleComplet} — ${aide}`,
    largeurEstimee: largeur,
    compatibleDemiColonne: typeCompatibleDemiColonne(champ) && largeur <= LARGEUR_MAX_DEMI_COLONNE,
    estMontant,
  };
}

// ---------------------------------------------------------------------------------------------
// Layout of a whole form

export type { ColonneMobile, ProfilLargeur } from './mise-en-page-grille';

export interface DispositionChamp {
  readonly cle: string;
  readonly profil: ProfilLargeur;
  readonly poids: number;
  /** Share of its row's width, whole percent. */
  readonly pourcentage: number;
  /** 0 for the first row. */
  readonly ligne: number;
  readonly colonneMobile: ColonneMobile;
  /**
   * For a phone "half" field, the width its value needs to show whole (a date and its
   * calendar button, a list's longest option); the pair goes on two lines below it.
   */
  readonly largeurMinDemi?: string;
}

export interface ChampMisEnPage {
  readonly champ: DefinitionChamp;
  readonly presentation: PresentationChamp;
  readonly disposition: DispositionChamp;
}

/** Presentation and grid place of every field, in catalogue order. */
export function miseEnPageFormulaire(
  champs: readonly DefinitionChamp[],
  contexte: ContexteMiseEnPage = {},
): ChampMisEnPage[] {
  const presentations = champs.map((c) => presentationChamp(c, contexte));
  const profils = champs.map((c, i) => profilChamp(c, presentations[i].libelleComplet));
  const poids = profils.map((p) => POIDS_PROFIL[p]);
  const colonnes = colonnesMobiles(presentations.map((p) => p.compatibleDemiColonne));
  const places: { ligne: number; pourcentage: number }[] = [];
  repartirLignes(poids).forEach((ligne, numero) => {
    const parts = pourcentagesLigne(ligne.map((i) => poids[i]));
    ligne.forEach((i, k) => (places[i] = { ligne: numero, pourcentage: parts[k] }));
  });
  return champs.map((champ, i) => {
    const largeurMin = colonnes[i] === 'half' ? largeurMinDemi(champ) : undefined;
    return {
      champ,
      presentation: presentations[i],
      disposition: {
        cle: champ.cle,
        profil: profils[i],
        poids: poids[i],
        pourcentage: places[i].pourcentage,
        ligne: places[i].ligne,
        colonneMobile: colonnes[i],
        ...(largeurMin ? { largeurMinDemi: largeurMin } : {}),
      },
    };
  });
}

// Room around a value in a grid cell: the cell's padding, the control's padding and border,
// and for a date the calendar button beside it; a list also has its arrow.
const CADRE_CHAMP_PX = 40;
const CADRE_DATE_PX = CADRE_CHAMP_PX + 50;
const CADRE_LISTE_PX = CADRE_CHAMP_PX + 28;
const CARACTERES_MONTANT = 12;

/** The width a phone "half" field needs for its value, as a CSS length. */
export function largeurMinDemi(champ: DefinitionChamp): string | undefined {
  switch (champ.type) {
    case 'date':
      return `calc(${LONGUEUR_DATE}ch + ${CADRE_DATE_PX}px)`;
    case 'select':
    case 'statut': {
      const plus = Math.max(0, ...(champ.options ?? []).map((o) => o.length));
      return plus > 0 ? `calc(${plus}ch + ${CADRE_LISTE_PX}px)` : undefined;
    }
    case 'montant':
    case 'calcule':
      return `calc(${CARACTERES_MONTANT}ch + ${CADRE_CHAMP_PX}px)`;
    default:
      return undefined;
  }
}

/** Attributes the style sheet reads on the form grid itself. */
export const ATTRIBUTS_GRILLE_FORMULAIRE = Object.freeze({ 'data-agencement-adaptatif': '1' });

export interface AttributsCelluleGrille {
  readonly style: Readonly<
    Partial<Record<'--riviro-min-demi', string>> & Record<'--riviro-ratio', string>
  >;
  readonly 'data-ratio-pct': string;
  readonly 'data-profil-largeur': ProfilLargeur;
  readonly 'data-ligne-form': string;
  readonly 'data-mob-col': ColonneMobile;
}

/** Attributes and custom property of a field's grid cell (the ratio is the share as a fraction). */
export function attributsCelluleGrille(disposition: DispositionChamp): AttributsCelluleGrille {
  return {
    style: {
      '--riviro-ratio': String(disposition.pourcentage / 100),
      ...(disposition.largeurMinDemi ? { '--riviro-min-demi': disposition.largeurMinDemi } : {}),
    },
    'data-ratio-pct': String(disposition.pourcentage),
    'data-profil-largeur': disposition.profil,
    'data-ligne-form': String(disposition.ligne),
    'data-mob-col': disposition.colonneMobile,
  };
}
