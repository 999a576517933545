// Whether the module screen uses its phone layout (the compact test of the device), and
// whether its list uses the phone table (also on windows too narrow for the six desktop
// columns), evaluated again on every resize and orientation change.

import { useEffect, useState } from 'react';
import { estCompact } from '../../shell/appareil';

/** The narrowest window where the six columns of the desktop table fit their box. */
export const LARGEUR_TABLE_BUREAU = 1200;

function tableCondensee(): boolean {
  const largeur = (globalThis as { innerWidth?: number }).innerWidth;
  return estCompact() || (typeof largeur === 'number' && largeur < LARGEUR_TABLE_BUREAU);
}

function useSuivreFenetre(mesure: () => boolean): boolean {
  const [valeur, setValeur] = useState(mesure);
  useEffect(() => {
    const maj = () => setValeur(mesure());
    window.addEventListener('resize', maj);
    window.addEventListener('orientationchange', maj);
    return () => {
      window.removeEventListener('resize', maj);
      window.removeEventListener('orientationchange', maj);
    };
  }, [mesure]);
  return valeur;
}

export function useTelephone(): boolean {
  return useSuivreFenetre(estCompact);
}

export function useTableCondensee(): boolean {
  return useSuivreFenetre(tableCondensee);
}
