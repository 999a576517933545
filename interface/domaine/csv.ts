// CSV files of a module's list, as French-set spreadsheet programs read them: UTF-8 with a byte
// order mark, ";" between cells, CR LF between lines, a header of the fields' full labels. This
// file writes them and holds the texts shown around export and import; csv-lecture.ts reads them.

import { aujourdhui } from './dates';
import type { DefinitionModule } from './catalogue';
import type { ValeursFiche } from './types';

export const BOM = '\uFEFF';
export const SEPARATEUR_CSV = ';';
export const FIN_LIGNE_CSV = '\r\n';
export const TYPE_MIME_CSV = 'text/csv;charset=utf-8';

/**
 * A label as a header cell: the screen's no-break spaces ("N° contrat") are written as plain
 * spaces, so the file reads as it always did and matches a header typed in a spreadsheet.
 */
export function enteteCsv(libelle: string): string {
  return libelle.replace(/[\u00a0\u202f]/g, ' ');
}

/** What the file chooser of "Importer CSV" accepts. */
export const ACCEPT_CSV = '.csv,text/csv';

export const MESSAGE_IMPORT_REFUSE = 'Rôle Lecteur : import CSV refusé.';
export const MESSAGE_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MESSAGE_CSV_ILLISIBLE =
  "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";

/**
 * Shown when the file ends inside a quoted value: a quote opened on line {ligne} (counted from
 * 1 in the file) is never closed, so nothing can be trusted and nothing is imported.
 */
export function messageGuillemetNonFerme(ligne: number): string {
  return `Fichier CSV incomplet : le guillemet ouvert à la ligne ${ligne} n'est jamais refermé. Aucune ligne n'a été importée.`;
}

/**
 * Shown when saving stopped part-way: the cause, what was saved, and which lines not to import
 * again. `traitees` lines were handled before the failure (saved or refused), in file order.
 */
export function messageImportInterrompu(
  cause: string,
  enregistrees: number,
  traitees: number,
  total: number,
): string {
  const debut = `Import CSV interrompu : ${cause}.`;
  if (traitees === 0) {
    return `${debut} Aucune ligne enregistrée : le fichier peut être réimporté tel quel une fois le problème réglé.`;
  }
  return `${debut} ${enregistrees} ligne(s) sur ${total} enregistrée(s). Les ${traitees} premières lignes de données ont été traitées : retirez-les du fichier avant de le réimporter pour ne pas les dupliquer.`;
}

/** Shown after an export: the count, then the save operation's own report. */
export function messageExportCsv(nombre: number, messageSauvegarde: string): string {
  return `${nombre} ligne(s) CSV exportée(s). ${messageSauvegarde}`;
}

/** Shown after an import that read the whole file. */
export function messageImportCsv(nombre: number): string {
  return `${nombre} ligne(s) importée(s) depuis le fichier CSV.`;
}

/** "{module id}-{JJ-MM-AAAA}.csv" with today's date. */
export function nomFichierCsv(module: Pick<DefinitionModule, 'id'>, maintenant: Date): string {
  return `${module.id}-${aujourdhui(maintenant).replace(/\//g, '-')}.csv`;
}

/**
 * A stored value as cell text: numbers as plain digits (185000), texts unchanged, an absent
 * value empty.
 */
export function texteValeurCsv(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '';
  if (typeof valeur === 'string') return valeur;
  if (typeof valeur === 'object') return JSON.stringify(valeur);
  return String(valeur);
}

// Spreadsheet programs read a cell starting with one of these as a formula. Apostrophes
// already in front are counted in, so that the import can tell our protection from the value.
const DEBUT_FORMULE = /^'*[=+\-@\t\r]/;
const DEBUT_PROTEGE = /^'+[=+\-@\t\r]/;

/**
 * A value written so that no spreadsheet evaluates it: an apostrophe in front when it starts
 * with "=", "+", "-", "@", a tab or a carriage return (after any apostrophes of its own).
 */
export function protegerFormule(texte: string): string {
  return DEBUT_FORMULE.test(texte) ? `'${texte}` : texte;
}

/** The value back from a cell: the one apostrophe `protegerFormule` put in front removed. */
export function retirerProtectionFormule(cellule: string): string {
  return DEBUT_PROTEGE.test(cellule) ? cellule.slice(1) : cellule;
}

/**
 * A stored value as the cell text of the file: numbers as digits, never protected (a negative
 * amount stays -300); any other value protected from formula reading.
 */
export function texteCelluleCsv(valeur: unknown): string {
  const texte = texteValeurCsv(valeur);
  return typeof valeur === 'number' ? texte : protegerFormule(texte);
}

const A_CITER = /[;"\r\n]/;

/**
 * A cell as written: between double quotes, inner quotes doubled, when it holds ";", a double
 * quote, a carriage return or a line feed; bare otherwise.
 */
export function celluleCsv(texte: string): string {
  return A_CITER.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

function ligneCsv(cellules: readonly string[]): string {
  return cellules.map(celluleCsv).join(SEPARATEUR_CSV);
}

/**
 * The whole file for these records, in the given order: byte order mark, header of the full
 * labels of every field (computed ones included), one line per record, no metadata column and
 * no line end after the last line. Text values that a spreadsheet would run as a formula carry
 * an apostrophe in front.
 */
export function texteCsv(module: DefinitionModule, fiches: readonly ValeursFiche[]): string {
  const lignes = [ligneCsv(module.champs.map((c) => enteteCsv(c.libelle)))];
  for (const fiche of fiches) {
    lignes.push(ligneCsv(module.champs.map((c) => texteCelluleCsv(fiche[c.cle]))));
  }
  return BOM + lignes.join(FIN_LIGNE_CSV);
}
