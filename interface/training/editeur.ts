// The application maker's identity, fixed at build time: the texts come from editeur.json (shared
// with the host), the pictures are the drawings of images-editeur.ts. Certificates, diplomas and
// the About screen are issued in the maker's name, never in the user's organisation's.

import editeur from '../../editeur.json';
import { CACHET_EDITEUR_SVG, LOGO_EDITEUR_SVG, SIGNATURE_MANAGER_SVG } from './images-editeur';

export const EDITEUR = {
  nom: 'RIVIRO',
  slogan: editeur.slogan,
  /** The support WhatsApp number as people read it. */
  support: editeur.supportWhatsAppAffiche,
  portail: `https://${editeur.sousDomaine}`,
  titreManager: 'Le Manager',
  nomManager: editeur.nomManager,
  villeDelivrance: 'Brazzaville',
  logoSvg: LOGO_EDITEUR_SVG,
  signatureSvg: SIGNATURE_MANAGER_SVG,
  cachetSvg: CACHET_EDITEUR_SVG,
} as const;

export type Editeur = typeof EDITEUR;
