// Documents started from the module screen: composition of the list, selection and single-record
// documents, and the status messages of each output (with the orientation in parentheses).

import type { Structure } from '../domaine/structure';
import { composerDocumentA4 } from '../documents/composition';
import {
  LIBELLES_ORIENTATION_LONGS,
  type DocumentA4,
  type OrientationA4,
  type TypeDocument,
} from '../documents/modele';
import type { ReglagesTableau } from '../documents/reglages-tableau';
import {
  exporterFicheVierge,
  exporterPdfA4,
  imprimerDocumentA4,
  messageAvecOrientation,
  nomExportPdf,
} from '../documents/sorties-documents';
import type { DefinitionModule } from '../domaine/catalogue';
import { DEVISE_DEFAUT } from '../domaine/nombres';
import type { FicheLue } from '../magasin/store';

export interface SourceDocument {
  readonly fiches: readonly FicheLue[];
  readonly titre: string;
  readonly type: Extract<TypeDocument, 'fiche' | 'liste'>;
}

export function titreEtat(module: DefinitionModule): string {
  return `État — ${module.nom}`;
}

export function titreSelection(module: DefinitionModule): string {
  return `${module.nom} — Sélection`;
}

export function composer(
  module: DefinitionModule,
  source: SourceDocument,
  orientation: OrientationA4,
  reglages: ReglagesTableau,
  structure: Structure,
): DocumentA4 {
  const devise = structure.devise || DEVISE_DEFAUT;
  const fiches = source.fiches as Parameters<typeof composerDocumentA4>[1];
  return composerDocumentA4(
    module,
    fiches,
    source.titre,
    orientation,
    source.type,
    reglages,
    devise,
    structure,
  );
}

function texteErreur(erreur: unknown): string {
  return erreur instanceof Error ? erreur.message : String(erreur);
}

function avecOrientation(
  message: string,
  ok: boolean,
  orientation: OrientationA4,
  succes: string,
  echec: string,
): string {
  if (message) return messageAvecOrientation(message, orientation);
  const long = LIBELLES_ORIENTATION_LONGS[orientation];
  return ok ? `${succes} (${long}).` : echec;
}

/** Direct PDF export; `ouvrir` opens the saved file afterwards. Returns the status message. */
export async function exporterPdf(
  idModule: string,
  document: DocumentA4,
  orientation: OrientationA4,
  ouvrir = false,
): Promise<string> {
  try {
    const { resultat } = await exporterPdfA4(document, nomExportPdf(idModule, orientation), ouvrir);
    const ok = resultat.ok;
    return avecOrientation(
      resultat.message,
      ok,
      orientation,
      'Export PDF terminé',
      "Échec de l'export PDF.",
    );
  } catch (erreur) {
    return `Erreur export PDF : ${texteErreur(erreur)}`;
  }
}

export async function imprimer(document: DocumentA4, orientation: OrientationA4): Promise<string> {
  try {
    const r = await imprimerDocumentA4({ ...document, orientation });
    return avecOrientation(
      r.message,
      r.ok,
      orientation,
      'Impression prête',
      'Impression impossible.',
    );
  } catch (erreur) {
    return `Erreur impression : ${texteErreur(erreur)}`;
  }
}

export async function ficheVierge(
  module: DefinitionModule,
  structure: Structure,
  orientation: OrientationA4 | undefined,
): Promise<string> {
  try {
    const r = await exporterFicheVierge(module, structure, orientation);
    const { ok, message } = r.resultat;
    return avecOrientation(
      message,
      ok,
      r.orientation,
      'Fiche vierge PDF générée',
      'Échec fiche vierge.',
    );
  } catch (erreur) {
    return `Erreur export PDF : ${texteErreur(erreur)}`;
  }
}
