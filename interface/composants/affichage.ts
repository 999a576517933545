// Form density: the height of input fields and the gap between a label and its field, kept
// per kind of device (compact or not) and mirrored per account, applied as two custom
// properties of the root element that every field reads.

import { estCompact } from './appareil';
import { ecrireStockage, lireStockage } from './stockage';

export interface PreferencesAffichage {
  hauteurChampPx: number;
  espacementLibellePx: number;
  personnaliseParUtilisateur: boolean;
  versionSchema: 2;
}

export interface ValeursAffichage {
  readonly hauteur: number;
  readonly ecart: number;
}

export const HAUTEUR_CHAMP_MIN = 40;
export const HAUTEUR_CHAMP_MAX = 56;
export const ECART_LIBELLE_MIN = 2;
export const ECART_LIBELLE_MAX = 16;
export const VERSION_SCHEMA_AFFICHAGE = 2;

export const DEFAUTS_NORMAUX: ValeursAffichage = Object.freeze({ hauteur: 44, ecart: 8 });
export const DEFAUTS_COMPACTS: ValeursAffichage = Object.freeze({ hauteur: 40, ecart: 2 });

export const CLE_AFFICHAGE = 'riviro-form-affichage';
export const CLE_AFFICHAGE_COMPACT = 'riviro-form-affichage-android';

export const PROPRIETE_HAUTEUR = '--riviro-field-height';
export const PROPRIETE_ECART = '--riviro-label-gap';

export function defautsAffichage(compact: boolean): ValeursAffichage {
  return compact ? DEFAUTS_COMPACTS : DEFAUTS_NORMAUX;
}

/** The device key of the kind of device, or its account key. */
export function cleAffichage(compact: boolean, compteId?: string | null): string {
  const base = compact ? CLE_AFFICHAGE_COMPACT : CLE_AFFICHAGE;
  return compteId ? `${base}-${compteId}` : base;
}

function borner(valeur: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, Math.round(valeur)));
}

export function bornerValeurs(v: ValeursAffichage): ValeursAffichage {
  return {
    hauteur: borner(v.hauteur, HAUTEUR_CHAMP_MIN, HAUTEUR_CHAMP_MAX),
    ecart: borner(v.ecart, ECART_LIBELLE_MIN, ECART_LIBELLE_MAX),
  };
}

function nombreUtile(valeur: unknown): number | null {
  return typeof valeur === 'number' && Number.isFinite(valeur) && valeur !== 0 ? valeur : null;
}

function objetStocke(texte: string | null): Record<string, unknown> | null {
  if (texte === null) return null;
  try {
    const valeur: unknown = JSON.parse(texte);
    return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur)
      ? (valeur as Record<string, unknown>)
      : {};
  } catch {
    return null;
  }
}

export interface LectureAffichage {
  readonly valeurs: ValeursAffichage;
  readonly personnalise: boolean;
  /** A compact device found the old uncustomised 44/8 and must write 40/2 back. */
  readonly migrer: boolean;
}

/**
 * Reads a stored record: each value as stored, or the default of the kind of device when
 * missing, zero or not a number, then clamped. Text that is not JSON reads as nothing stored.
 */
export function lirePreferencesStockees(texte: string | null, compact: boolean): LectureAffichage {
  const defauts = defautsAffichage(compact);
  const stocke = objetStocke(texte);
  if (!stocke) return { valeurs: defauts, personnalise: false, migrer: false };
  const hauteur = nombreUtile(stocke.hauteurChampPx);
  const ecart = nombreUtile(stocke.espacementLibellePx);
  const personnalise = stocke.personnaliseParUtilisateur === true;
  if (compact && !personnalise && hauteur === 44 && ecart === 8) {
    return { valeurs: DEFAUTS_COMPACTS, personnalise: false, migrer: true };
  }
  return {
    valeurs: bornerValeurs({ hauteur: hauteur ?? defauts.hauteur, ecart: ecart ?? defauts.ecart }),
    personnalise,
    migrer: false,
  };
}

export function preferencesAEcrire(
  valeurs: ValeursAffichage,
  personnalise: boolean,
): PreferencesAffichage {
  return {
    hauteurChampPx: valeurs.hauteur,
    espacementLibellePx: valeurs.ecart,
    personnaliseParUtilisateur: personnalise,
    versionSchema: VERSION_SCHEMA_AFFICHAGE,
  };
}

function texteStocke(compact: boolean, compteId?: string | null): string | null {
  const duCompte = compteId ? lireStockage(cleAffichage(compact, compteId)) : null;
  return duCompte ?? lireStockage(cleAffichage(compact));
}

function ecrirePartout(
  compact: boolean,
  compteId: string | null | undefined,
  preferences: PreferencesAffichage,
): void {
  const texte = JSON.stringify(preferences);
  ecrireStockage(cleAffichage(compact), texte);
  if (compteId) ecrireStockage(cleAffichage(compact, compteId), texte);
}

/** Height and gap for the account (or the device), migrating a phone's old 44/8 to 40/2. */
export function chargerPreferencesAffichage(
  compteId?: string | null,
  compact: boolean = estCompact(),
): ValeursAffichage {
  const lecture = lirePreferencesStockees(texteStocke(compact, compteId), compact);
  if (lecture.migrer) ecrirePartout(compact, compteId, preferencesAEcrire(DEFAUTS_COMPACTS, false));
  return lecture.valeurs;
}

let enVigueur: ValeursAffichage = DEFAUTS_NORMAUX;

/** The values last applied. */
export function preferencesEnVigueur(): ValeursAffichage {
  return enVigueur;
}

function racineDocument(): HTMLElement | null {
  return typeof document === 'undefined' ? null : document.documentElement;
}

/**
 * Clamps and applies the values as the two root properties, then stores them for the device
 * and the account; the customised flag is the one given, else the one stored (false if none).
 */
export function appliquerPreferencesAffichage(
  valeurs: ValeursAffichage,
  compteId?: string | null,
  personnalise?: boolean,
  compact: boolean = estCompact(),
  racine: HTMLElement | null = racineDocument(),
): ValeursAffichage {
  const bornees = bornerValeurs(valeurs);
  enVigueur = bornees;
  racine?.style.setProperty(PROPRIETE_HAUTEUR, `${bornees.hauteur}px`);
  racine?.style.setProperty(PROPRIETE_ECART, `${bornees.ecart}px`);
  const drapeau =
    personnalise ?? lirePreferencesStockees(texteStocke(compact, compteId), compact).personnalise;
  ecrirePartout(compact, compteId, preferencesAEcrire(bornees, drapeau));
  return bornees;
}
