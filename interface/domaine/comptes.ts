// Accounts of the device: the `Compte` record and the lookup of an account by the identifier
// typed at login. A role's capabilities are in droits.ts; reading and storing are the store's
// (store-comptes).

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
