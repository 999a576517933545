// CSV export and import as the module screen runs them: export of the visible list through the
// save-a-file flow, import of a chosen file as new records through the form's save path.

import { base64DeTexte, enregistrerFichier } from '../documents/sorties';
import type { DefinitionModule } from '../domaine/catalogue';
import {
  MESSAGE_CSV_ILLISIBLE,
  MESSAGE_IMPORT_REFUSE,
  TYPE_MIME_CSV,
  messageExportCsv,
  messageImportCsv,
  messageImportInterrompu,
  nomFichierCsv,
  texteCsv,
} from '../domaine/csv';
import { ficheDepuisLigne, lireCsv, type LectureCsv } from '../domaine/csv-lecture';
import { creerFichesEnMasse } from '../magasin/store';
import { causeErreurMagasin, type CauseMagasin } from '../magasin/store-erreurs';
import type { ValeursFiche } from '../domaine/types';

/** Outcome of an export or an import: the message for the screen's message line. */
export interface ResultatCsv {
  readonly ok: boolean;
  /** Text for the message line; empty when there is nothing to say (empty list). */
  readonly message: string;
  /** Lines exported, or records saved (also those saved before a failure). */
  readonly nombre: number;
}

/**
 * Exports the visible list (already searched, filtered and sorted, examples included) as
 * "{module id}-{JJ-MM-AAAA}.csv" through `enregistrerFichier`, without opening it. An empty
 * list exports nothing and answers `{ ok: false, message: '', nombre: 0 }`.
 */
export async function exporterCsv(
  module: DefinitionModule,
  fichesVisibles: readonly ValeursFiche[],
  maintenant: Date = new Date(),
): Promise<ResultatCsv> {
  if (fichesVisibles.length === 0) return { ok: false, message: '', nombre: 0 };
  const contenu = base64DeTexte(texteCsv(module, fichesVisibles));
  const sortie = await enregistrerFichier(
    nomFichierCsv(module, maintenant),
    TYPE_MIME_CSV,
    contenu,
  );
  if (!sortie.ok) return { ok: false, message: sortie.message, nombre: 0 };
  const nombre = fichesVisibles.length;
  return { ok: true, message: messageExportCsv(nombre, sortie.message), nombre };
}

/**
 * Saves one imported record as a new record; answers whether it counts. A refusal answers
 * false (it only lowers the count); an exception stops the import with the failure message.
 */
export type EnregistreurImport = (fiche: Record<string, unknown>) => Promise<boolean>;

export interface ContexteImportCsv {
  readonly module: DefinitionModule;
  /** `peutEcrire` of the acting role. */
  readonly peutEcrire: boolean;
  /** The acting account's `identifiant`, for the journal entries. */
  readonly utilisateur: string;
  readonly formation: boolean;
  /**
   * The form's save path for a new record. Leave it out on the owner's device and in training
   * mode (`enregistrerFiche` with the account and the training flag); a secondary device outside
   * training mode passes its change submitter ("upsert" without base version; an offline answer
   * counts).
   */
  readonly enregistrer?: EnregistreurImport;
  /** Called with (lines done, lines in the file) before the first line, regularly, and at the end. */
  readonly progression?: (faites: number, total: number) => void;
}

/** Lines saved between two progress reports. */
export const PAS_PROGRESSION_IMPORT = 50;

/**
 * Lines saved by one store transaction on the owner's device: the group's records and their
 * journal entries go in bulk writes (`creerFichesEnMasse`). A failure undoes the lines of its
 * group only: earlier groups stay.
 */
export const LIGNES_PAR_TRANSACTION = 500;

const DECODEUR_UTF8 = new TextDecoder('utf-8', { fatal: true });

/** The file as UTF-8 text; bytes that are not UTF-8 make it unreadable. */
export async function texteFichierCsv(fichier: Blob): Promise<string> {
  return DECODEUR_UTF8.decode(await fichier.arrayBuffer());
}

type LignesLues = Extract<LectureCsv, { ok: true }>;

/** Counts `enregistrees` more saved lines, `traitees` lines handled so far in all. */
type Compteur = (enregistrees: number, traitees: number) => void;

/** Why the store stopped an import, as the middle of a sentence. */
const CAUSES_IMPORT: Readonly<Record<CauseMagasin, string>> = {
  espace: "espace de stockage insuffisant sur cet appareil ; libérez de l'espace disque",
  interrompue: "l'écriture dans la base locale a été interrompue",
  ouverture: 'la base de données locale ne peut pas être ouverte ou lue',
  fermee: "la base de données locale a été fermée ; relancez l'application",
  'lecture-seule': 'la base de données locale est en lecture seule sur cet appareil',
  version: "la base locale a été créée par une version plus récente de l'application",
  doublon: 'un enregistrement portant le même identifiant existe déjà',
  valeur: 'une valeur ne peut pas être enregistrée dans la base locale',
  delai: "la base de données locale n'a pas répondu à temps",
};

/** The cause of a failed save: the store's, else our own French text, else a plain sentence. */
export function causeArretImport(erreur: unknown): string {
  const cause = causeErreurMagasin(erreur);
  if (cause) return CAUSES_IMPORT[cause];
  if (erreur instanceof Error && erreur.name === 'Error' && erreur.message.trim() !== '') {
    return erreur.message.trim().replace(/[.!]$/, '');
  }
  return "erreur inattendue pendant l'enregistrement";
}

/** Builds the record of each line just before saving it, so auto-values take that instant. */
function fiche(contexte: ContexteImportCsv, lecture: LignesLues, i: number) {
  return ficheDepuisLigne(contexte.module, lecture.colonnes, lecture.lignes[i], new Date());
}

function signalerProgression(contexte: ContexteImportCsv, faites: number, total: number): void {
  if (faites % PAS_PROGRESSION_IMPORT === 0 || faites === total) {
    contexte.progression?.(faites, total);
  }
}

/** Owner's device and training mode: groups of lines, each group in one store transaction. */
async function enregistrerLocalement(
  contexte: ContexteImportCsv,
  lecture: LignesLues,
  compter: Compteur,
): Promise<void> {
  const { module, utilisateur, formation } = contexte;
  const total = lecture.lignes.length;
  for (let debut = 0; debut < total; debut += LIGNES_PAR_TRANSACTION) {
    const fin = Math.min(total, debut + LIGNES_PAR_TRANSACTION);
    const valeurs = [];
    for (let i = debut; i < fin; i += 1) valeurs.push(fiche(contexte, lecture, i));
    await creerFichesEnMasse(module.table, valeurs, utilisateur, formation);
    compter(fin - debut, fin);
    signalerProgression(contexte, fin, total);
  }
}

/** Through the given save path, one line after the other; only accepted lines count. */
async function enregistrerParChemin(
  contexte: ContexteImportCsv,
  lecture: LignesLues,
  enregistrer: EnregistreurImport,
  compter: Compteur,
): Promise<void> {
  const total = lecture.lignes.length;
  for (let i = 0; i < total; i += 1) {
    compter((await enregistrer(fiche(contexte, lecture, i))) ? 1 : 0, i + 1);
    signalerProgression(contexte, i + 1, total);
  }
}

/**
 * Imports a chosen CSV file (or its text) as new records of the module, each line through the
 * save path. A file that cannot be read or parsed imports nothing; a save that fails stops the
 * import with its cause and the count of lines saved before it, which stay. The caller then
 * reloads the list and reports that data changed, whatever the outcome.
 */
export async function importerCsv(
  fichier: Blob | string,
  contexte: ContexteImportCsv,
): Promise<ResultatCsv> {
  if (!contexte.peutEcrire) return { ok: false, message: MESSAGE_IMPORT_REFUSE, nombre: 0 };
  let lecture: LectureCsv;
  try {
    const texte = typeof fichier === 'string' ? fichier : await texteFichierCsv(fichier);
    lecture = lireCsv(contexte.module, texte);
  } catch {
    return { ok: false, message: MESSAGE_CSV_ILLISIBLE, nombre: 0 };
  }
  if (!lecture.ok) return { ok: false, message: lecture.message, nombre: 0 };
  const total = lecture.lignes.length;
  let nombre = 0;
  let traitees = 0;
  const compter: Compteur = (enregistrees, faites) => {
    nombre += enregistrees;
    traitees = faites;
  };
  try {
    contexte.progression?.(0, total);
    if (contexte.enregistrer) {
      await enregistrerParChemin(contexte, lecture, contexte.enregistrer, compter);
    } else {
      await enregistrerLocalement(contexte, lecture, compter);
    }
    return { ok: true, message: messageImportCsv(nombre), nombre };
  } catch (erreur) {
    const cause = causeArretImport(erreur);
    return { ok: false, message: messageImportInterrompu(cause, nombre, traitees, total), nombre };
  }
}
