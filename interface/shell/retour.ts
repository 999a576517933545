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

export const EVENEMENT_RETOUR = 'riviro-back';
export const EVENEMENT_RETOUR_CALENDRIER = 'riviro-back-cal';
export const EVENEMENT_RETOUR_MODULE = 'riviro-back-module';
export const CLASSE_CALENDRIER = 'riviro-cal-popover';

/** Runs the back action (every on-screen back button calls this). */
export function retour(): void {
  window.dispatchEvent(new Event(EVENEMENT_RETOUR));
}

/**
 * Listens to the back action while the application frame shows (`actif`); on the entry
 * screens (login, first start) a back step must not pop the hidden frame's history.
 */
export function useRetour(
  nav: EtatNavigation,
  setNav: Dispatch<SetStateAction<EtatNavigation>>,
  actif: boolean,
): void {
  const courant = useRef(nav);
  useLayoutEffect(() => {
    courant.current = nav;
  }, [nav]);
  useEffect(() => {
    if (!actif) return;
    const surRetour = () => {
      const etape = etapeRetour(courant.current, {
        calendrierOuvert: document.querySelector(`.${CLASSE_CALENDRIER}`) !== null,
        dialogueSauvegardeOuvert: false,
        conflitsEnAttente: false,
      });
      switch (etape) {
        case 'fermer-calendrier':
          window.dispatchEvent(new Event(EVENEMENT_RETOUR_CALENDRIER));
          return;
        case 'fermer-dialogue-modifications':
          setNav(continuerSaisie);
          return;
        case 'fermer-dialogue-sauvegarde':
        case 'effacer-conflits':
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
