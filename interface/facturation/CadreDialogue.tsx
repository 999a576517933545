// The frame of the invoicing dialogs: a veil and a titled dialog that holds the keyboard like
// every dialog (focus inside, Tab kept inside, Escape closes it, the page behind inert, the focus
// back where it was), and closes on the back action.

import { useEffect, useId, useRef, type ReactNode } from 'react';
import { useDialogue } from '../outils/useDialogue';
import { EVENEMENT_RETOUR_MODULE } from '../composants/retour-evenements';

export interface ProprietesCadreDialogue {
  readonly titre: string;
  readonly testid: string;
  readonly onFermer: () => void;
  readonly large?: boolean;
  readonly children: ReactNode;
}

export function CadreDialogue(p: ProprietesCadreDialogue) {
  const idTitre = useId();
  const fermer = useRef(p.onFermer);
  useEffect(() => {
    fermer.current = p.onFermer;
  });
  const racine = useDialogue<HTMLDivElement>(() => fermer.current());
  useEffect(() => {
    // Caught before the module screen's own answer, so that Back closes this dialog first.
    const surRetour = (e: Event) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      fermer.current();
    };
    window.addEventListener(EVENEMENT_RETOUR_MODULE, surRetour, true);
    return () => window.removeEventListener(EVENEMENT_RETOUR_MODULE, surRetour, true);
  }, []);
  return (
    <div className="riviro-voile riviro-voile-facturation" ref={racine}>
      <div
        className={`riviro-dialogue riviro-dialogue-facturation${p.large ? ' riviro-dialogue-large' : ''}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={idTitre}
        tabIndex={-1}
        data-testid={p.testid}
      >
        <div className="riviro-dialogue-facturation-tete">
          <h2 id={idTitre}>{p.titre}</h2>
          <button
            type="button"
            className="riviro-btn riviro-btn-petit"
            aria-label="Fermer"
            onClick={() => fermer.current()}
          >
            Fermer
          </button>
        </div>
        {p.children}
      </div>
    </div>
  );
}
