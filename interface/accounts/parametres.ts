// Organisation settings screen: its messages, the three document images and the changes the
// visuals card makes to the `Structure`.

import { imageEnPng } from './image-png';
import type { Structure } from '../domaine/structure';

export const MESSAGE_ENREGISTRE = 'Identité et préférences documentaires enregistrées.';
export const MESSAGE_VISUEL_IMPORTE = 'Visuel importé et activé pour vos documents A4.';
export const MESSAGE_IMAGE_ILLISIBLE = 'Impossible de charger ce fichier image.';
export const MESSAGE_RETOUR_MANUSCRIT =
  'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';
export const TYPES_IMAGE_ACCEPTES = 'image/png,image/jpeg,image/webp';

export const messageExemplesCrees = (n: number) => `${n} exemples créés.`;
export const messageExemplesSupprimes = (n: number) =>
  `${n} exemples supprimés (vos fiches réelles sont préservées).`;

/** What "Effacer les exemples" asks before deleting. */
export const questionEffacerExemples = (n: number) =>
  n === 1
    ? "1 fiche d'exemple sera supprimée. Vos fiches réelles sont préservées."
    : `${n} fiches d'exemple seront supprimées. Vos fiches réelles sont préservées.`;

export type ChampImage = 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl';
export type DrapeauImage = 'afficherLogo' | 'apposerSignature' | 'apposerCachet';

export interface ImageDocument {
  cle: 'logo' | 'signature' | 'cachet';
  champ: ChampImage;
  drapeau: DrapeauImage;
  bouton: string;
  caseACocher: string;
  alternative: string;
  largeurMaxPx: number;
}

export const IMAGES_DOCUMENT: readonly ImageDocument[] = Object.freeze([
  {
    cle: 'logo',
    champ: 'logoDataUrl',
    drapeau: 'afficherLogo',
    bouton: 'Importer mon logo',
    caseACocher: 'Afficher mon logo sur les PDF',
    alternative: 'Aperçu logo',
    largeurMaxPx: 80,
  },
  {
    cle: 'signature',
    champ: 'signatureDataUrl',
    drapeau: 'apposerSignature',
    bouton: 'Importer ma signature',
    caseACocher: 'Apposer ma signature',
    alternative: 'Aperçu signature',
    largeurMaxPx: 80,
  },
  {
    cle: 'cachet',
    champ: 'cachetDataUrl',
    drapeau: 'apposerCachet',
    bouton: 'Importer mon cachet',
    caseACocher: 'Apposer mon cachet',
    alternative: 'Aperçu cachet',
    largeurMaxPx: 44,
  },
]);

/** The image stored and switched on. */
export function avecImage(structure: Structure, image: ImageDocument, dataUrl: string): Structure {
  return { ...structure, [image.champ]: dataUrl, [image.drapeau]: true };
}

/** Signature and stamp switched off; every image is kept. */
export function retourAuManuscrit(structure: Structure): Structure {
  return { ...structure, apposerSignature: false, apposerCachet: false };
}

/**
 * The chosen picture as a PNG data address, whatever format it came in, so that the PDF, the
 * preview and the printable page all show it; rejects when it cannot be decoded.
 */
export function lireFichierImage(fichier: Blob): Promise<string> {
  return imageEnPng(fichier);
}
