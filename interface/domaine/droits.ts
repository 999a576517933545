// The capabilities of each role and its label: the one place every screen, menu and store
// operation asks what an account may do. Any role value not listed here has no capability.

export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface DroitsRole {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

const AUCUN_DROIT: DroitsRole = Object.freeze({
  peutEcrire: false,
  peutSupprimer: false,
  peutGererEquipe: false,
  peutGererParametres: false,
  peutVoirAudit: false,
});

const DROITS: Readonly<Record<Role, DroitsRole>> = Object.freeze({
  proprietaire: Object.freeze({
    peutEcrire: true,
    peutSupprimer: true,
    peutGererEquipe: true,
    peutGererParametres: true,
    peutVoirAudit: true,
  }),
  gestionnaire: Object.freeze({
    ...AUCUN_DROIT,
    peutEcrire: true,
    peutSupprimer: true,
    peutVoirAudit: true,
  }),
  operateur: Object.freeze({ ...AUCUN_DROIT, peutEcrire: true }),
  lecteur: AUCUN_DROIT,
});

const LIBELLES: Readonly<Record<Role, string>> = Object.freeze({
  proprietaire: 'Propriétaire',
  gestionnaire: 'Gestionnaire',
  operateur: 'Opérateur',
  lecteur: 'Lecteur',
});

function estRole(role: unknown): role is Role {
  return typeof role === 'string' && Object.prototype.hasOwnProperty.call(DROITS, role);
}

/** The capabilities of a role; an unknown role (or none) has none. */
export function droitsRole(role: string | null | undefined): DroitsRole {
  return estRole(role) ? DROITS[role] : AUCUN_DROIT;
}

/** "Propriétaire", "Gestionnaire", "Opérateur" or "Lecteur" (any other value). */
export function libelleRole(role: string | null | undefined): string {
  return estRole(role) ? LIBELLES[role] : LIBELLES.lecteur;
}

/** The roles the owner can give a collaborator, as the team form lists them (the owner role never). */
export const ROLES_COLLABORATEUR: readonly { readonly role: Role; readonly libelle: string }[] =
  Object.freeze([
    { role: 'gestionnaire', libelle: 'Gestionnaire (écriture + suppression + audit)' },
    { role: 'operateur', libelle: 'Opérateur (saisie, sans suppression)' },
    { role: 'lecteur', libelle: 'Lecteur (consultation seule)' },
  ]);

export const ROLE_COLLABORATEUR_DEFAUT: Role = 'operateur';

/** A role the team form may give: one of the three collaborator roles. */
export function estRoleCollaborateur(role: unknown): role is Role {
  return ROLES_COLLABORATEUR.some((r) => r.role === role);
}
