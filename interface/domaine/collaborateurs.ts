// The team's rules as values: checking the new-collaborator form, building the account, the
// revoke/reactivate flip, checking a typed invitation code, and the messages of each outcome.

import type { Compte } from './comptes';
import { trouverCompte } from './comptes';
import { ROLE_COLLABORATEUR_DEFAUT, estRoleCollaborateur, type Role } from './droits';
import { consommerCode, validerInvitation, type Invitation } from './invitations';

export const LONGUEUR_MIN_MOT_DE_PASSE = 6;

export const MESSAGE_SAISIE_INCOMPLETE =
  "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
export const MESSAGE_IDENTIFIANT_EXISTANT = 'Cet identifiant existe déjà sur cet appareil.';
export const MESSAGE_CODE_INCOMPLET = "Saisissez le code d'invitation à 6 chiffres.";
export const MESSAGE_CODE_INCONNU =
  "Aucun code d'invitation correspondant trouvé sur cet appareil maître.";
export const MESSAGE_CODE_REFUSE = 'Code refusé.';

export const messageCollaborateurCree = (code: string) =>
  `Collaborateur créé (premier accès protégé). Invitation ${code} valable 15 minutes prête.`;
export const messageNouvelleInvitation = (nomComplet: string, code: string) =>
  `Nouvelle invitation 15 minutes générée pour ${nomComplet} : code ${code}.`;
export const messageRevocation = (identifiant: string) =>
  `Accès de ${identifiant} révoqué immédiatement.`;
export const messageReactivation = (identifiant: string) => `Compte ${identifiant} réactivé.`;
export const messageInvitationValidee = (
  i: Pick<Invitation, 'code' | 'nom_complet' | 'identifiant'>,
) =>
  `Invitation ${i.code} vérifiée et validée pour ${i.nom_complet} (${i.identifiant}). Ce code est maintenant utilisé : sur son appareil, ce collaborateur se connecte avec l'onglet « Connexion directe » (identifiant ${i.identifiant}, mot de passe et PIN), sans code d'invitation.`;

/**
 * A WhatsApp number as stored: the trimmed text, or nothing when it holds no more than a
 * country's dialling prefix ("+221") or no digit at all, which no message can be sent to.
 */
export function numeroWhatsApp(texte: string): string {
  const rogne = texte.trim();
  const compact = rogne.replace(/[\s().-]/g, '');
  if (!/\d/.test(compact) || /^(\+|00)?\d{1,4}$/.test(compact)) return '';
  return rogne;
}

export interface SaisieCollaborateur {
  readonly nom_complet: string;
  readonly identifiant: string;
  readonly mot_de_passe: string;
  readonly pin: string;
  readonly role: string;
  readonly telephone_whatsapp: string;
}

export interface CollaborateurVerifie {
  readonly nom_complet: string;
  /** Trimmed and lower-cased. */
  readonly identifiant: string;
  readonly role: Role;
  readonly telephone_whatsapp: string;
}

export type VerificationCollaborateur =
  { valide: true; collaborateur: CollaborateurVerifie } | { valide: false; erreur: string };

/**
 * Name and identifier present, a password of 6 characters or more and a 6-digit PIN (one
 * combined message for any of them), then an identifier no account of the device has.
 */
export function verifierSaisieCollaborateur(
  saisie: SaisieCollaborateur,
  comptes: readonly Compte[],
): VerificationCollaborateur {
  const nom = saisie.nom_complet.trim();
  const identifiant = saisie.identifiant.trim().toLowerCase();
  const complet =
    nom !== '' &&
    identifiant !== '' &&
    [...saisie.mot_de_passe].length >= LONGUEUR_MIN_MOT_DE_PASSE &&
    /^\d{6}$/.test(saisie.pin);
  if (!complet) return { valide: false, erreur: MESSAGE_SAISIE_INCOMPLETE };
  if (trouverCompte(comptes, identifiant)) {
    return { valide: false, erreur: MESSAGE_IDENTIFIANT_EXISTANT };
  }
  return {
    valide: true,
    collaborateur: {
      nom_complet: nom,
      identifiant,
      role: estRoleCollaborateur(saisie.role) ? saisie.role : ROLE_COLLABORATEUR_DEFAUT,
      telephone_whatsapp: numeroWhatsApp(saisie.telephone_whatsapp),
    },
  };
}

/** The new collaborator's account: active, first access still to personalise. */
export function compteCollaborateur(
  c: CollaborateurVerifie,
  secrets: { id: string; sel_hex: string; pin_hash_hex: string; mot_de_passe_hash_hex: string },
  maintenant: Date,
): Compte {
  return {
    id: secrets.id,
    identifiant: c.identifiant,
    nom_affiche: c.identifiant,
    nom_complet: c.nom_complet,
    role: c.role,
    sel_hex: secrets.sel_hex,
    pin_hash_hex: secrets.pin_hash_hex,
    mot_de_passe_hash_hex: secrets.mot_de_passe_hash_hex,
    actif: true,
    premier_acces: true,
    telephone_whatsapp: c.telephone_whatsapp,
    cree_le: maintenant.toISOString(),
  };
}

export const estProprietaire = (compte: Pick<Compte, 'role'>) => compte.role === 'proprietaire';

/** What an invitation-code field keeps of a typed text: its digits, at most 6. */
export function chiffresCode(texte: string): string {
  return texte.replace(/\D/g, '').slice(0, 6);
}

export type VerificationCode =
  | { ok: false; message: string }
  | { ok: true; invitation: Invitation; liste: Invitation[]; message: string };

/**
 * The typed code against the stored list: 6 digits, a matching invitation (the first one with
 * that code), valid now; the list comes back with every invitation of that code used.
 */
export function verifierCodeInvitation(
  liste: readonly Invitation[],
  saisi: string,
  maintenantMs: number,
): VerificationCode {
  const code = chiffresCode(saisi);
  if (code.length !== 6) return { ok: false, message: MESSAGE_CODE_INCOMPLET };
  const invitation = liste.find((i) => i.code === code);
  if (!invitation) return { ok: false, message: MESSAGE_CODE_INCONNU };
  const validation = validerInvitation(invitation, code, maintenantMs);
  if (!validation.valide) return { ok: false, message: validation.raison || MESSAGE_CODE_REFUSE };
  return {
    ok: true,
    invitation,
    liste: consommerCode(liste, code),
    message: messageInvitationValidee(invitation),
  };
}
