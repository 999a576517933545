// The record form as functions of values: defaults and drafts, computed values, validation,
// the record to save and the reading of a secondary device's answer to a submitted change.

import { calculerChamps, valeurAuto, type DefinitionModule } from '../domaine/catalogue';
import { aujourdhui, validerDateSortie } from '../domaine/dates';
import type { ValeursFiche } from '../domaine/types';

export type Valeurs = Record<string, unknown>;

export const MESSAGE_LECTEUR_CREATION =
  "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.";
export const MESSAGE_LECTEUR_MODIFICATION = "Rôle Lecteur : la modification n'est pas autorisée.";
export const MESSAGE_LECTEUR_ENREGISTREMENT =
  'Rôle Lecteur : enregistrement refusé (lecture seule).';
export const MESSAGE_SUPPRESSION_INTERDITE =
  "Votre rôle ne permet pas la suppression d'enregistrements.";
export const MESSAGE_NON_APPLIQUE = 'Enregistrement non appliqué.';
export const MESSAGE_MODIFIE = 'Modifications enregistrées.';
export const MESSAGE_CREE = 'Enregistrement créé avec succès.';
export const MESSAGE_CONFLIT =
  'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
export const MESSAGE_HORS_LIGNE =
  'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.';
export const MESSAGE_REFUS = "Enregistrement refusé par l'appareil maître.";
export const MESSAGE_VERSION_CONSERVEE =
  "Version enregistrée conservée : vos modifications n'ont pas été appliquées.";
export const MESSAGE_SUPPRESSION_CONSERVEE =
  "Fiche laissée supprimée : vos modifications n'ont pas été appliquées.";
export const MESSAGE_SUPPRESSION_REFUSEE = "Suppression refusée par l'appareil maître.";

export function messageObligatoire(libelle: string): string {
  return `Le champ « ${libelle} » est obligatoire.`;
}

export function messageNegatif(libelle: string): string {
  return `Le champ « ${libelle} » ne peut pas être négatif.`;
}

export function messageSuppression(nombre: number): string {
  return `${nombre} élément(s) supprimé(s) définitivement.`;
}

// ---------------------------------------------------------------------------------------------
// Drafts

/** The part of a key-value storage the drafts use (local storage in the page). */
export interface StockageBrouillon {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
  removeItem(cle: string): void;
}

export function cleBrouillon(idModule: string, formation: boolean): string {
  return `riviro-draft-${idModule}-${formation ? 'form' : 'op'}`;
}

/** The stored draft, or an empty one when absent, unreadable or not an object. */
export function lireBrouillon(stockage: StockageBrouillon | null, cle: string): Valeurs {
  try {
    const texte = stockage?.getItem(cle);
    const valeur: unknown = texte ? JSON.parse(texte) : null;
    if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return {};
    return { ...(valeur as Valeurs) };
  } catch {
    return {};
  }
}

export function ecrireBrouillon(stockage: StockageBrouillon | null, cle: string, v: Valeurs) {
  try {
    stockage?.setItem(cle, JSON.stringify(v));
  } catch {
    // A full or refused storage only loses the draft.
  }
}

/**
 * The draft of an edit of record `id`, beside the new record's draft of the same module and
 * mode: "riviro-draft-{module id}-op-edit-{id}" (or "-form-edit-" in training mode).
 */
export function cleBrouillonEdition(idModule: string, formation: boolean, id: string): string {
  return `${cleBrouillon(idModule, formation)}-edit-${id}`;
}

/** An edit's draft: the version the edit started from and the values typed so far. */
export interface BrouillonEdition {
  readonly base_version: number;
  readonly valeurs: Valeurs;
}

/** The stored edit draft, or null when absent or unreadable. */
export function lireBrouillonEdition(
  stockage: StockageBrouillon | null,
  cle: string,
): BrouillonEdition | null {
  try {
    const texte = stockage?.getItem(cle);
    const valeur: unknown = texte ? JSON.parse(texte) : null;
    if (typeof valeur !== 'object' || valeur === null) return null;
    const { base_version, valeurs } = valeur as Partial<BrouillonEdition>;
    if (typeof base_version !== 'number' || !Number.isInteger(base_version) || base_version < 0) {
      return null;
    }
    if (typeof valeurs !== 'object' || valeurs === null || Array.isArray(valeurs)) return null;
    return { base_version, valeurs: { ...valeurs } };
  } catch {
    return null;
  }
}

/**
 * An edit reopened over its draft: the stored values overlaid with the typed ones (fields of the
 * module only; the id stays the record's) and the version the edit started from, so that saving
 * over a record changed since still asks which version to keep.
 */
export function valeursEditionReprise(
  module: DefinitionModule,
  fiche: ValeursFiche,
  brouillon: BrouillonEdition,
): { valeurs: Valeurs; baseVersion: number } {
  const valeurs = valeursEdition(module, fiche);
  for (const champ of module.champs) {
    if (champ.cle in brouillon.valeurs) valeurs[champ.cle] = brouillon.valeurs[champ.cle];
  }
  return { valeurs, baseVersion: brouillon.base_version };
}

export const MESSAGE_BROUILLON_EDITION_REPRIS =
  'Modifications non enregistrées de cette fiche reprises depuis le brouillon.';

export function effacerBrouillon(stockage: StockageBrouillon | null, cle: string) {
  try {
    stockage?.removeItem(cle);
  } catch {
    // Nothing to do: the draft stays.
  }
}

// ---------------------------------------------------------------------------------------------
// Opening

/** Auto-value, today for dates, first option for lists, else the empty string. */
export function valeursParDefaut(module: DefinitionModule, maintenant: Date): Valeurs {
  const valeurs: Valeurs = {};
  for (const champ of module.champs) {
    const auto = valeurAuto(champ, maintenant);
    if (auto !== undefined) valeurs[champ.cle] = auto;
    else if (champ.type === 'date') valeurs[champ.cle] = aujourdhui(maintenant);
    else if ((champ.type === 'select' || champ.type === 'statut') && champ.options?.length) {
      valeurs[champ.cle] = champ.options[0];
    } else valeurs[champ.cle] = '';
  }
  return valeurs;
}

/** The draft, every field absent or empty in it taking its default; other keys pass through. */
export function valeursNouvelleFiche(
  module: DefinitionModule,
  brouillon: Valeurs,
  maintenant: Date,
): Valeurs {
  const defauts = valeursParDefaut(module, maintenant);
  const valeurs: Valeurs = { ...brouillon };
  for (const champ of module.champs) {
    const v = brouillon[champ.cle];
    if (v === undefined || v === null || v === '') valeurs[champ.cle] = defauts[champ.cle];
  }
  return valeurs;
}

/** Each field's stored value (empty when absent) and the record's id. */
export function valeursEdition(module: DefinitionModule, fiche: ValeursFiche): Valeurs {
  const valeurs: Valeurs = {};
  for (const champ of module.champs) valeurs[champ.cle] = fiche[champ.cle] ?? '';
  valeurs.id = fiche.id;
  return valeurs;
}

export function versionDeBase(fiche: ValeursFiche): number {
  const v = fiche.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

export function valeursCalculees(module: DefinitionModule, valeurs: Valeurs): Valeurs {
  return calculerChamps(module, valeurs);
}

// ---------------------------------------------------------------------------------------------
// Validation

function estRempli(valeur: unknown): boolean {
  return valeur !== undefined && valeur !== null && String(valeur).trim() !== '';
}

function lireNombre(valeur: unknown): number {
  if (typeof valeur === 'number') return valeur;
  const texte = String(valeur)
    .replace(/[ \u00A0\u202F]/g, '')
    .replace(',', '.');
  return texte === '' ? NaN : Number(texte);
}

/** Field key to message, over the computed values; empty when everything passes. */
export function validerFormulaire(
  module: DefinitionModule,
  calculees: Valeurs,
): Record<string, string> {
  const erreurs: Record<string, string> = {};
  for (const champ of module.champs) {
    const valeur = calculees[champ.cle];
    const libelle = champ.libelle.trim() || champ.cle;
    if (champ.obligatoire && !estRempli(valeur)) {
      erreurs[champ.cle] = messageObligatoire(libelle);
    } else if (champ.type === 'date' && estRempli(valeur)) {
      const r = validerDateSortie(String(valeur), false);
      if (!r.valide) erreurs[champ.cle] = r.erreur;
    } else if (
      (champ.type === 'entier' || champ.type === 'montant') &&
      valeur !== undefined &&
      valeur !== null &&
      valeur !== '' &&
      lireNombre(valeur) < 0
    ) {
      erreurs[champ.cle] = messageNegatif(libelle);
    }
  }
  return erreurs;
}

// ---------------------------------------------------------------------------------------------
// Saving

/** The record handed to the store: computed values, not an example, the edited id if any. */
export function ficheAEnregistrer(calculees: Valeurs, idEdition: string | null): Valeurs {
  const fiche: Valeurs = { ...calculees, est_exemple: false };
  if (idEdition) fiche.id = idEdition;
  else delete fiche.id;
  return fiche;
}

/** A change sent by a secondary device to the collaboration server. */
export type Changement =
  | {
      type: 'upsert';
      table: string;
      record: Valeurs;
      base_version?: number;
    }
  | { type: 'delete'; table: string; id: string };

/** What the change submitter answers. */
export interface ReponseSoumission {
  ok?: boolean;
  conflit?: boolean;
  horsLigne?: boolean;
  record?: Valeurs;
  message?: string;
}

export type SoumettreChangement = (changement: Changement) => Promise<ReponseSoumission>;

/** The record completed with the metadata a secondary device sends. */
export function completerPourSoumission(
  fiche: Valeurs,
  baseVersion: number | null,
  maintenant: Date,
  nouvelUuid: () => string,
): Valeurs {
  const iso = maintenant.toISOString();
  return {
    ...fiche,
    id: typeof fiche.id === 'string' && fiche.id ? fiche.id : nouvelUuid(),
    op_uuid: nouvelUuid(),
    version_enregistrement: (baseVersion ?? 0) + 1,
    cree_le: typeof fiche.cree_le === 'string' && fiche.cree_le ? fiche.cree_le : iso,
    modifie_le: iso,
    est_formation: false,
  };
}

export type IssueSoumission =
  { ok: true; fiche: Valeurs; message: string } | { ok: false; conflit: boolean; message: string };

/** Reads the submitter's answer to an upsert; `fiche` is the completed record. */
export function issueSoumission(reponse: ReponseSoumission, fiche: Valeurs): IssueSoumission {
  if (reponse.conflit)
    return { ok: false, conflit: true, message: reponse.message || MESSAGE_CONFLIT };
  if (reponse.horsLigne) return { ok: true, fiche, message: reponse.message || MESSAGE_HORS_LIGNE };
  if (reponse.ok)
    return { ok: true, fiche: reponse.record ?? fiche, message: reponse.message ?? '' };
  return { ok: false, conflit: false, message: reponse.message || MESSAGE_REFUS };
}

/**
 * Sends deletions one by one in order; stops at the first answer that is neither a success nor
 * offline and returns its message.
 */
export async function soumettreSuppressions(
  soumettre: SoumettreChangement,
  table: string,
  ids: readonly string[],
): Promise<{ ok: true } | { ok: false; message: string }> {
  for (const id of ids) {
    const reponse = await soumettre({ type: 'delete', table, id });
    if (!reponse.ok && !reponse.horsLigne) {
      return { ok: false, message: reponse.message || MESSAGE_SUPPRESSION_REFUSEE };
    }
  }
  return { ok: true };
}

/** The form's field kind for a key: telephone when the key names one. */
export function estCleTelephone(cle: string): boolean {
  return /telephone|tel|whatsapp/i.test(cle);
}
