// Fits a title on one line: the largest font size that lets it fit, tightening the letter
// spacing a little before going below 11.2 px.

export interface ElementAjustable {
  readonly style: { fontSize: string; letterSpacing: string };
  readonly clientWidth: number;
  readonly scrollWidth: number;
}

export const ESPACEMENT_MIN_EM = -0.04;
export const TAILLE_PLANCHER_PX = 11.2;
export const LARGEUR_MIN_AJUSTEMENT = 40;
export const TOURS_MAX = 60;
const TOLERANCE_PX = 0.5;

function arrondi(valeur: number, decimales: number): number {
  const f = 10 ** decimales;
  return Math.round(valeur * f) / f;
}

/** Sizes the element's font between `min` and `max` px; returns the size and spacing kept. */
export function ajusterSurUneLigne(
  element: ElementAjustable,
  min: number,
  max: number,
  espacementMin: number = ESPACEMENT_MIN_EM,
): { taille: number; espacement: number } {
  let taille = max;
  let espacement = 0;
  element.style.fontSize = `${taille}px`;
  element.style.letterSpacing = '';
  if (!(element.clientWidth >= LARGEUR_MIN_AJUSTEMENT)) return { taille, espacement };
  const plancher = Math.max(min, TAILLE_PLANCHER_PX);
  for (let tour = 0; tour < TOURS_MAX; tour++) {
    if (element.scrollWidth - element.clientWidth <= TOLERANCE_PX) break;
    if (taille > plancher) {
      taille = Math.max(plancher, arrondi(taille - 0.4, 2));
      element.style.fontSize = `${taille}px`;
    } else if (espacement > espacementMin) {
      espacement = Math.max(espacementMin, arrondi(espacement - 0.005, 3));
      element.style.letterSpacing = `${espacement}em`;
    } else if (taille > min) {
      taille = Math.max(min, taille - 0.3);
      element.style.fontSize = `${taille}px`;
    } else {
      break;
    }
  }
  return { taille, espacement };
}

/** Clears what the fitting set (the header title on non-compact devices). */
export function effacerAjustement(element: ElementAjustable): void {
  element.style.fontSize = '';
  element.style.letterSpacing = '';
}
