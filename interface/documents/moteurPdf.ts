import type { TCreatedPdf, TDocumentDefinitions } from 'pdfmake/interfaces';

/** The part of the PDF engine the document builders use. */
export interface MoteurPdf {
  createPdf(definition: TDocumentDefinitions): TCreatedPdf;
}

let chargement: Promise<MoteurPdf> | null = null;

/**
 * Loads the PDF engine and its Roboto fonts on first use, as two separate chunks that are
 * never part of start-up. The loaded engine is kept; a failed load is forgotten so that the
 * next call tries again.
 */
export function chargerMoteurPdf(): Promise<MoteurPdf> {
  if (!chargement) {
    chargement = Promise.all([
      import('pdfmake/build/pdfmake'),
      import('pdfmake/build/vfs_fonts'),
    ]).then(
      ([moduleMoteur, moduleFontes]) => {
        const moteur = (moduleMoteur.default ?? moduleMoteur) as unknown as MoteurPdf & {
          vfs?: Record<string, string>;
        };
        const fontes = (moduleFontes.default ?? moduleFontes) as unknown as {
          vfs?: Record<string, string>;
          pdfMake?: { vfs?: Record<string, string> };
        } & Record<string, string>;
        moteur.vfs = fontes.vfs ?? fontes.pdfMake?.vfs ?? fontes;
        return moteur;
      },
      (erreur: unknown) => {
        chargement = null;
        throw erreur;
      },
    );
  }
  return chargement;
}
