// Reading a CSV file into new records of a module: the whole text is parsed at once with a
// quote-aware parser, so a quoted value holding line breaks (a multi-line observation as the
// export writes it) stays one value and a stray quote inside a value stays a character; then the header is matched to the fields and each line is
// turned into the values of one new record.

import {
  calculerChamps,
  valeurAuto,
  type DefinitionChamp,
  type DefinitionModule,
} from './catalogue';
import {
  BOM,
  MESSAGE_CSV_VIDE,
  enteteCsv,
  messageGuillemetNonFerme,
  retirerProtectionFormule,
} from './csv';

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

/** The rows of a text, or the line (from 1) of a quote that the text never closes. */
export type AnalyseCsv =
  | { readonly ok: true; readonly lignes: string[][] }
  | { readonly ok: false; readonly ligneOuverte: number };

/**
 * Every non-blank line of the text as its trimmed cells, read in one pass. A double quote opens
 * a quoted value only at the start of a cell (white space before it aside); anywhere else it is
 * a plain character, so `15" écran` stays as written. Inside quotes, two quotes give one, a
 * single one closes them, and separators and line breaks belong to the value. A text that ends
 * inside quotes is refused with the line where they opened: reading on would merge records.
 */
export function analyserCsv(texte: string, sep: SeparateurCsv): AnalyseCsv {
  const lignes: string[][] = [];
  let cellules: string[] = [];
  let cellule = '';
  let debutCellule = true;
  let blanche = true;
  let dedans = false;
  let ligne = 1;
  let ligneOuverture = 0;
  const finirCellule = () => {
    cellules.push(cellule.trim());
    cellule = '';
    debutCellule = true;
  };
  const finirLigne = () => {
    finirCellule();
    if (!blanche) lignes.push(cellules);
    cellules = [];
    blanche = true;
  };
  for (let i = 0; i < texte.length; i += 1) {
    const c = texte[i];
    if (dedans) {
      if (c !== GUILLEMET) {
        cellule += c;
        if (c === SAUT) ligne += 1;
      } else if (texte[i + 1] === GUILLEMET) {
        cellule += GUILLEMET;
        i += 1;
      } else dedans = false;
      continue;
    }
    if (c === SAUT) {
      if (cellule.endsWith(RETOUR)) cellule = cellule.slice(0, -1);
      finirLigne();
      ligne += 1;
      continue;
    }
    const blanc = c.trim() === '';
    if (!blanc) blanche = false;
    if (c === GUILLEMET && debutCellule) {
      dedans = true;
      debutCellule = false;
      ligneOuverture = ligne;
      cellule = '';
    } else if (c === sep) finirCellule();
    else {
      cellule += c;
      if (!blanc) debutCellule = false;
    }
  }
  if (dedans) return { ok: false, ligneOuverte: ligneOuverture };
  finirLigne();
  return { ok: true, lignes };
}

/**
 * Each header cell names the first field whose key or full label equals it, in any case, a
 * no-break space counting as a plain one.
 */
export function colonnesCsv(module: DefinitionModule, entete: readonly string[]): ColonnesCsv {
  return entete.map((cellule) => {
    const nom = enteteCsv(cellule).toLowerCase();
    return module.champs.find(
      (c) => c.cle.toLowerCase() === nom || enteteCsv(c.libelle).toLowerCase() === nom,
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
 * (the export's protective apostrophe removed; numbers read as numbers, other cells as text), computed fields recomputed, and the fields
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
    const texte = retirerProtectionFormule(cellules[i]);
    fiche[champ.cle] = estNombre(champ) ? nombreCsv(texte) : texte;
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
 * lines give the "no data" message; a quote left open gives the line where it opened.
 */
export function lireCsv(module: DefinitionModule, texte: string): LectureCsv {
  const sansBom = texte.startsWith(BOM) ? texte.slice(BOM.length) : texte;
  const separateur = separateurCsv(premiereLigneRemplie(sansBom));
  const analyse = analyserCsv(sansBom, separateur);
  if (!analyse.ok) return { ok: false, message: messageGuillemetNonFerme(analyse.ligneOuverte) };
  const [entete, ...lignes] = analyse.lignes;
  if (!entete || lignes.length === 0) return { ok: false, message: MESSAGE_CSV_VIDE };
  return { ok: true, separateur, colonnes: colonnesCsv(module, entete), lignes };
}
