// What the team screen's buttons do: create a collaborator with its invitation, invite an
// existing one again, revoke or reactivate, check a code. Each returns its message; a failure
// of the store or of hashing becomes one French sentence and leaves nothing half stored.

import { nouvelUuid } from '../outils/uuid';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import {
  ajouterInvitationStockee,
  basculerActiviteCompte,
  enregistrerCollaborateur,
  validerCodeInvitation,
} from '../magasin/store-equipe';
import {
  compteCollaborateur,
  messageCollaborateurCree,
  numeroWhatsApp,
  messageNouvelleInvitation,
  messageReactivation,
  messageRevocation,
  verifierSaisieCollaborateur,
  type SaisieCollaborateur,
} from '../domaine/collaborateurs';
import type { Compte } from '../domaine/comptes';
import { creerInvitation, type Invitation } from '../domaine/invitations';
import { genererSelHex, hacherSecret } from './securite';

export interface ContexteEquipe {
  /** Identifier of the signed-in account (journal entries). */
  readonly utilisateur: string;
  /** Base address of invitation links. */
  readonly urlBase: string;
  readonly maintenant?: () => Date;
}

export type ResultatEquipe =
  | { ok: false; message: string }
  | { ok: true; message: string; invitation?: Invitation; invitations?: Invitation[] };

const echec = (erreur: unknown): ResultatEquipe => ({
  ok: false,
  message: messageErreurMagasin(erreur),
});

/**
 * Checks the form, hashes the PIN and the password with a new salt, then stores the account,
 * its invitation (first of the list) and the "AJOUT_COLLABORATEUR" entry together.
 */
export async function creerCollaborateur(
  saisie: SaisieCollaborateur,
  comptes: readonly Compte[],
  contexte: ContexteEquipe,
): Promise<ResultatEquipe> {
  const verification = verifierSaisieCollaborateur(saisie, comptes);
  if (!verification.valide) return { ok: false, message: verification.erreur };
  const c = verification.collaborateur;
  try {
    const sel_hex = genererSelHex();
    const [pin_hash_hex, mot_de_passe_hash_hex] = await Promise.all([
      hacherSecret(saisie.pin, sel_hex),
      hacherSecret(saisie.mot_de_passe, sel_hex),
    ]);
    const maintenant = contexte.maintenant?.() ?? new Date();
    const compte = compteCollaborateur(
      c,
      { id: nouvelUuid(), sel_hex, pin_hash_hex, mot_de_passe_hash_hex },
      maintenant,
    );
    const invitation = creerInvitation(
      {
        collaborateur_id: compte.id,
        identifiant: compte.identifiant,
        nom_complet: compte.nom_complet,
        telephone_whatsapp: c.telephone_whatsapp,
      },
      contexte.urlBase,
      maintenant,
    );
    const stocke = await enregistrerCollaborateur(compte, invitation, contexte.utilisateur);
    if (!stocke.ok) return stocke;
    return {
      ok: true,
      message: messageCollaborateurCree(invitation.code),
      invitation,
      invitations: stocke.invitations,
    };
  } catch (erreur) {
    return echec(erreur);
  }
}

/** A new 15-minute invitation for an existing collaborator; earlier ones keep their status. */
export async function inviterCollaborateur(
  compte: Compte,
  contexte: ContexteEquipe,
): Promise<ResultatEquipe> {
  try {
    const invitation = creerInvitation(
      {
        collaborateur_id: compte.id,
        identifiant: compte.identifiant,
        nom_complet: compte.nom_complet,
        telephone_whatsapp: numeroWhatsApp(compte.telephone_whatsapp ?? ''),
      },
      contexte.urlBase,
      contexte.maintenant?.() ?? new Date(),
    );
    const invitations = await ajouterInvitationStockee(invitation);
    return {
      ok: true,
      message: messageNouvelleInvitation(compte.nom_complet, invitation.code),
      invitation,
      invitations,
    };
  } catch (erreur) {
    return echec(erreur);
  }
}

/** Revokes an active collaborator or reactivates a revoked one; the owner is left alone. */
export async function basculerCollaborateur(
  compte: Compte,
  utilisateur: string,
): Promise<ResultatEquipe | null> {
  try {
    const change = await basculerActiviteCompte(compte.id, utilisateur);
    if (!change) return null;
    return {
      ok: true,
      message: change.actif
        ? messageReactivation(change.identifiant)
        : messageRevocation(change.identifiant),
    };
  } catch (erreur) {
    return echec(erreur);
  }
}

/** Checks a typed invitation code on this device. */
export async function verifierCode(saisi: string, maintenantMs: number): Promise<ResultatEquipe> {
  try {
    const r = await validerCodeInvitation(saisi, maintenantMs);
    return r.ok ? { ok: true, message: r.message, invitations: r.liste } : r;
  } catch (erreur) {
    return echec(erreur);
  }
}
