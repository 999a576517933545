// Rendering a PDF definition to base64 with the engine loaded on first use, and the choice of
// the font family from the font store the engine came with.

import { chargerMoteurPdf, type MoteurPdf } from './moteurPdf';
import { definitionPdfA4, type DefinitionPdf } from './pdf-a4-definition';
import type { DocumentA4 } from './modele';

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

/** The engine's full entry point: fonts, virtual files and table layouts are passed each time. */
interface MoteurComplet {
  vfs?: unknown;
  createPdf(
    definition: DefinitionPdf,
    dispositions: object,
    polices: Record<string, FacesPolice>,
    vfs: TableFontes,
  ): { getBase64(rappel: (base64: string) => void): void };
}

/** Renders a definition with an engine; the engine's errors reject the promise. */
export function rendreBase64(moteur: MoteurPdf, definition: DefinitionPdf): Promise<string> {
  const complet = moteur as unknown as MoteurComplet;
  const table = tableDeFontes(complet.vfs);
  const { famille, faces } = choisirPolice(table);
  const avecPolice = {
    ...definition,
    defaultStyle: { ...definition.defaultStyle, font: famille },
  };
  return new Promise((resoudre, rejeter) => {
    try {
      complet.createPdf(avecPolice, {}, { [famille]: faces }, table).getBase64(resoudre);
    } catch (erreur) {
      rejeter(erreur instanceof Error ? erreur : new Error(String(erreur)));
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
