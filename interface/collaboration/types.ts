// The shapes the secondary device and the owner exchange with the collaboration server.

import type { Compte } from '../domaine/comptes';
import type { Fiche } from '../domaine/types';

/** A change as built for sending to "/api/wifi/mutate" (and kept in the offline queue). */
export interface RequeteChangement {
  op_uuid: string;
  type: 'upsert' | 'delete';
  table: string;
  record?: Record<string, unknown>;
  id?: string;
  base_version?: number;
  /** ISO time the change was made on the device. */
  cree_le: string;
  /** The account that queued it offline (never sent): only its session replays it. */
  titulaire?: TitulaireChangement;
}

export interface TitulaireChangement {
  compte_id: string;
  nom: string;
}

/** A queued change the server refused during a replay, kept for its author to see. */
export interface ChangementRefuse {
  requete: RequeteChangement;
  erreur: string;
  /** ISO time of the refusal. */
  refuse_le: string;
}

/** The module tables of a snapshot: table name → records. */
export type TablesCollaboration = Record<string, Fiche[]>;

/** An account as the server shows it to a device (no salt, no hashes). */
export type ComptePublic = Omit<Compte, 'sel_hex' | 'pin_hash_hex' | 'mot_de_passe_hash_hex'> & {
  sel_hex?: string;
};

/** What `envoyerMutation` hands back. */
export interface ReponseMutation {
  ok: boolean;
  revoque?: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  idempotent?: boolean;
  current?: Record<string, unknown>;
  record?: Record<string, unknown>;
  revision?: number;
  erreur?: string;
}
