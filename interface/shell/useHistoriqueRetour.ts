// The browser's Back runs the back action: the page keeps one history entry per level the back
// action can close (the navigation's depth and the dialogs open), none on the entry screens.

import { useLayoutEffect, useRef, useSyncExternalStore } from 'react';
import { nombreDialogues, suivreDialogues } from '../outils/dialogue';
import { suivreHistorique, type SynchroHistorique } from './historique-navigateur';
import { profondeurRetour, type EtatNavigation } from './navigation';
import { retour } from './retour';

export function useHistoriqueRetour(nav: EtatNavigation, actif: boolean): void {
  const dialoguesOuverts = useSyncExternalStore(suivreDialogues, nombreDialogues);
  const synchroHistorique = useRef<SynchroHistorique | null>(null);
  useLayoutEffect(() => {
    const synchro = suivreHistorique(retour);
    synchroHistorique.current = synchro;
    return () => synchro.arreter();
  }, []);
  const niveauxRetour = actif ? profondeurRetour(nav) + dialoguesOuverts : 0;
  useLayoutEffect(() => {
    synchroHistorique.current?.fixer(niveauxRetour);
  }, [niveauxRetour]);
}
