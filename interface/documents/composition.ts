// Composing A4 documents from a module's records: the single-record sheet (portrait or
// landscape), the statement of several records with its totals row, and the blank entry form.
// Cell texts come out final; the builders only lay them out.

import type { Structure } from '../domaine/structure';
import { n, type DefinitionChamp, type DefinitionModule } from '../domaine/catalogue';
import { aujourdhui } from '../domaine/dates';
import { formatMontant } from '../domaine/nombres';
import type { Fiche } from '../domaine/types';
import { gabaritA4, type DocumentA4, type OrientationA4, type TypeDocument } from './modele';
import {
  ID_ENTETE,
  resoudreAlignement,
  type AlignementCellule,
  type ReglagesTableau,
} from './reglages-tableau';

const MOTS_MONETAIRES_CALCULES = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette'];

/** Money-like field: an amount, or a computed field whose key names an amount. */
export function estChampMonetaire(champ: DefinitionChamp | undefined): boolean {
  if (!champ) return false;
  if (champ.type === 'montant') return true;
  return champ.type === 'calcule' && MOTS_MONETAIRES_CALCULES.some((m) => champ.cle.includes(m));
}

/** What a printed example record carries, so that no fictitious record passes for a real one. */
export const MARQUE_EXEMPLE = 'EXEMPLE';

function estExempleImprime(fiche: Fiche): boolean {
  return fiche.est_exemple === true;
}

/**
 * The first cell of a statement row: an example's ends with its mark, after a space, so that
 * a narrow column breaks there rather than inside the reference.
 */
function premiereCellule(texte: string, fiche: Fiche): string {
  return estExempleImprime(fiche) ? `${texte} (${MARQUE_EXEMPLE})` : texte;
}

function estAbsent(valeur: unknown): boolean {
  return valeur === undefined || valeur === null;
}

function champDe(module: DefinitionModule, cle: string): DefinitionChamp | undefined {
  return module.champs.find((c) => c.cle === cle);
}

/** The record's first list column as text, else the first 8 characters of its id. */
function referenceFiche(module: DefinitionModule, fiche: Fiche): string {
  const valeur = fiche[module.colonnes[0]];
  return estAbsent(valeur) ? String(fiche.id ?? '').slice(0, 8) : String(valeur);
}

// ---------------------------------------------------------------------------------------------
// Single-record sheet

/** "Rubrique" / "Information enregistrée" pairs: money formatted, others trimmed, "—" if empty. */
export function pairesFiche(
  module: DefinitionModule,
  fiche: Fiche,
  devise: string,
): [string, string][] {
  return module.champs.map((champ) => {
    const valeur = fiche[champ.cle];
    if (estChampMonetaire(champ)) return [champ.libelle, formatMontant(valeur, devise)];
    const texte = estAbsent(valeur) ? '' : String(valeur).trim();
    return [champ.libelle, texte === '' ? '—' : texte];
  });
}

/** The longest piece of a long value on one row of a record sheet. */
export const MORCEAU_TEXTE_MAX = 500;

/**
 * A long text cut into pieces of at most `max` characters, at line ends, else after a
 * sentence, else between words; pieces keep their text whole (joined back, they give it).
 */
export function morceauxTexte(texte: string, max = MORCEAU_TEXTE_MAX): string[] {
  const morceaux: string[] = [];
  let reste = texte;
  while (reste.length > max) {
    const fenetre = reste.slice(0, max + 1);
    const coupe = [/\n(?=[^\n]*$)/, /[.!?;:]\s(?=[^.!?;:]*$)/, /\s(?=\S*$)/]
      .map((motif) => fenetre.search(motif))
      .find((i) => i >= max / 3);
    const fin = coupe === undefined ? max : coupe + 1;
    morceaux.push(reste.slice(0, fin).trimEnd());
    reste = reste.slice(fin).trimStart();
  }
  if (reste !== '' || morceaux.length === 0) morceaux.push(reste);
  return morceaux;
}

/**
 * A long value takes several rows of the sheet, its label on the first one, so that it flows
 * from page to page between rows as everything else does.
 */
function pairesEnMorceaux(paires: [string, string][]): [string, string][] {
  return paires.flatMap(([libelle, valeur]): [string, string][] =>
    morceauxTexte(valeur).map((morceau, i) => [i === 0 ? libelle : '', morceau]),
  );
}

function tableauFiche(
  paires: [string, string][],
  orientation: OrientationA4,
): Pick<DocumentA4, 'entetes' | 'lignes' | 'largeursColonnes'> {
  if (orientation === 'portrait') {
    return {
      entetes: ['Rubrique', 'Information enregistrée'],
      lignes: paires.map(([libelle, valeur]) => [libelle, valeur]),
      largeursColonnes: ['34%', '66%'],
    };
  }
  const moitie = Math.ceil(paires.length / 2);
  const lignes: string[][] = [];
  for (let i = 0; i < moitie; i += 1) {
    const droite = paires[i + moitie] ?? ['', ''];
    lignes.push([...paires[i], ...droite]);
  }
  return {
    entetes: ['Rubrique', 'Information', 'Rubrique', 'Information'],
    lignes,
    largeursColonnes: ['19%', '31%', '19%', '31%'],
  };
}

// ---------------------------------------------------------------------------------------------
// Statement

/** Statement columns: the list columns, then in landscape the other non-textarea fields. */
export function colonnesEtat(module: DefinitionModule, orientation: OrientationA4): string[] {
  const max = gabaritA4(orientation).maxColonnes;
  const colonnes = module.colonnes.slice(0, max);
  if (orientation === 'landscape') {
    for (const champ of module.champs) {
      if (colonnes.length >= max) break;
      if (champ.type !== 'textarea' && !colonnes.includes(champ.cle)) colonnes.push(champ.cle);
    }
  }
  return colonnes;
}

function texteCellule(champ: DefinitionChamp | undefined, valeur: unknown, devise: string): string {
  if (estChampMonetaire(champ)) return formatMontant(valeur, devise);
  return estAbsent(valeur) ? '' : String(valeur);
}

function ligneTotaux(
  colonnes: readonly (DefinitionChamp | undefined)[],
  cles: readonly string[],
  fiches: readonly Fiche[],
  devise: string,
): string[] | undefined {
  if (fiches.length <= 1 || !colonnes.some(estChampMonetaire)) return undefined;
  return colonnes.map((champ, i) => {
    if (i === 0) return `TOTAL (${fiches.length})`;
    if (!estChampMonetaire(champ)) return '';
    return formatMontant(
      fiches.reduce((somme, fiche) => somme + n(fiche[cles[i]]), 0),
      devise,
    );
  });
}

interface ContexteComposition {
  module: DefinitionModule;
  fiches: readonly Fiche[];
  orientation: OrientationA4;
  reglages: ReglagesTableau;
  devise: string;
}

function tableauEtat(ctx: ContexteComposition): Partial<DocumentA4> {
  const { module, fiches, reglages, devise } = ctx;
  const cles = colonnesEtat(module, ctx.orientation);
  const champs = cles.map((cle) => champDe(module, cle));
  const type = (i: number) => champs[i]?.type ?? '';
  const alignementsEntetes: AlignementCellule[] = cles.map((cle, i) =>
    resoudreAlignement(reglages, ID_ENTETE, cle, type(i)),
  );
  return {
    entetes: cles.map((cle, i) => champs[i]?.libelle ?? cle),
    lignes: fiches.map((fiche) =>
      cles.map((cle, i) => {
        const texte = texteCellule(champs[i], fiche[cle], devise);
        return i === 0 ? premiereCellule(texte, fiche) : texte;
      }),
    ),
    ligneTotaux: ligneTotaux(champs, cles, fiches, devise),
    alignements: alignementsEntetes.map((a) => a.h ?? 'left'),
    alignementsEntetes,
    alignementsCellules: fiches.map((fiche) =>
      cles.map((cle, i) => resoudreAlignement(reglages, String(fiche.id), cle, type(i))),
    ),
    densiteTableau: reglages.densiteGlobale,
    reference: fiches.length === 1 ? referenceFiche(module, fiches[0]) : undefined,
  };
}

// ---------------------------------------------------------------------------------------------
// Entry points

/**
 * The document of a module's records: a single-record sheet for kind "fiche" with exactly one
 * record, a statement otherwise. `maintenant` gives the document date (today by default).
 */
export function composerDocumentA4(
  module: DefinitionModule,
  fiches: readonly Fiche[],
  titre: string,
  orientation: OrientationA4,
  typeDocument: TypeDocument,
  reglages: ReglagesTableau,
  devise: string,
  structure: Structure,
  signable = true,
  maintenant: Date = new Date(),
): DocumentA4 {
  const commun = { titre, dateDocument: aujourdhui(maintenant), structure, signable, orientation };
  if (typeDocument === 'fiche' && fiches.length === 1) {
    const fiche = fiches[0];
    const tableau = tableauFiche(pairesEnMorceaux(pairesFiche(module, fiche, devise)), orientation);
    return {
      ...commun,
      ...tableau,
      titre: estExempleImprime(fiche) ? `${titre} — ${MARQUE_EXEMPLE}` : titre,
      reference: referenceFiche(module, fiche),
      alignements: tableau.entetes.map(() => 'left'),
    };
  }
  const etat = tableauEtat({ module, fiches, orientation, reglages, devise });
  return { ...commun, entetes: [], lignes: [], ...etat };
}

export const LIGNES_VIERGE: Readonly<Record<OrientationA4, number>> = {
  portrait: 12,
  landscape: 10,
};

/** The blank entry form of a module and its file name. */
export function composerFicheVierge(
  module: DefinitionModule,
  structure: Structure,
  orientation: OrientationA4,
  maintenant: Date = new Date(),
): { document: DocumentA4; nomFichier: string } {
  const champs = module.champs
    .filter((c) => c.type !== 'calcule')
    .slice(0, gabaritA4(orientation).maxChampsVierge);
  const lignes = Array.from({ length: LIGNES_VIERGE[orientation] }, (_, i) => [
    String(i + 1),
    ...champs.map(() => ''),
    '[ ]',
    '',
  ]);
  const document: DocumentA4 = {
    titre: `Fiche de saisie vierge — ${module.nom}`,
    dateDocument: aujourdhui(maintenant),
    structure,
    entetes: ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'],
    lignes,
    densiteTableau: 'normal',
    signable: false,
    orientation,
  };
  return { document, nomFichier: `fiche-vierge-${module.id}-${orientation}.pdf` };
}
