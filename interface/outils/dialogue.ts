// Dialogs that hold the keyboard. Every open dialog is one entry of a stack: the top one takes
// Escape (it does what the dialog's cancel button does) and keeps Tab and Shift+Tab inside
// itself; the page behind it is made inert; closing it gives the focus back to the control that
// opened it. The stack's size is also the number of levels the browser's Back has to close.

const FOCUSABLES = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'summary',
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable="true"]',
].join(',');

/** The element a dialog focuses first when it opens, instead of its first control. */
export const ATTRIBUT_FOCUS_INITIAL = 'data-focus-initial';

export interface OptionsDialogue {
  /** Escape; absent for a dialog without a cancel button (Escape then does nothing). */
  readonly surEchap?: () => void;
  /** Tab and Shift+Tab stay inside (default true); a panel inside the page lets them go on. */
  readonly piege?: boolean;
  /**
   * The page behind is inert (default true). A floating menu leaves it live, so that the
   * button that opened it still closes it.
   */
  readonly inerte?: boolean;
}

interface Entree {
  readonly racine: HTMLElement;
  readonly options: OptionsDialogue;
  readonly ouvreur: HTMLElement | null;
  readonly inertes: Element[];
}

const pile: Entree[] = [];
/** Elements made inert by open dialogs, with how many dialogs asked for it. */
const inertesParDialogue = new Map<Element, number>();
const abonnes = new Set<() => void>();

// The control focused last: a dialog that opens after its button went disabled (a long import
// whose outcome it shows) still gives the focus back to that button.
let dernierFocus: HTMLElement | null = null;
if (typeof document !== 'undefined') {
  document.addEventListener(
    'focusin',
    (e) => {
      if (e.target instanceof HTMLElement && e.target !== document.body) dernierFocus = e.target;
    },
    true,
  );
}

function visible(element: HTMLElement): boolean {
  if (element.closest('[hidden], [inert]')) return false;
  const verifier = (element as { checkVisibility?: () => boolean }).checkVisibility;
  return typeof verifier === 'function' ? verifier.call(element) : true;
}

/** The controls Tab reaches inside a dialog, in document order. */
export function elementsFocusables(racine: HTMLElement): HTMLElement[] {
  return [...racine.querySelectorAll<HTMLElement>(FOCUSABLES)].filter(
    (e) => e.tabIndex >= 0 && visible(e),
  );
}

function focaliser(element: HTMLElement | null | undefined): void {
  element?.focus({ preventScroll: false });
}

function focusInitial(racine: HTMLElement): void {
  const choisi = racine.querySelector<HTMLElement>(`[${ATTRIBUT_FOCUS_INITIAL}]`);
  const premier = choisi && visible(choisi) ? choisi : elementsFocusables(racine)[0];
  if (premier) {
    focaliser(premier);
    return;
  }
  if (!racine.hasAttribute('tabindex')) racine.tabIndex = -1;
  focaliser(racine);
}

/** Makes everything outside the dialog inert: the siblings of each of its ancestors. */
function rendreInerte(racine: HTMLElement): Element[] {
  const faits: Element[] = [];
  for (let noeud: Element = racine; noeud.parentElement; noeud = noeud.parentElement) {
    for (const voisin of noeud.parentElement.children) {
      if (voisin === noeud || voisin.tagName === 'SCRIPT') continue;
      const compte = inertesParDialogue.get(voisin);
      if (compte === undefined && voisin.hasAttribute('inert')) continue;
      inertesParDialogue.set(voisin, (compte ?? 0) + 1);
      if (compte === undefined) voisin.setAttribute('inert', '');
      faits.push(voisin);
    }
    if (noeud.parentElement === document.body) break;
  }
  return faits;
}

function liberer(elements: Element[]): void {
  for (const element of elements) {
    const compte = inertesParDialogue.get(element) ?? 0;
    if (compte <= 1) {
      inertesParDialogue.delete(element);
      element.removeAttribute('inert');
    } else inertesParDialogue.set(element, compte - 1);
  }
}

function surTouche(e: KeyboardEvent): void {
  const haut = pile[pile.length - 1];
  if (!haut || e.defaultPrevented) return;
  if (e.key === 'Escape') {
    // Taken before anything under the dialog (the form's own Escape) can see it.
    e.preventDefault();
    e.stopImmediatePropagation();
    haut.options.surEchap?.();
    return;
  }
  if (e.key !== 'Tab' || haut.options.piege === false) return;
  const controles = elementsFocusables(haut.racine);
  const actif = document.activeElement;
  const premier = controles[0];
  const dernier = controles[controles.length - 1];
  if (!premier || !dernier) {
    e.preventDefault();
    focaliser(haut.racine);
    return;
  }
  const dedans = actif instanceof Node && haut.racine.contains(actif);
  if (!dedans || (e.shiftKey ? actif === premier : actif === dernier)) {
    e.preventDefault();
    focaliser(e.shiftKey ? dernier : premier);
  }
}

function notifier(): void {
  for (const abonne of abonnes) abonne();
}

/**
 * Opens a dialog on `racine` (already in the page): focus moves into it, the keyboard stays in
 * it. Returns the closing function, which gives the focus back to the opener.
 */
export function ouvrirDialogue(racine: HTMLElement, options: OptionsDialogue = {}): () => void {
  const actif = document.activeElement;
  const ouvreur =
    actif instanceof HTMLElement && actif !== document.body
      ? actif
      : dernierFocus?.isConnected
        ? dernierFocus
        : null;
  const entree: Entree = {
    racine,
    options,
    ouvreur: ouvreur && !racine.contains(ouvreur) ? ouvreur : null,
    inertes: options.inerte === false ? [] : rendreInerte(racine),
  };
  if (pile.length === 0) window.addEventListener('keydown', surTouche, true);
  pile.push(entree);
  if (!(actif instanceof Node && racine.contains(actif) && actif !== racine)) focusInitial(racine);
  notifier();
  return () => {
    const index = pile.indexOf(entree);
    if (index < 0) return;
    pile.splice(index, 1);
    if (pile.length === 0) window.removeEventListener('keydown', surTouche, true);
    liberer(entree.inertes);
    notifier();
    const focus = document.activeElement;
    const perdu = !focus || focus === document.body || !focus.isConnected || racine.contains(focus);
    if (!perdu) return;
    if (entree.ouvreur?.isConnected && visible(entree.ouvreur)) focaliser(entree.ouvreur);
    else {
      const dessous = pile[pile.length - 1];
      if (dessous) focusInitial(dessous.racine);
    }
  };
}

/** How many dialogs are open (each one is a level the back action closes). */
export function nombreDialogues(): number {
  return pile.length;
}

export function suivreDialogues(abonne: () => void): () => void {
  abonnes.add(abonne);
  return () => abonnes.delete(abonne);
}
