// The frame of the invoicing dialogs: a veil, a titled dialog that keeps the keyboard inside
// it (Tab and Shift+Tab cycle through its controls), closes on Escape and on the back action,
// and gives the focus back to where it was when it closes.

import { useEffect, useId, useRef, type ReactNode } from 'react';
import { EVENEMENT_RETOUR_MODULE } from '../shell/retour';

const FOCALISABLES =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export interface ProprietesCadreDialogue {
  readonly titre: string;
  readonly testid: string;
  readonly onFermer: () => void;
  readonly large?: boolean;
  readonly children: ReactNode;
}

export function CadreDialogue(p: ProprietesCadreDialogue) {
  const ref = useRef<HTMLDivElement>(null);
  const idTitre = useId();
  const fermer = useRef(p.onFermer);
  useEffect(() => {
    fermer.current = p.onFermer;
  });
  useEffect(() => {
    const avant = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const premier = ref.current?.querySelector<HTMLElement>(FOCALISABLES);
    (premier ?? ref.current)?.focus();
    // Caught before the module screen's own answer, so that Back closes this dialog first.
    const surRetour = (e: Event) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      fermer.current();
    };
    window.addEventListener(EVENEMENT_RETOUR_MODULE, surRetour, true);
    return () => {
      window.removeEventListener(EVENEMENT_RETOUR_MODULE, surRetour, true);
      if (avant?.isConnected) avant.focus();
    };
  }, []);
  const surTouche = (e: React.KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.stopPropagation();
      fermer.current();
      return;
    }
    if (e.key !== 'Tab' || !ref.current) return;
    const liste = [...ref.current.querySelectorAll<HTMLElement>(FOCALISABLES)];
    if (liste.length === 0) return;
    const premier = liste[0];
    const dernier = liste[liste.length - 1];
    if (e.shiftKey && document.activeElement === premier) {
      e.preventDefault();
      dernier.focus();
    } else if (!e.shiftKey && document.activeElement === dernier) {
      e.preventDefault();
      premier.focus();
    }
  };
  return (
    <div className="riviro-voile riviro-voile-facturation">
      <div
        ref={ref}
        className={`riviro-dialogue riviro-dialogue-facturation${p.large ? ' riviro-dialogue-large' : ''}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={idTitre}
        tabIndex={-1}
        data-testid={p.testid}
        onKeyDown={surTouche}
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
