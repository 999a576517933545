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

/** What the file chooser of "Importer CSV" accepts. */
export const ACCEPT_CSV = '.csv,text/csv';

export const MESSAGE_IMPORT_REFUSE = 'Rôle Lecteur : import CSV refusé.';
export const MESSAGE_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MESSAGE_CSV_ILLISIBLE =
  "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";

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
 * no line end after the last line.
 */
export function texteCsv(module: DefinitionModule, fiches: readonly ValeursFiche[]): string {
  const lignes = [ligneCsv(module.champs.map((c) => c.libelle))];
  for (const fiche of fiches) {
    lignes.push(ligneCsv(module.champs.map((c) => texteValeurCsv(fiche[c.cle]))));
  }
  return BOM + lignes.join(FIN_LIGNE_CSV);
}
