// The module screen's dialogs: the phone list's action sheet, the deletion's confirmation and
// the A4 preview of a list, a selection or a record.

import { Apercu } from '../documents/Apercu';
import { pagesDesLignes } from '../documents/pdf-a4';
import { pdfApercuA4 } from '../documents/sorties-documents';
import { nomAffiche } from './liste-visible';
import { FeuilleActions } from './TableTelephone';
import type { EtatEcranModule } from './useEcranModule';
import { sourceFiche } from './useSortiesModule';
import { ConfirmationSuppression } from './VueFiche';

export function DialoguesModule({ ecran }: { readonly ecran: EtatEcranModule }) {
  const { module, droits, feuille, setFeuille, sorties, suppression } = ecran;
  const apercu = sorties.apercu;
  const docApercu = apercu ? sorties.documentDe(apercu) : null;
  return (
    <>
      {feuille ? (
        <FeuilleActions
          module={module}
          fiche={feuille}
          peutEcrire={droits.peutEcrire}
          peutSupprimer={droits.peutSupprimer}
          onFermer={() => setFeuille(null)}
          onOuvrir={() => ecran.ouvrirFiche(feuille)}
          onModifier={() => {
            setFeuille(null);
            ecran.ouvrirEdition(feuille);
          }}
          onApercu={() => {
            setFeuille(null);
            sorties.ouvrirApercu(sourceFiche(module, feuille));
          }}
          onImprimer={() => {
            setFeuille(null);
            void sorties.imprimer(sourceFiche(module, feuille));
          }}
          onSupprimer={() => ecran.demanderSuppression([String(feuille.id)], nomAffiche(feuille))}
        />
      ) : null}
      {suppression.demande ? (
        <ConfirmationSuppression
          libelle={suppression.demande.libelle}
          onAnnuler={suppression.annuler}
          onConfirmer={() => void suppression.confirmer()}
          enCours={suppression.enCours}
        />
      ) : null}
      {apercu && docApercu ? (
        <Apercu
          document={docApercu.document}
          orientation={docApercu.orientation}
          typeDocument={apercu.type}
          genererPdfBase64={() => pdfApercuA4(docApercu.document)}
          paginerPdf={pagesDesLignes}
          nomFichierPdf={`${module.id}-${docApercu.orientation}.pdf`}
          onChangerOrientation={(o) => sorties.changerOrientation(apercu.type, o, true)}
          onImprimer={() => sorties.imprimer(apercu)}
          onTelechargerPdf={() => sorties.exporter(apercu)}
          onOuvrirExterne={() => sorties.exporter(apercu, true)}
          onPartager={
            apercu.type === 'fiche' ? () => sorties.whatsApp(apercu.fiches[0]) : undefined
          }
          onFermer={sorties.fermerApercu}
          statutOperation={ecran.message}
        />
      ) : null}
    </>
  );
}
