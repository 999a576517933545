// Rendering a PDF definition to base64 with the engine loaded on first use, and the choice of
// the font family from the font store the engine came with.

import { chargerMoteurPdf, type MoteurPdf } from './moteurPdf';
import { definitionPdfA4, idLigne, type DefinitionPdf } from './pdf-a4-definition';
import type { DocumentA4 } from './modele';
import { couvertureDePolice, definitionDessinable, type Couverture } from './glyphes';
import { base64DOctets, octetsDeBase64, texteErreur } from './sorties-outils';

export { definitionPdfA4, type DefinitionPdf } from './pdf-a4-definition';

export interface FacesPolice {
  normal: string;
  bold: string;
  italics: string;
  bolditalics: string;
}

type TableFontes = Record<string, string>;

function estTableFontes(valeur: unknown): valeur is TableFontes {
  return (
    typeof valeur === 'object' &&
    valeur !== null &&
    ('Roboto-Regular.ttf' in valeur || 'Inter-Regular.ttf' in valeur)
  );
}

/** The font table of a store given as such a table or as a module nesting one; else empty. */
export function tableDeFontes(store: unknown): TableFontes {
  if (estTableFontes(store)) return store;
  if (typeof store === 'object' && store !== null) {
    for (const imbrique of Object.values(store as Record<string, unknown>)) {
      if (estTableFontes(imbrique)) return imbrique;
      if (typeof imbrique === 'object' && imbrique !== null) {
        const vfs = (imbrique as { vfs?: unknown }).vfs;
        if (estTableFontes(vfs)) return vfs;
      }
    }
  }
  return {};
}

/** Inter when the store holds it, else Roboto; each face falls back to the regular one. */
export function choisirPolice(table: TableFontes): { famille: string; faces: FacesPolice } {
  const [famille, fichiers] =
    'Inter-Regular.ttf' in table
      ? ['Inter', ['Inter-Regular', 'Inter-Bold', 'Inter-Italic', 'Inter-BoldItalic']]
      : ['Roboto', ['Roboto-Regular', 'Roboto-Medium', 'Roboto-Italic', 'Roboto-MediumItalic']];
  const face = (nom: string) => (`${nom}.ttf` in table ? `${nom}.ttf` : `${fichiers[0]}.ttf`);
  return {
    famille,
    faces: {
      normal: `${fichiers[0]}.ttf`,
      bold: face(fichiers[1]),
      italics: face(fichiers[2]),
      bolditalics: face(fichiers[3]),
    },
  };
}

/** The engine's document as a byte stream (laid out when it is created). */
interface FluxPdf {
  on(evenement: 'data', rappel: (morceau: Uint8Array) => void): unknown;
  on(evenement: 'end', rappel: () => void): unknown;
  on(evenement: 'error', rappel: (erreur: unknown) => void): unknown;
  end(): void;
}

/** The engine's full entry point: fonts, virtual files and table layouts are passed each time. */
interface MoteurComplet {
  vfs?: unknown;
  createPdf(
    definition: DefinitionPdf,
    dispositions: object,
    polices: Record<string, FacesPolice>,
    vfs: TableFontes,
  ): { getStream(): FluxPdf };
}

/** Said instead of the engine's English text when a picture of the document cannot be read. */
export const MESSAGE_IMAGE_PDF_ILLISIBLE =
  'une image du document (logo, signature ou cachet) est illisible ou dans un format non pris en charge ; importez-la de nouveau dans les paramètres';

// What the engine throws for a picture it cannot decode (bytes that are not what their type
// says, a WebP or HEIC file labelled PNG, a damaged PNG or JPEG whose compressed data the
// engine's inflater refuses). Only pictures are inflated: fonts are read as they are.
const ERREUR_IMAGE =
  /unknown image format|png|jpe?g|soi not found|invalid (image|header|block|stored|code|distance|literal)|incorrect (header|data) check|unexpected end of file/i;

function erreurRendu(erreur: unknown): Error {
  const texte = texteErreur(erreur);
  if (ERREUR_IMAGE.test(texte)) return new Error(MESSAGE_IMAGE_PDF_ILLISIBLE, { cause: erreur });
  return erreur instanceof Error ? erreur : new Error(texte);
}

/**
 * An uncaught error raised by the engine's own script. Part of its work (decoding a PNG) ends
 * in callbacks whose errors reach nobody but the window: without this, a damaged picture would
 * leave the rendering waiting for ever.
 */
function vientDuMoteur(evenement: ErrorEvent): boolean {
  return evenement.filename === '' || /pdfmake/i.test(evenement.filename);
}

interface CibleEvenements {
  addEventListener?(type: 'error', rappel: (e: ErrorEvent) => void): void;
  removeEventListener?(type: 'error', rappel: (e: ErrorEvent) => void): void;
}

const couvertures = new WeakMap<TableFontes, Map<string, Couverture>>();

/** What the face can draw, read once from its character map; everything when it is missing. */
function couverture(table: TableFontes, face: string): Couverture {
  let parFace = couvertures.get(table);
  if (!parFace) couvertures.set(table, (parFace = new Map()));
  let resultat = parFace.get(face);
  if (!resultat) {
    const base64 = table[face];
    resultat = typeof base64 === 'string' ? couvertureDePolice(octetsDeBase64(base64)) : () => true;
    parFace.set(face, resultat);
  }
  return resultat;
}

function assembler(morceaux: readonly Uint8Array[]): Uint8Array {
  const total = morceaux.reduce((n, m) => n + m.length, 0);
  const octets = new Uint8Array(total);
  let position = 0;
  for (const morceau of morceaux) {
    octets.set(morceau, position);
    position += morceau.length;
  }
  return octets;
}

/**
 * Renders a definition with an engine, its texts cut down to the characters the font can draw
 * (an emoji would print as an empty box). The document is laid out at once (so a layout error
 * throws here), then its bytes are collected; every failure, also one the engine raises later,
 * rejects the promise, which always settles.
 */
export function rendreBase64(moteur: MoteurPdf, definition: DefinitionPdf): Promise<string> {
  const complet = moteur as unknown as MoteurComplet;
  const table = tableDeFontes(complet.vfs);
  const { famille, faces } = choisirPolice(table);
  const avecPolice = definitionDessinable(
    { ...definition, defaultStyle: { ...definition.defaultStyle, font: famille } },
    couverture(table, faces.normal),
  );
  const fenetre = globalThis as CibleEvenements;
  return new Promise((resoudre, rejeter) => {
    let fini = false;
    const morceaux: Uint8Array[] = [];
    const terminer = () => {
      fini = true;
      fenetre.removeEventListener?.('error', surErreurGlobale);
    };
    const echouer = (erreur: unknown) => {
      if (fini) return;
      terminer();
      rejeter(erreurRendu(erreur));
    };
    function surErreurGlobale(evenement: ErrorEvent) {
      if (!vientDuMoteur(evenement)) return;
      evenement.preventDefault(); // handled here: not reported as uncaught
      echouer(evenement.error ?? evenement.message);
    }
    fenetre.addEventListener?.('error', surErreurGlobale);
    try {
      const flux = complet.createPdf(avecPolice, {}, { [famille]: faces }, table).getStream();
      flux.on('data', (morceau) => morceaux.push(morceau));
      flux.on('error', echouer);
      flux.on('end', () => {
        if (fini) return;
        terminer();
        resoudre(base64DOctets(assembler(morceaux)));
      });
      flux.end();
    } catch (erreur) {
      echouer(erreur);
    }
  });
}

/** The PDF of a definition as base64, loading the engine if needed. */
export async function pdfEnBase64(definition: DefinitionPdf): Promise<string> {
  return rendreBase64(await chargerMoteurPdf(), definition);
}

/** Convenience for callers holding a document: its definition and its PDF. */
export async function pdfDocumentA4(
  doc: DocumentA4,
): Promise<{ definition: DefinitionPdf; base64: string }> {
  const definition = definitionPdfA4(doc);
  return { definition, base64: await pdfEnBase64(definition) };
}

/** Where the PDF puts a document's rows: the page each body row starts on, and the page count. */
export interface PagesPdf {
  readonly pages: number;
  /** 1-based page of each row, in row order. */
  readonly lignes: readonly number[];
}

/**
 * Lays out the document's PDF and reads on which page each row of its table starts, so that
 * the preview cuts its pages where the PDF does.
 */
export async function pagesDesLignes(doc: DocumentA4): Promise<PagesPdf> {
  const definition = definitionPdfA4(doc);
  const ids = new Map(doc.lignes.map((_, i) => [idLigne(i), i]));
  const lignes: number[] = [];
  let pages = 1;
  const pied = definition.footer as (page: number, total: number) => unknown;
  const suivie = {
    ...definition,
    pageBreakBefore: (noeud: { id?: string; startPosition?: { pageNumber: number } }) => {
      const i = noeud.id === undefined ? undefined : ids.get(noeud.id);
      if (i !== undefined && noeud.startPosition) lignes[i] = noeud.startPosition.pageNumber;
      return false;
    },
    footer: (page: number, total: number) => {
      pages = Math.max(pages, total);
      return pied(page, total);
    },
  } as DefinitionPdf;
  await pdfEnBase64(suivie);
  // A row whose first cell is empty is not reported: it is on the page of the row before it.
  let precedente = 1;
  const toutes = doc.lignes.map((_, i) => (precedente = lignes[i] ?? precedente));
  return { pages, lignes: toutes };
}
