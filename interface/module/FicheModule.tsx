// The module screen's detail view: the open record with its outputs (preview, print, PDF,
// WhatsApp), its edit and delete actions and the invoicing complement of its module.

import type { FicheLue } from '../magasin/store';
import type { EtatEcranModule } from './useEcranModule';
import { sourceFiche } from './useSortiesModule';
import { VueFiche } from './VueFiche';

export interface ProprietesFicheModule {
  readonly ecran: EtatEcranModule;
  readonly fiche: FicheLue;
}

export function FicheModule({ ecran, fiche }: ProprietesFicheModule) {
  const { module, droits, sorties } = ecran;
  return (
    <VueFiche
      module={module}
      fiche={fiche}
      devise={ecran.devise}
      telephone={ecran.telephone}
      peutEcrire={droits.peutEcrire}
      peutSupprimer={droits.peutSupprimer}
      orientation={sorties.orientationFiche}
      sortieEnCours={sorties.sortieEnCours}
      onOrientation={(o) => sorties.changerOrientation('fiche', o)}
      onSupprimer={() =>
        ecran.demanderSuppression([String(fiche.id)], `cette fiche (${module.objetCentral})`)
      }
      onModifier={() => ecran.ouvrirEdition(fiche)}
      onWhatsApp={() => void sorties.whatsApp(fiche)}
      onApercu={() => sorties.ouvrirApercu(sourceFiche(module, fiche))}
      onImprimer={() => void sorties.imprimer(sourceFiche(module, fiche))}
      onExporter={() => void sorties.exporter(sourceFiche(module, fiche))}
      complement={ecran.facturation.complement(fiche)}
    />
  );
}
