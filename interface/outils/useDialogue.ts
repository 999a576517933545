// The hook every dialog uses: put the returned ref on the dialog's outermost element (the veil
// that covers the page, when the dialog has one).

import { useLayoutEffect, useRef } from 'react';
import { ouvrirDialogue } from './dialogue';

export interface OptionsUseDialogue {
  /** False for a panel inside the page: Tab goes on past it. */
  readonly piege?: boolean;
  /** False to leave the page behind live (a floating menu). */
  readonly inerte?: boolean;
  /** For a component that stays mounted while its dialog comes and goes (default true). */
  readonly ouvert?: boolean;
}

/**
 * Holds the keyboard while the component is shown: focus inside on opening, Tab kept inside,
 * `surEchap` on Escape (the dialog's cancel action; omit it when the dialog has none), focus
 * back to the opener on closing, the page behind inert.
 */
export function useDialogue<T extends HTMLElement>(
  surEchap?: () => void,
  options: OptionsUseDialogue = {},
) {
  const racine = useRef<T>(null);
  const echap = useRef(surEchap);
  useLayoutEffect(() => {
    echap.current = surEchap;
  });
  const piege = options.piege !== false;
  const inerte = options.inerte !== false;
  const ouvert = options.ouvert !== false;
  useLayoutEffect(() => {
    const element = racine.current;
    if (!ouvert || !element) return undefined;
    return ouvrirDialogue(element, { surEchap: () => echap.current?.(), piege, inerte });
  }, [piege, inerte, ouvert]);
  return racine;
}
