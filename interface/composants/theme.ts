// The light or dark theme: remembered for the device and for each account, applied as the
// `data-theme` attribute of the root element, where the style sheet's palette follows it.

import { ecrireStockage, lireStockage } from './stockage';

export type Theme = 'clair' | 'sombre';

export const CLE_THEME = 'riviro-theme';

export function cleThemeCompte(compteId: string): string {
  return `${CLE_THEME}-${compteId}`;
}

function estTheme(valeur: unknown): valeur is Theme {
  return valeur === 'clair' || valeur === 'sombre';
}

/** The account's theme when it holds one, else "sombre" only if the device holds it. */
export function chargerTheme(compteId?: string | null): Theme {
  if (compteId) {
    const duCompte = lireStockage(cleThemeCompte(compteId));
    if (estTheme(duCompte)) return duCompte;
  }
  return lireStockage(CLE_THEME) === 'sombre' ? 'sombre' : 'clair';
}

export function appliquerTheme(
  theme: Theme,
  compteId?: string | null,
  racine: HTMLElement | null = typeof document === 'undefined' ? null : document.documentElement,
): void {
  racine?.setAttribute('data-theme', theme);
  ecrireStockage(CLE_THEME, theme);
  if (compteId) ecrireStockage(cleThemeCompte(compteId), theme);
}

export function themeInverse(theme: Theme): Theme {
  return theme === 'clair' ? 'sombre' : 'clair';
}
