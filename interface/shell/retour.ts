// The back protocol: "riviro-back" on the window runs the first applicable back step. A date
// picker gets "riviro-back-cal"; the module screen gets the cancelable "riviro-back-module"
// and, when it handles the event, nothing else happens.

import { useEffect, useLayoutEffect, useRef, type Dispatch, type SetStateAction } from 'react';
import {
  continuerSaisie,
  depiler,
  etapeRetour,
  fermerMenus,
  type EtatNavigation,
} from './navigation';
import {
  EVENEMENT_RETOUR,
  EVENEMENT_RETOUR_CALENDRIER,
  EVENEMENT_RETOUR_MODULE,
  CLASSE_CALENDRIER,
} from '../composants/retour-evenements';

/** Runs the back action (every on-screen back button calls this). */
export function retour(): void {
  window.dispatchEvent(new Event(EVENEMENT_RETOUR));
}

/** The shared dialogs the shell hosts, as the back action sees and closes them. */
export interface DialoguesPartages {
  sauvegardeOuverte: boolean;
  conflitsEnAttente: boolean;
  fermerSauvegarde(): void;
  effacerConflits(): void;
}

const AUCUN_DIALOGUE: DialoguesPartages = {
  sauvegardeOuverte: false,
  conflitsEnAttente: false,
  fermerSauvegarde: () => undefined,
  effacerConflits: () => undefined,
};

/**
 * Listens to the back action while the application frame shows (`actif`); on the entry
 * screens (login, first start) a back step must not pop the hidden frame's history.
 */
export function useRetour(
  nav: EtatNavigation,
  setNav: Dispatch<SetStateAction<EtatNavigation>>,
  actif: boolean,
  dialogues: DialoguesPartages = AUCUN_DIALOGUE,
): void {
  const courant = useRef(nav);
  const partages = useRef(dialogues);
  useLayoutEffect(() => {
    courant.current = nav;
    partages.current = dialogues;
  }, [nav, dialogues]);
  useEffect(() => {
    if (!actif) return;
    const surRetour = () => {
      const etape = etapeRetour(courant.current, {
        calendrierOuvert: document.querySelector(`.${CLASSE_CALENDRIER}`) !== null,
        dialogueSauvegardeOuvert: partages.current.sauvegardeOuverte,
        conflitsEnAttente: partages.current.conflitsEnAttente,
      });
      switch (etape) {
        case 'fermer-calendrier':
          window.dispatchEvent(new Event(EVENEMENT_RETOUR_CALENDRIER));
          return;
        case 'fermer-dialogue-modifications':
          setNav(continuerSaisie);
          return;
        case 'fermer-dialogue-sauvegarde':
          partages.current.fermerSauvegarde();
          return;
        case 'effacer-conflits':
          partages.current.effacerConflits();
          return;
        case 'fermer-menus':
          setNav(fermerMenus);
          return;
        case 'module-puis-depiler': {
          const evenement = new Event(EVENEMENT_RETOUR_MODULE, { cancelable: true });
          if (!window.dispatchEvent(evenement)) return;
          setNav(depiler);
        }
      }
    };
    window.addEventListener(EVENEMENT_RETOUR, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR, surRetour);
  }, [setNav, actif]);
}
