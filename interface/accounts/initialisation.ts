// First start of the main device: the two-step form with its draft (never the PIN), the checks,
// the default settings built from the form and the owner's account.

import { paysParCode } from '../domaine/pays';
import type { Compte } from '../domaine/comptes';
import { estPinValide } from './securite';
import { appliquerPays, structureParDefaut, type Structure } from '../domaine/structure';

export const CLE_BROUILLON = 'riviro-assistant-draft-v1';

export const MESSAGE_IDENTIFIANT_OBLIGATOIRE = "L'identifiant Propriétaire est obligatoire.";
export const MESSAGE_PIN_INITIALISATION = 'Le code PIN doit comporter exactement 6 chiffres.';

export interface BrouillonInitialisation {
  etape: 1 | 2;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export function brouillonParDefaut(): BrouillonInitialisation {
  return {
    etape: 1,
    identifiant: 'proprietaire',
    nomOrganisme: '',
    paysCode: 'CG',
    villeSignature: 'Brazzaville',
    signataireNom: '',
    signataireFonction: 'Le Directeur',
  };
}

const CHAMPS_TEXTE = [
  'identifiant',
  'nomOrganisme',
  'paysCode',
  'villeSignature',
  'signataireNom',
  'signataireFonction',
] as const;

/** A stored draft over the defaults: each field is taken only when it has the right type. */
export function lireBrouillon(valeur: unknown): BrouillonInitialisation {
  const brouillon = brouillonParDefaut();
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return brouillon;
  const v = valeur as Record<string, unknown>;
  if (v.etape === 1 || v.etape === 2) brouillon.etape = v.etape;
  for (const cle of CHAMPS_TEXTE) if (typeof v[cle] === 'string') brouillon[cle] = v[cle];
  return brouillon;
}

export function chargerBrouillon(): BrouillonInitialisation {
  try {
    const texte = localStorage.getItem(CLE_BROUILLON);
    return lireBrouillon(texte === null ? null : JSON.parse(texte));
  } catch {
    return brouillonParDefaut();
  }
}

export function sauverBrouillon(brouillon: BrouillonInitialisation): void {
  const { etape, identifiant, nomOrganisme, paysCode, villeSignature } = brouillon;
  const { signataireNom, signataireFonction } = brouillon;
  const copie = {
    etape,
    identifiant,
    nomOrganisme,
    paysCode,
    villeSignature,
    signataireNom,
    signataireFonction,
  };
  try {
    localStorage.setItem(CLE_BROUILLON, JSON.stringify(copie));
  } catch {
    // The screen works without a draft.
  }
}

export function effacerBrouillon(): void {
  try {
    localStorage.removeItem(CLE_BROUILLON);
  } catch {
    // Nothing to remove.
  }
}

/** The first failing check's message, or null. */
export function verifierInitialisation(identifiant: string, pin: string): string | null {
  if (identifiant.trim() === '') return MESSAGE_IDENTIFIANT_OBLIGATOIRE;
  if (!estPinValide(pin)) return MESSAGE_PIN_INITIALISATION;
  return null;
}

/** The settings the form sets, every other field at its default. */
export function structureInitiale(b: BrouillonInitialisation): Structure {
  const pays = paysParCode(b.paysCode);
  return {
    ...appliquerPays(structureParDefaut(), pays.code),
    nomOrganisme: b.nomOrganisme.trim() || 'Mon Entreprise',
    niveaux: [],
    villeSignature: b.villeSignature.trim() || 'Brazzaville',
    signataireTitre: '',
    signataireNom: b.signataireNom.trim(),
    signataireFonction: b.signataireFonction.trim() || 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

export interface DonneesProprietaire {
  id: string;
  identifiant: string;
  signataireNom: string;
  selHex: string;
  pinHashHex: string;
  creeLe: string;
}

export function compteProprietaire(d: DonneesProprietaire): Compte {
  const identifiant = d.identifiant.trim();
  return {
    id: d.id,
    identifiant,
    nom_affiche: identifiant,
    nom_complet: d.signataireNom.trim() || identifiant,
    role: 'proprietaire',
    sel_hex: d.selHex,
    pin_hash_hex: d.pinHashHex,
    actif: true,
    cree_le: d.creeLe,
  };
}
