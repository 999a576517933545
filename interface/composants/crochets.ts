// Hooks of the shell that follow the device: theme and density application in the order the
// frame needs, the compact flag and the on-screen keyboard.

import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react';
import {
  appliquerPreferencesAffichage,
  chargerPreferencesAffichage,
  preferencesEnVigueur,
} from './affichage';
import { CLASSE_COMPACT, estCompact, suivreClavier } from './appareil';
import { appliquerTheme, chargerTheme, type Theme } from './theme';

/**
 * The theme in effect: applied whenever it or the signed-in account changes, then loaded again
 * for a newly signed-in account (so that account takes over the theme in effect).
 */
export function useTheme(compteId: string | null): [Theme, (t: Theme) => void] {
  const [theme, setTheme] = useState<Theme>(() => chargerTheme(null));
  const precedent = useRef<string | null>(null);
  useEffect(() => {
    appliquerTheme(theme, compteId);
    if (precedent.current !== compteId) {
      precedent.current = compteId;
      const charge = chargerTheme(compteId);
      // Loading follows applying for a newly signed-in account; it differs only when the
      // storage failed, and then the fallback theme must show.
      // eslint-disable-next-line react-hooks/set-state-in-effect
      if (charge !== theme) setTheme(charge);
    }
  }, [theme, compteId]);
  return [theme, setTheme];
}

/** Form density: same order as the theme, and reloaded when the compact flag flips. */
export function useDensite(compteId: string | null, compact: boolean): void {
  const precedent = useRef<string | null>(null);
  useEffect(() => {
    if (precedent.current !== compteId) {
      appliquerPreferencesAffichage(preferencesEnVigueur(), compteId, undefined, compact);
      precedent.current = compteId;
    }
    const valeurs = chargerPreferencesAffichage(compteId, compact);
    appliquerPreferencesAffichage(valeurs, compteId, undefined, compact);
  }, [compteId, compact]);
}

function suivreFenetre(surChangement: () => void): () => void {
  window.addEventListener('resize', surChangement);
  window.addEventListener('orientationchange', surChangement);
  return () => {
    window.removeEventListener('resize', surChangement);
    window.removeEventListener('orientationchange', surChangement);
  };
}

/**
 * The compact flag: read again at every render (so whenever the account, the loaded or locked
 * flag or the screen changes) and on resize and orientation change; mirrored as the root class.
 */
export function useCompact(): boolean {
  const compact = useSyncExternalStore(suivreFenetre, estCompact, () => false);
  useLayoutEffect(() => {
    document.documentElement.classList.toggle(CLASSE_COMPACT, compact);
  }, [compact]);
  return compact;
}

export function useClavier(): boolean {
  const [ouvert, setOuvert] = useState(false);
  useEffect(() => suivreClavier(setOuvert), []);
  return ouvert;
}
