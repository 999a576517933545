// Document operations that join the A4 builders to the output flows: export a PDF, print,
// produce the PDF of a preview, export the blank entry form, send a record's summary.

import type { Structure } from '../domaine/structure';
import type { DefinitionModule } from '../domaine/catalogue';
import type { ValeursFiche } from '../domaine/types';
import { composerFicheVierge } from './composition';
import { htmlImpressionA4 } from './html-a4';
import { LIBELLES_ORIENTATION_LONGS, type DocumentA4, type OrientationA4 } from './modele';
import { orientationDe } from './orientation';
import { pdfDocumentA4, type DefinitionPdf } from './pdf-a4';
import {
  enregistrerFichier,
  imprimerPdfOuHtml,
  ouvrirWhatsApp,
  type ResultatAction,
  type ResultatSortie,
} from './sorties';
import { MESSAGE_WHATSAPP_FICHE, recapitulatifWhatsApp } from './whatsapp';

export const TYPE_PDF = 'application/pdf';

/** The name with ".pdf" added when it does not already end with it. */
export function nomPdf(nomFichier: string): string {
  return nomFichier.endsWith('.pdf') ? nomFichier : `${nomFichier}.pdf`;
}

/** "{module id}-{orientation}-{ms}.pdf", the name of a direct export. */
export function nomExportPdf(
  idModule: string,
  orientation: OrientationA4,
  ms = Date.now(),
): string {
  return `${idModule}-${orientation}-${ms}.pdf`;
}

/** "{message} (Portrait (A4 vertical))": a flow's message followed by the long orientation label. */
export function messageAvecOrientation(message: string, orientation: OrientationA4): string {
  return `${message} (${LIBELLES_ORIENTATION_LONGS[orientation]})`;
}

/**
 * Builds the document's PDF and saves it. Errors raised while building reach the caller, which
 * reports them; the save itself never throws.
 */
export async function exporterPdfA4(
  doc: DocumentA4,
  nomFichier: string,
  ouvrirApres = false,
): Promise<{ resultat: ResultatSortie; definition: DefinitionPdf }> {
  const { definition, base64 } = await pdfDocumentA4(doc);
  const resultat = await enregistrerFichier(nomPdf(nomFichier), TYPE_PDF, base64, ouvrirApres);
  return { resultat, definition };
}

/** Builds the PDF and the HTML twin, and prints with the document's title. */
export async function imprimerDocumentA4(doc: DocumentA4): Promise<ResultatAction> {
  const orientation = doc.orientation ?? 'portrait';
  const { base64 } = await pdfDocumentA4({ ...doc, orientation });
  return imprimerPdfOuHtml(
    base64,
    htmlImpressionA4({ ...doc, orientation }),
    doc.titre,
    orientation,
  );
}

/** The PDF shown or shared by the preview. */
export async function pdfApercuA4(
  doc: DocumentA4,
): Promise<{ ok: true; base64: string; definition: DefinitionPdf }> {
  const { definition, base64 } = await pdfDocumentA4(doc);
  return { ok: true, base64, definition };
}

/** The blank entry form, in the given orientation or else the remembered one, saved as PDF. */
export async function exporterFicheVierge(
  module: DefinitionModule,
  structure: Structure,
  orientation?: OrientationA4,
): Promise<{ resultat: ResultatSortie; definition: DefinitionPdf; orientation: OrientationA4 }> {
  const choisie = orientation ?? orientationDe('vierge');
  const { document, nomFichier } = composerFicheVierge(module, structure, choisie);
  return { ...(await exporterPdfA4(document, nomFichier, false)), orientation: choisie };
}

/** Opens WhatsApp with the record's summary; returns the status line's message. */
export async function envoyerRecapitulatifWhatsApp(
  module: DefinitionModule,
  fiche: ValeursFiche,
  structure: Structure,
): Promise<string> {
  await ouvrirWhatsApp(recapitulatifWhatsApp(module, fiche, structure));
  return MESSAGE_WHATSAPP_FICHE;
}
