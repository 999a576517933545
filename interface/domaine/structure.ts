// The organisation's settings: identity, country and currency, document header texts, signature
// block and visuals. Whatever is read from the store, a backup or the network is laid over the
// defaults field by field, so a missing or mistyped field always reads as its default.

import { lireDelais, type DelaisPaiement } from './delais';
import { CODE_PAYS_DEFAUT, paysParCode, type Pays } from './pays';

export interface Structure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
  /** Payment terms of the invoices (default and per client); absent means 30 days for all. */
  delaisPaiement?: DelaisPaiement;
}

/** Key of the settings record that holds the `Structure`. */
export const CLE_STRUCTURE = 'structure';

/** The header's right-hand block for a country: its name, then its currency line. */
export function mentionsPays(pays: Pays): string {
  return `${pays.nom}\nDevise : ${pays.deviseAffichee} (${pays.devise})`;
}

export function structureParDefaut(): Structure {
  const pays = paysParCode(CODE_PAYS_DEFAUT);
  return {
    nomOrganisme: 'Mon Entreprise',
    niveaux: [],
    paysCode: pays.code,
    devise: pays.deviseAffichee,
    mentionsDroite: mentionsPays(pays),
    villeSignature: 'Brazzaville',
    signataireTitre: '',
    signataireNom: '',
    signataireFonction: 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

const CHAMPS_TEXTE = [
  'nomOrganisme',
  'paysCode',
  'devise',
  'mentionsDroite',
  'villeSignature',
  'signataireTitre',
  'signataireNom',
  'signataireFonction',
] as const;
const CHAMPS_BOOLEEN = ['afficherLogo', 'apposerSignature', 'apposerCachet'] as const;
const CHAMPS_IMAGE = ['logoDataUrl', 'signatureDataUrl', 'cachetDataUrl'] as const;

/** A stored or received value laid over the defaults; anything that is not an object reads as the defaults. */
export function lireStructure(valeur: unknown): Structure {
  const structure = structureParDefaut();
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return structure;
  const source = valeur as Record<string, unknown>;
  for (const cle of CHAMPS_TEXTE) {
    if (typeof source[cle] === 'string') structure[cle] = source[cle];
  }
  for (const cle of CHAMPS_BOOLEEN) {
    if (typeof source[cle] === 'boolean') structure[cle] = source[cle];
  }
  for (const cle of CHAMPS_IMAGE) {
    if (typeof source[cle] === 'string' && source[cle] !== '') structure[cle] = source[cle];
  }
  if (source.delaisPaiement !== undefined) {
    structure.delaisPaiement = lireDelais(source.delaisPaiement);
  }
  if (Array.isArray(source.niveaux)) {
    structure.niveaux = source.niveaux.filter(
      (ligne): ligne is string => typeof ligne === 'string',
    );
  }
  return structure;
}

/** The values a country choice sets: code, displayed currency and the header block (replaced). */
export function appliquerPays(structure: Structure, code: string): Structure {
  const pays = paysParCode(code);
  return {
    ...structure,
    paysCode: pays.code,
    devise: pays.deviseAffichee,
    mentionsDroite: mentionsPays(pays),
  };
}
