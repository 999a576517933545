// Records as they are stored and exchanged: a flat object of field values under the
// catalogue's field keys, plus the seven metadata keys below.

/** Field values of one record, keyed by field key; values from outside may be of any kind. */
export type ValeursFiche = Readonly<Record<string, unknown>>;

/** Metadata carried by every stored record. */
export interface MetadonneesFiche {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_exemple: boolean;
  est_formation: boolean;
}

/** One business record: its metadata and its field values. */
export type Fiche = MetadonneesFiche & Record<string, unknown>;

/** The reserved metadata keys: never fields of a module, never compared field by field. */
export const CLES_METADONNEES = [
  'id',
  'op_uuid',
  'version_enregistrement',
  'cree_le',
  'modifie_le',
  'est_exemple',
  'est_formation',
] as const satisfies readonly (keyof MetadonneesFiche)[];

export function estCleMetadonnee(cle: string): boolean {
  return (CLES_METADONNEES as readonly string[]).includes(cle);
}
