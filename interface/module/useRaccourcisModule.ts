// Keyboard shortcuts of the module screen: Ctrl+S (Cmd+S) saves the open form, and the
// browser's own "save page" never opens over it; Ctrl+N (Cmd+N) opens a new record; Escape
// closes the form or the detail view (a dialog open over them takes Escape first).

import { useEffect, useRef } from 'react';
import { nombreDialogues } from '../outils/dialogue';

export interface RaccourcisModule {
  readonly vue: 'liste' | 'formulaire' | 'fiche';
  /** The form can be saved now (no choice between two versions is waiting). */
  readonly peutEnregistrer: boolean;
  readonly enregistrer: () => void;
  /** Absent without the right to write. */
  readonly nouveau?: () => void;
  readonly fermerVue: () => void;
}

export type ActionRaccourci = 'enregistrer' | 'bloquer' | 'nouveau' | 'fermer' | null;

/** What a key press does on the module screen, given how many dialogs are open over it. */
export function actionRaccourci(
  e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'isComposing'>,
  r: Pick<RaccourcisModule, 'vue' | 'peutEnregistrer'> & { readonly peutCreer: boolean },
  dialogues: number,
): ActionRaccourci {
  if (e.isComposing) return null;
  const commande = (e.ctrlKey || e.metaKey) && !e.altKey;
  const touche = e.key.toLowerCase();
  if (commande && !e.shiftKey && touche === 's') {
    if (r.vue !== 'formulaire') return null;
    return r.peutEnregistrer ? 'enregistrer' : 'bloquer';
  }
  if (commande && !e.shiftKey && touche === 'n') {
    return r.peutCreer && r.vue !== 'formulaire' && dialogues === 0 ? 'nouveau' : null;
  }
  if (e.key === 'Escape' && !commande && !e.shiftKey && !e.altKey) {
    return r.vue !== 'liste' && dialogues === 0 ? 'fermer' : null;
  }
  return null;
}

export function useRaccourcisModule(r: RaccourcisModule): void {
  const courant = useRef(r);
  useEffect(() => {
    courant.current = r;
  });
  useEffect(() => {
    const surTouche = (e: KeyboardEvent) => {
      if (e.defaultPrevented) return;
      const c = courant.current;
      const action = actionRaccourci(
        e,
        { ...c, peutCreer: c.nouveau !== undefined },
        nombreDialogues(),
      );
      if (!action) return;
      e.preventDefault();
      if (action === 'enregistrer') c.enregistrer();
      else if (action === 'nouveau') c.nouveau?.();
      else if (action === 'fermer') c.fermerVue();
    };
    window.addEventListener('keydown', surTouche);
    return () => window.removeEventListener('keydown', surTouche);
  }, []);
}
