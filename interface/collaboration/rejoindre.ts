// The join and collaborator-login rules of a secondary device: what each step checks, in the
// order the screen reports it, and the login body with every hash computed on the device.

import { estPinValide, genererSelHex, hacherSecret } from '../accounts/securite';
import type { ValeursConnexion } from './client';

export const MESSAGES_REJOINDRE = {
  codeInvalide: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.",
  codeRefuse: "Code d'invitation refusé par l'appareil maître.",
  reseauCode: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
  identifiantVide: 'Saisissez votre identifiant collaborateur.',
  pinInvalide: 'Saisissez votre code PIN à 6 chiffres.',
  compteIntrouvable: "Compte collaborateur introuvable sur l'appareil maître.",
  premierAcces:
    'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
  motDePasseVide: 'Saisissez votre mot de passe.',
  nouveauMdpCourt: 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.',
  confirmationMdp: 'La confirmation du nouveau mot de passe ne correspond pas.',
  mdpIdentique: 'Choisissez un mot de passe différent du mot de passe initial.',
  nouveauPinInvalide: 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.',
  confirmationPin: 'La confirmation du nouveau PIN ne correspond pas.',
  pinIdentique: 'Choisissez un PIN personnel différent du PIN initial.',
  connexionRefusee: "Connexion refusée par l'appareil maître.",
  reseauConnexion: "Erreur de communication avec l'appareil maître sur le Wi-Fi local.",
} as const;

export function messageInvitationValidee(nom: string, premierAcces: boolean): string {
  return premierAcces
    ? `Invitation validée pour ${nom}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
    : `Invitation validée pour ${nom}. Saisissez vos identifiants.`;
}

/** The code field keeps digits only, at most 6. */
export function chiffresCode(texte: string): string {
  return texte.replace(/\D/g, '').slice(0, 6);
}

export interface SaisieConnexion {
  identifiant: string;
  motDePasse: string;
  pin: string;
  nouveauMdp: string;
  confirmationMdp: string;
  nouveauPin: string;
  confirmationPin: string;
}

export interface DrapeauxCompte {
  aMotDePasse: boolean;
  premierAcces: boolean;
}

export function identifiantNormalise(identifiant: string): string {
  return identifiant.trim().toLowerCase();
}

/** Steps 1 and 2: before the salt is known. */
export function verifierAvantSel(s: SaisieConnexion): string | null {
  if (identifiantNormalise(s.identifiant) === '') return MESSAGES_REJOINDRE.identifiantVide;
  if (!estPinValide(s.pin)) return MESSAGES_REJOINDRE.pinInvalide;
  return null;
}

/** Steps 4 and 5: once the salt and the account's flags are known. */
export function verifierApresSel(s: SaisieConnexion, d: DrapeauxCompte): string | null {
  if (d.aMotDePasse && s.motDePasse === '') return MESSAGES_REJOINDRE.motDePasseVide;
  if (!d.premierAcces) return null;
  if (s.nouveauMdp.length < 6) return MESSAGES_REJOINDRE.nouveauMdpCourt;
  if (s.confirmationMdp !== s.nouveauMdp) return MESSAGES_REJOINDRE.confirmationMdp;
  if (d.aMotDePasse && s.nouveauMdp === s.motDePasse) return MESSAGES_REJOINDRE.mdpIdentique;
  if (!estPinValide(s.nouveauPin)) return MESSAGES_REJOINDRE.nouveauPinInvalide;
  if (s.confirmationPin !== s.nouveauPin) return MESSAGES_REJOINDRE.confirmationPin;
  if (s.nouveauPin === s.pin) return MESSAGES_REJOINDRE.pinIdentique;
  return null;
}

/**
 * The login body. Every hash of one login starts at once: without Web Crypto each runs in its
 * own worker, so a first access costs about one hash on a phone with several cores.
 */
export async function corpsConnexion(
  s: SaisieConnexion,
  d: DrapeauxCompte,
  sel: string,
  codeInvite: string,
  deviceLabel: string,
  hacher: typeof hacherSecret = hacherSecret,
  nouveauSel: () => string = genererSelHex,
): Promise<ValeursConnexion> {
  const avecMdp = d.aMotDePasse && s.motDePasse !== '';
  const personnaliser = d.premierAcces && estPinValide(s.nouveauPin);
  const sel2 = personnaliser ? nouveauSel() : '';
  const vide = Promise.resolve('');
  const [pin, mdp, nouveauPin, nouveauMdp] = await Promise.all([
    hacher(s.pin, sel),
    avecMdp ? hacher(s.motDePasse, sel) : vide,
    personnaliser ? hacher(s.nouveauPin, sel2) : vide,
    personnaliser && s.nouveauMdp.length >= 6 ? hacher(s.nouveauMdp, sel2) : vide,
  ]);
  return {
    identifiant: identifiantNormalise(s.identifiant),
    pin_hash_hex: pin,
    mot_de_passe_hash_hex: mdp,
    code_invite: codeInvite,
    nouveau_sel_hex: sel2,
    nouveau_pin_hash_hex: nouveauPin,
    nouveau_mdp_hash_hex: nouveauMdp,
    device_label: deviceLabel,
  };
}
