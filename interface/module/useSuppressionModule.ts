// The deletion asked on the module screen: the records and their label shown in the
// confirmation, then the deletion itself, in the local store or sent to the main device. A
// confirmation clicked twice deletes once.

import { useState } from 'react';
import type { DefinitionModule } from '../domaine/catalogue';
import { supprimerFiches } from '../magasin/store';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { useActionUnique } from '../outils/useActionUnique';
import { soumettreSuppressions, type SoumettreChangement } from './formulaire-valeurs';

export interface OptionsSuppression {
  readonly module: DefinitionModule;
  readonly peutSupprimer: boolean;
  readonly utilisateur: string;
  /** Where changes go instead of the local store (a secondary device). */
  readonly soumettre: SoumettreChangement | undefined;
  readonly surMessage: (message: string) => void;
  /** After the records are gone: what the screen updates. */
  readonly surSupprimees: (ids: readonly string[]) => Promise<void>;
}

export function useSuppressionModule(o: OptionsSuppression) {
  const [demande, setDemande] = useState<{ ids: string[]; libelle: string } | null>(null);
  const [confirmer, enCours] = useActionUnique(async () => {
    if (!demande || !o.peutSupprimer) return;
    const { ids } = demande;
    if (o.soumettre) {
      const r = await soumettreSuppressions(o.soumettre, o.module.table, ids);
      if (!r.ok) {
        o.surMessage(r.message);
        setDemande(null);
        return;
      }
    } else {
      try {
        await supprimerFiches(o.module.table, ids, o.utilisateur);
      } catch (erreur) {
        o.surMessage(messageErreurMagasin(erreur));
        setDemande(null);
        return;
      }
    }
    setDemande(null);
    await o.surSupprimees(ids);
  });
  return {
    demande,
    demander: (ids: string[], libelle: string) => setDemande({ ids, libelle }),
    annuler: () => setDemande(null),
    confirmer,
    enCours,
  };
}
