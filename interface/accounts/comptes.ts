// Accounts of the device: the `Compte` record, the capabilities of each role and the lookup of
// an account by the identifier typed at login. Reading and storing are the store's (store-comptes).

export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface Compte {
  id: string;
  /** The owner's as typed (trimmed); a collaborator's trimmed and lower-cased. */
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  /** A `Role`; any other stored value has no capability at all. */
  role: string;
  /** 32 lowercase hex digits, shared by the PIN and password hashes. */
  sel_hex: string;
  pin_hash_hex: string;
  /** Collaborators only. */
  mot_de_passe_hash_hex?: string;
  actif: boolean;
  /** Collaborators only: true until they have chosen their own password and PIN. */
  premier_acces?: boolean;
  /** Collaborators only. */
  telephone_whatsapp?: string;
  /** ISO 8601 UTC. */
  cree_le: string;
}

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

/** The identifier as compared at login: trimmed and lower-cased. */
export function identifiantCompare(identifiant: string): string {
  return identifiant.trim().toLowerCase();
}

/** The account whose identifier equals the typed one, case and surrounding spaces ignored. */
export function trouverCompte(comptes: readonly Compte[], saisi: string): Compte | undefined {
  const cherche = identifiantCompare(saisi);
  if (cherche === '') return undefined;
  return comptes.find((c) => identifiantCompare(c.identifiant) === cherche);
}
