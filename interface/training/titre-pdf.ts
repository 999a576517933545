// Makes a certificate's or a diploma's PDF and saves it through the one save-a-file flow
// (the host's Documents folder, the mobile host, or a browser download), without opening it.

import { pdfEnBase64, type DefinitionPdf } from '../documents/pdf-a4';
import { enregistrerFichier, type ResultatSortie } from '../documents/sorties';
import { definitionTitrePdf, nomFichierTitre, type TitreFormation } from './titre';

export async function titrePdf(
  titre: TitreFormation & { readonly apprenant: string },
): Promise<{ resultat: ResultatSortie; definition: DefinitionPdf }> {
  const definition = definitionTitrePdf(titre);
  const base64 = await pdfEnBase64(definition);
  const resultat = await enregistrerFichier(
    nomFichierTitre(titre),
    'application/pdf',
    base64,
    false,
  );
  return { resultat, definition };
}
