// The team in the store: a new collaborator with its invitation and journal entry, new
// invitations, revoking and reactivating, and checking a code. Each operation reads what it
// changes inside its own transaction, so two clicks or a pull from the collaboration server in
// between never lose an entry, and each writes its journal entry with its change or not at all.

import {
  MESSAGE_IDENTIFIANT_EXISTANT,
  estProprietaire,
  verifierCodeInvitation,
  type VerificationCode,
} from '../domaine/collaborateurs';
import type { Compte } from '../domaine/comptes';
import { trouverCompte } from '../domaine/comptes';
import {
  CLE_INVITATIONS,
  ajouterInvitation,
  fusionnerInvitations,
  lireInvitations,
  type Invitation,
} from '../domaine/invitations';
import { ajouterEntreeJournal } from './journal';
import { apresValidation, enTransaction, magasin } from './store-base';
import { lireCompte } from './store-comptes';
import type { Transaction } from 'dexie';

const COMPTES = 'comptes';
const META = 'meta';
const JOURNAL = 'journal';

/** The acting account in journal entries: its identifier, "proprietaire" when there is none. */
function auteur(utilisateur: string): string {
  return utilisateur || 'proprietaire';
}

function invitationsStockees(): Promise<Invitation[]> {
  return magasin()
    .table(META)
    .get(CLE_INVITATIONS)
    .then((ligne) => lireInvitations(ligne?.valeur));
}

function stockerInvitations(tx: Transaction, liste: Invitation[]): Promise<void> {
  return magasin()
    .table(META)
    .put({ cle: CLE_INVITATIONS, valeur: liste })
    .then(() => apresValidation(tx, META, {}));
}

/** The stored invitations, newest first; none when absent or not a list. */
export function lireInvitationsStockees(): Promise<Invitation[]> {
  return invitationsStockees();
}

/**
 * Merges the list the collaboration server changed into the stored one, by code, in one
 * transaction (an invitation added meanwhile on this device stays); returns the stored list.
 */
export function fusionnerInvitationsStockees(distantes: unknown): Promise<Invitation[]> {
  return enTransaction([META], async (tx) => {
    const liste = fusionnerInvitations(await invitationsStockees(), lireInvitations(distantes));
    await stockerInvitations(tx, liste);
    return liste;
  });
}

/** Every stored invitation's `lien_local` rebuilt from its code; returns the stored list. */
export function reecrireLiensInvitations(lien: (code: string) => string): Promise<Invitation[]> {
  return enTransaction([META], async (tx) => {
    const lue = await invitationsStockees();
    if (lue.every((i) => i.lien_local === lien(i.code))) return lue;
    const liste = lue.map((i) => ({ ...i, lien_local: lien(i.code) }));
    await stockerInvitations(tx, liste);
    return liste;
  });
}

/** Replaces the stored list. */
export function enregistrerInvitations(liste: readonly Invitation[]): Promise<Invitation[]> {
  return enTransaction([META], async (tx) => {
    const lue = lireInvitations(liste);
    await stockerInvitations(tx, lue);
    return lue;
  });
}

export type ResultatCreation =
  { ok: true; invitations: Invitation[] } | { ok: false; message: string };

/**
 * Stores the new account and puts its invitation first in the list (30 kept), with the
 * "AJOUT_COLLABORATEUR" entry. An identifier taken meanwhile refuses and stores nothing.
 */
export function enregistrerCollaborateur(
  compte: Compte,
  invitation: Invitation,
  utilisateur: string,
): Promise<ResultatCreation> {
  return enTransaction([COMPTES, META, JOURNAL], async (tx) => {
    const lignes: unknown[] = await magasin().table(COMPTES).toArray();
    const comptes = lignes.map(lireCompte).filter((c): c is Compte => c !== null);
    if (trouverCompte(comptes, compte.identifiant)) {
      return { ok: false, message: MESSAGE_IDENTIFIANT_EXISTANT } as const;
    }
    await magasin()
      .table(COMPTES)
      .put({ ...compte });
    apresValidation(tx, COMPTES, {});
    const liste = ajouterInvitation(await invitationsStockees(), invitation);
    await stockerInvitations(tx, liste);
    await ajouterEntreeJournal(
      auteur(utilisateur),
      'AJOUT_COLLABORATEUR',
      compte.identifiant,
      compte.role,
    );
    return { ok: true, invitations: liste } as const;
  });
}

/** Puts an invitation first in the stored list (30 kept); nothing is journaled. */
export function ajouterInvitationStockee(invitation: Invitation): Promise<Invitation[]> {
  return enTransaction([META], async (tx) => {
    const liste = ajouterInvitation(await invitationsStockees(), invitation);
    await stockerInvitations(tx, liste);
    return liste;
  });
}

/**
 * Revokes an active collaborator or reactivates a revoked one, with "REVOCATION_COLLAB" or
 * "REACTIVATION_COLLAB". The owner, or an account that is gone, is left alone (null).
 */
export function basculerActiviteCompte(
  compteId: string,
  utilisateur: string,
): Promise<Compte | null> {
  return enTransaction([COMPTES, JOURNAL], async (tx) => {
    const compte = lireCompte(await magasin().table(COMPTES).get(compteId));
    if (!compte || estProprietaire(compte)) return null;
    const change = { ...compte, actif: !compte.actif };
    await magasin().table(COMPTES).put(change);
    apresValidation(tx, COMPTES, {});
    await ajouterEntreeJournal(
      auteur(utilisateur),
      change.actif ? 'REACTIVATION_COLLAB' : 'REVOCATION_COLLAB',
      change.identifiant,
      change.role,
    );
    return change;
  });
}

/**
 * Checks a typed code against the stored list; when it is valid, every invitation with that
 * code becomes "consommee" and "INVITATION_VALIDEE" is written in the collaborator's name.
 */
export function validerCodeInvitation(
  saisi: string,
  maintenantMs: number,
): Promise<VerificationCode> {
  return enTransaction([META, JOURNAL], async (tx) => {
    const resultat = verifierCodeInvitation(await invitationsStockees(), saisi, maintenantMs);
    if (!resultat.ok) return resultat;
    await stockerInvitations(tx, resultat.liste);
    await ajouterEntreeJournal(
      resultat.invitation.identifiant,
      'INVITATION_VALIDEE',
      resultat.invitation.code,
      '15min_ok',
    );
    return resultat;
  });
}
