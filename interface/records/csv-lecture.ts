// Reading a CSV file into new records of a module: the whole text is parsed at once with a
// quote-aware parser, so a quoted value holding line breaks (a multi-line observation as the
// export writes it) stays one value; then the header is matched to the fields and each line is
// turned into the values of one new record.

import {
  calculerChamps,
  valeurAuto,
  type DefinitionChamp,
  type DefinitionModule,
} from './catalogue';
import { BOM, MESSAGE_CSV_VIDE } from './csv';

export type SeparateurCsv = ';' | ',';

/** The column of each header cell: the field it names, or undefined for an ignored column. */
export type ColonnesCsv = readonly (DefinitionChamp | undefined)[];

export type LectureCsv =
  | {
      readonly ok: true;
      readonly separateur: SeparateurCsv;
      readonly colonnes: ColonnesCsv;
      /** Data lines after the header, each as its trimmed cells. */
      readonly lignes: readonly (readonly string[])[];
    }
  | { readonly ok: false; readonly message: string };

const GUILLEMET = '"';
const SAUT = '\n';
const RETOUR = '\r';

/** ";" when the line holds one, otherwise ",". */
export function separateurCsv(premiereLigne: string): SeparateurCsv {
  return premiereLigne.includes(';') ? ';' : ',';
}

function premiereLigneRemplie(texte: string): string {
  for (const ligne of texte.split(SAUT)) if (ligne.trim() !== '') return ligne;
  return '';
}

interface LigneLue {
  readonly cellules: string[];
  /** Index just after the line feed that ended the line (or the text's length). */
  readonly fin: number;
  /** The line held only white space. */
  readonly blanche: boolean;
  /** The text ended inside quotes. */
  readonly ouverte: boolean;
}

/**
 * One line from `debut`: a double quote outside quotes opens them wherever it stands, two
 * quotes inside give one, a single one closes them; the separator outside quotes ends a cell,
 * which is trimmed. With `multiLigne` a line feed inside quotes joins the cell; without it
 * every line feed ends the line.
 */
function lireLigne(texte: string, debut: number, sep: string, multiLigne: boolean): LigneLue {
  const cellules: string[] = [];
  let cellule = '';
  let dedans = false;
  let blanche = true;
  let i = debut;
  for (; i < texte.length; i += 1) {
    const c = texte[i];
    if (c === SAUT && (!dedans || !multiLigne)) break;
    if (blanche && c.trim() !== '') blanche = false;
    if (dedans) {
      if (c !== GUILLEMET) cellule += c;
      else if (texte[i + 1] === GUILLEMET) {
        cellule += GUILLEMET;
        i += 1;
      } else dedans = false;
    } else if (c === GUILLEMET) dedans = true;
    else if (c === sep) {
      cellules.push(cellule.trim());
      cellule = '';
    } else cellule += c;
  }
  if (i < texte.length && cellule.endsWith(RETOUR)) cellule = cellule.slice(0, -1);
  cellules.push(cellule.trim());
  return { cellules, fin: i + 1, blanche, ouverte: dedans && i >= texte.length };
}

/**
 * Every non-blank line of the text as its cells. A quote still open at the end of the text is
 * a stray one (a foreign file with a bare quote in a value): from that line on the text is read
 * line by line, so one stray quote cannot swallow the rest of the file.
 */
export function analyserCsv(texte: string, sep: SeparateurCsv): string[][] {
  const lignes: string[][] = [];
  let multiLigne = true;
  let debut = 0;
  while (debut < texte.length) {
    let ligne = lireLigne(texte, debut, sep, multiLigne);
    if (ligne.ouverte && multiLigne) {
      multiLigne = false;
      ligne = lireLigne(texte, debut, sep, false);
    }
    if (!ligne.blanche) lignes.push(ligne.cellules);
    debut = ligne.fin;
  }
  return lignes;
}

/** Each header cell names the first field whose key or full label equals it, in any case. */
export function colonnesCsv(module: DefinitionModule, entete: readonly string[]): ColonnesCsv {
  return entete.map((cellule) => {
    const nom = cellule.toLowerCase();
    return module.champs.find(
      (c) => c.cle.toLowerCase() === nom || c.libelle.toLowerCase() === nom,
    );
  });
}

const NOMBRE_DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

/**
 * An "entier" or "montant" cell as a number: white space removed, the first "," read as the
 * decimal point; 0 when what is left is not a decimal number (185 000 → 185000, 12,5 → 12.5,
 * abc → 0).
 */
export function nombreCsv(cellule: string): number {
  const texte = cellule.replace(/\s/g, '').replace(',', '.');
  if (!NOMBRE_DECIMAL.test(texte)) return 0;
  const valeur = Number(texte);
  return Number.isFinite(valeur) ? valeur : 0;
}

function estNombre(champ: DefinitionChamp): boolean {
  return champ.type === 'entier' || champ.type === 'montant';
}

function estVide(valeur: unknown): boolean {
  return valeur === undefined || valeur === null || valeur === '';
}

/**
 * The values of a new record for one data line: the cells of the columns that name a field
 * (numbers read as numbers, other cells as text), computed fields recomputed, and the fields
 * left empty that have an auto rule given their auto-value (a new reference, today's date).
 * No id, no metadata but `est_exemple` false: the save makes it a new record.
 */
export function ficheDepuisLigne(
  module: DefinitionModule,
  colonnes: ColonnesCsv,
  cellules: readonly string[],
  maintenant: Date,
): Record<string, unknown> {
  const fiche: Record<string, unknown> = { est_exemple: false };
  colonnes.forEach((champ, i) => {
    if (!champ || i >= cellules.length) return;
    fiche[champ.cle] = estNombre(champ) ? nombreCsv(cellules[i]) : cellules[i];
  });
  for (const champ of module.champs) {
    if (champ.type === 'calcule') continue;
    if (!estVide(fiche[champ.cle])) continue;
    const auto = valeurAuto(champ, maintenant);
    if (auto !== undefined) fiche[champ.cle] = auto;
  }
  return calculerChamps(module, fiche);
}

/**
 * The file's text read for import: byte order mark dropped, separator chosen from the first
 * non-blank line, every line parsed, the header matched to the fields. Fewer than two non-blank
 * lines give the "no data" message.
 */
export function lireCsv(module: DefinitionModule, texte: string): LectureCsv {
  const sansBom = texte.startsWith(BOM) ? texte.slice(BOM.length) : texte;
  const separateur = separateurCsv(premiereLigneRemplie(sansBom));
  const [entete, ...lignes] = analyserCsv(sansBom, separateur);
  if (!entete || lignes.length === 0) return { ok: false, message: MESSAGE_CSV_VIDE };
  return { ok: true, separateur, colonnes: colonnesCsv(module, entete), lignes };
}
