// Document outputs of the module screen: orientations of the two kinds, the preview dialog's
// state, and the list, selection and single-record outputs with their status messages.

import { useCallback, useState } from 'react';
import type { Structure } from '../domaine/structure';
import type { OrientationA4 } from '../documents/modele';
import { memoriserOrientation, orientationDe } from '../documents/orientation';
import type { ReglagesTableau } from '../documents/reglages-tableau';
import { envoyerRecapitulatifWhatsApp } from '../documents/sorties-documents';
import { useActionUnique } from '../outils/useActionUnique';
import type { DefinitionModule } from '../domaine/catalogue';
import type { FicheLue } from '../magasin/store';
import { fichesComptees } from './liste-visible';
import {
  composer,
  exporterPdf,
  ficheVierge,
  imprimer,
  titreEtat,
  titreSelection,
  type SourceDocument,
} from './documents-module';

export function sourceFiche(module: DefinitionModule, fiche: FicheLue): SourceDocument {
  return { fiches: [fiche], titre: module.objetCentral, type: 'fiche' };
}

export function useSortiesModule(
  module: DefinitionModule,
  structure: Structure,
  reglages: ReglagesTableau,
  surMessage: (message: string) => void,
) {
  const [orientationListe, setOrientationListe] = useState(() => orientationDe('liste'));
  const [orientationFiche, setOrientationFiche] = useState(() => orientationDe('fiche'));
  const [listeChangee, setListeChangee] = useState(false);
  const [apercu, setApercu] = useState<SourceDocument | null>(null);

  const orientationDeType = (type: SourceDocument['type']) =>
    type === 'liste' ? orientationListe : orientationFiche;

  /**
   * Remembers the orientation of a kind. Only the list tools' selector marks the list
   * orientation as changed for this visit (so that "Fiche vierge" follows it); a change made
   * in a statement's preview does not.
   */
  const changerOrientation = useCallback(
    (type: SourceDocument['type'], o: OrientationA4, depuisApercu = false) => {
      memoriserOrientation(type, o);
      if (type === 'liste') {
        setOrientationListe(o);
        if (!depuisApercu) setListeChangee(true);
      } else setOrientationFiche(o);
    },
    [],
  );

  const documentDe = (source: SourceDocument) => {
    const o = type(source);
    return { document: composer(module, source, o, reglages, structure), orientation: o };
  };
  function type(source: SourceDocument): OrientationA4 {
    return orientationDeType(source.type);
  }

  // One output at a time: a double click on "Exporter PDF" writes one file, not two, and a
  // print or a share started meanwhile waits for the user to try again.
  const [sortir, sortieEnCours] = useActionUnique(async (action: () => Promise<string>) => {
    const message = await action();
    if (message) surMessage(message);
  });
  const exporter = async (source: SourceDocument, ouvrir = false) => {
    const { document, orientation } = documentDe(source);
    await sortir(() => exporterPdf(module.id, document, orientation, ouvrir));
  };
  const imprimerSource = async (source: SourceDocument) => {
    const { document, orientation } = documentDe(source);
    await sortir(() => imprimer(document, orientation));
  };
  const exporterFicheVierge = () =>
    sortir(() => ficheVierge(module, structure, listeChangee ? orientationListe : undefined));
  const whatsApp = (fiche: FicheLue) =>
    sortir(() => envoyerRecapitulatifWhatsApp(module, fiche, structure));

  return {
    sortir,
    sortieEnCours,
    orientationListe,
    orientationFiche,
    apercu,
    ouvrirApercu: setApercu,
    fermerApercu: () => setApercu(null),
    changerOrientation,
    documentDe,
    exporter,
    imprimer: imprimerSource,
    exporterFicheVierge,
    whatsApp,
    // A statement of the list leaves the examples out (unless it holds nothing else); the
    // selection's statement holds what was chosen, examples marked.
    etat: (fiches: readonly FicheLue[]): SourceDocument => ({
      fiches: fichesComptees(fiches),
      titre: titreEtat(module),
      type: 'liste',
    }),
    selection: (fiches: readonly FicheLue[]): SourceDocument => ({
      fiches,
      titre: titreSelection(module),
      type: 'liste',
    }),
  };
}

export type SortiesModule = ReturnType<typeof useSortiesModule>;
