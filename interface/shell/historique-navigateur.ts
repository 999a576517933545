// The browser's own history kept in step with the program's levels, so that the browser's Back
// (a phone's back gesture, Alt+←) runs the program's back action instead
// of leaving the page. The page holds one history entry above its first one for every level
// the back action can close (screens reached, a form or detail view, each open dialog); Back
// lands on the entry below, which the program answers with one back step, then the entries are
// brought to the new number of levels again. At the root there is no entry above the first,
// and Back leaves the program as it would any page.

const CLE = 'riviroNiveau';
/** A trim we asked the browser for is given up after this long without its answer. */
const DELAI_TRAVERSEE_MS = 1500;

export interface SynchroHistorique {
  /** The number of levels the back action can close now. */
  fixer(niveaux: number): void;
  arreter(): void;
}

function niveauDe(etat: unknown): number {
  const valeur = (etat as Record<string, unknown> | null)?.[CLE];
  return typeof valeur === 'number' && Number.isInteger(valeur) && valeur >= 0 ? valeur : 0;
}

/**
 * Starts following the browser history; `surRetour` runs the program's back action when the
 * browser went back by itself.
 */
export function suivreHistorique(
  surRetour: () => void,
  fenetre: Window = window,
): SynchroHistorique {
  const historique = fenetre.history;
  // The program puts the scroll back itself (a list's position on return); the browser's own
  // restoring on each traversal would undo it.
  historique.scrollRestoration = 'manual';
  // A reload keeps the entries of the page before it: this one counts as the first again.
  historique.replaceState({ [CLE]: 0 }, '');
  let niveau = 0;
  let voulu = 0;
  // A trim we asked for (history.go) whose popstate has not come yet.
  let traversee: ReturnType<typeof setTimeout> | null = null;

  const finirTraversee = () => {
    if (traversee !== null) clearTimeout(traversee);
    traversee = null;
  };

  const appliquer = () => {
    if (traversee !== null) return;
    if (voulu > niveau) {
      for (let n = niveau + 1; n <= voulu; n += 1) historique.pushState({ [CLE]: n }, '');
      niveau = voulu;
    } else if (voulu < niveau) {
      traversee = setTimeout(() => {
        traversee = null;
        niveau = niveauDe(historique.state);
        appliquer();
      }, DELAI_TRAVERSEE_MS);
      historique.go(voulu - niveau);
    }
  };

  const surPopstate = (e: PopStateEvent) => {
    const arrivee = niveauDe(e.state);
    const depart = niveau;
    niveau = arrivee;
    if (traversee !== null) {
      finirTraversee();
      appliquer();
      return;
    }
    if (arrivee < depart) surRetour();
    // The back step is drawn in a later task; an unchanged number of levels (a dialog that
    // opened in place of a closed form) still needs its entry back.
    setTimeout(appliquer, 0);
  };

  // Alt+← (and a keyboard's Back key) as a browser would: the desktop window's engine binds
  // neither, so the page goes back through the same history itself. On a Mac, Option+← inside
  // a text field moves by word and is left alone.
  const mac = /Mac|iPhone|iPad/.test(fenetre.navigator.platform);
  const surTouche = (e: KeyboardEvent) => {
    const altGauche = e.key === 'ArrowLeft' && e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey;
    if (e.defaultPrevented || !(altGauche || e.key === 'BrowserBack') || niveau === 0) return;
    const cible = e.target as HTMLElement | null;
    const saisie = cible?.isContentEditable || /^(INPUT|TEXTAREA)$/.test(cible?.tagName ?? '');
    if (altGauche && mac && saisie) return;
    e.preventDefault();
    historique.back();
  };

  fenetre.addEventListener('popstate', surPopstate);
  fenetre.addEventListener('keydown', surTouche);
  return {
    fixer(niveaux: number) {
      voulu = Math.max(0, Math.floor(niveaux));
      appliquer();
    },
    arreter() {
      fenetre.removeEventListener('popstate', surPopstate);
      fenetre.removeEventListener('keydown', surTouche);
      finirTraversee();
    },
  };
}
