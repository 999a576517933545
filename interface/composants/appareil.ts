// What kind of device the interface runs on: a compact, phone-like viewport or not, and
// whether an on-screen keyboard is considered open. The tests are functions of values; the
// wrappers below read the window and mirror the results as classes of the root element.

export const CLASSE_COMPACT = 'riviro-apk-phone';
export const CLASSE_CLAVIER = 'riviro-kb-open';

export const LARGEUR_MAX_COMPACT = 639;
export const LARGEUR_MAX_COMPACT_TACTILE = 920;
export const HAUTEUR_MAX_COMPACT_TACTILE = 500;
export const LARGEUR_TELEPHONE = 640;
export const RATIO_CLAVIER = 0.78;
export const DELAI_SORTIE_FOCUS_MS = 40;

export function estCompactPour(
  largeur: number,
  hauteur: number,
  pointeurGrossier: boolean,
): boolean {
  if (largeur <= LARGEUR_MAX_COMPACT) return true;
  return (
    pointeurGrossier &&
    hauteur <= HAUTEUR_MAX_COMPACT_TACTILE &&
    largeur <= LARGEUR_MAX_COMPACT_TACTILE
  );
}

const TYPES_SANS_CLAVIER = new Set(['checkbox', 'range', 'file']);

export interface SituationClavier {
  readonly largeurFenetre: number;
  readonly hauteurFenetre: number;
  /** Height of the visual viewport, or null where the browser has none. */
  readonly hauteurVisuelle: number | null;
  readonly elementActif: { readonly tagName: string; readonly type?: string } | null;
}

function saisieAuClavier(element: SituationClavier['elementActif']): boolean {
  if (!element) return false;
  const balise = element.tagName.toUpperCase();
  if (balise === 'TEXTAREA' || balise === 'SELECT') return true;
  return balise === 'INPUT' && !TYPES_SANS_CLAVIER.has(String(element.type ?? '').toLowerCase());
}

export function clavierConsidereOuvert(s: SituationClavier): boolean {
  if (s.largeurFenetre >= LARGEUR_TELEPHONE) return false;
  const reduite =
    s.hauteurVisuelle !== null && s.hauteurVisuelle < RATIO_CLAVIER * s.hauteurFenetre;
  return reduite || saisieAuClavier(s.elementActif);
}

// ---------------------------------------------------------------------------------------------
// The window

function dimension(valeur: unknown, defaut: number): number {
  return typeof valeur === 'number' && Number.isFinite(valeur) && valeur > 0 ? valeur : defaut;
}

function pointeurGrossier(): boolean {
  try {
    return globalThis.matchMedia?.('(pointer: coarse)').matches === true;
  } catch {
    return false;
  }
}

/** The compact test on the current window (1024 × 800 when the size is unknown). */
export function estCompact(): boolean {
  const fenetre = globalThis as { innerWidth?: number; innerHeight?: number };
  return estCompactPour(
    dimension(fenetre.innerWidth, 1024),
    dimension(fenetre.innerHeight, 800),
    pointeurGrossier(),
  );
}

function racine(): HTMLElement | null {
  return typeof document === 'undefined' ? null : document.documentElement;
}

/** Sets or clears the compact class of the root element; returns the flag. */
export function rafraichirClasseCompact(): boolean {
  const compact = estCompact();
  racine()?.classList.toggle(CLASSE_COMPACT, compact);
  return compact;
}

export function rafraichirClasseClavier(): boolean {
  const actif = typeof document === 'undefined' ? null : document.activeElement;
  const ouvert = clavierConsidereOuvert({
    largeurFenetre: window.innerWidth,
    hauteurFenetre: window.innerHeight,
    hauteurVisuelle: window.visualViewport?.height ?? null,
    elementActif: actif ? { tagName: actif.tagName, type: (actif as HTMLInputElement).type } : null,
  });
  racine()?.classList.toggle(CLASSE_CLAVIER, ouvert);
  return ouvert;
}

/**
 * Follows the keyboard: at once on visual-viewport or window resize and on focus entering an
 * element, 40 ms after focus leaves (a newer event cancels the wait). Returns the stop function.
 */
export function suivreClavier(surChangement: (ouvert: boolean) => void): () => void {
  let attente: ReturnType<typeof setTimeout> | undefined;
  const maintenant = () => {
    clearTimeout(attente);
    surChangement(rafraichirClasseClavier());
  };
  const plusTard = () => {
    clearTimeout(attente);
    attente = setTimeout(() => surChangement(rafraichirClasseClavier()), DELAI_SORTIE_FOCUS_MS);
  };
  const vue = window.visualViewport;
  vue?.addEventListener('resize', maintenant);
  window.addEventListener('resize', maintenant);
  document.addEventListener('focusin', maintenant);
  document.addEventListener('focusout', plusTard);
  maintenant();
  return () => {
    clearTimeout(attente);
    vue?.removeEventListener('resize', maintenant);
    window.removeEventListener('resize', maintenant);
    document.removeEventListener('focusin', maintenant);
    document.removeEventListener('focusout', plusTard);
  };
}
