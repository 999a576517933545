// The module screen's answer to the shell's cancelable "riviro-back-module": it closes its
// innermost open item, or leaves the form or the detail view; in the bare list it lets the
// event pass so the shell navigates back.

import { useEffect, useRef } from 'react';
import { EVENEMENT_RETOUR_MODULE } from '../composants/retour-evenements';

export interface SituationRetourModule {
  readonly dialogueSaisie: boolean;
  readonly fermerDialogueSaisie: () => void;
  readonly tiroir: boolean;
  readonly fermerTiroir: () => void;
  readonly suppression: boolean;
  readonly fermerSuppression: () => void;
  readonly apercu: boolean;
  readonly fermerApercu: () => void;
  readonly feuille: boolean;
  readonly fermerFeuille: () => void;
  readonly vue: 'liste' | 'formulaire' | 'fiche';
  readonly quitterFormulaire: () => void;
  readonly quitterFiche: () => void;
}

/** The step a back action takes, or null when the shell should navigate. */
export function etapeRetourModule(s: SituationRetourModule): (() => void) | null {
  if (s.dialogueSaisie) return s.fermerDialogueSaisie;
  if (s.tiroir) return s.fermerTiroir;
  if (s.suppression) return s.fermerSuppression;
  if (s.apercu) return s.fermerApercu;
  if (s.feuille) return s.fermerFeuille;
  if (s.vue === 'formulaire') return s.quitterFormulaire;
  if (s.vue === 'fiche') return s.quitterFiche;
  return null;
}

export function useRetourModule(situation: SituationRetourModule): void {
  const courante = useRef(situation);
  useEffect(() => {
    courante.current = situation;
  });
  useEffect(() => {
    const surRetour = (evenement: Event) => {
      const etape = etapeRetourModule(courante.current);
      if (!etape) return;
      evenement.preventDefault();
      etape();
    };
    window.addEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
  }, []);
}
