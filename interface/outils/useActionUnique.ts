// A button action that cannot run twice at once: a second click or Enter while the first call
// runs is ignored (a saved record, a journal entry or a sent change must not be doubled), and
// the flag lets the button show itself disabled meanwhile.

import { useCallback, useLayoutEffect, useRef, useState } from 'react';

export function useActionUnique<A extends unknown[], R>(
  action: (...args: A) => Promise<R>,
): readonly [(...args: A) => Promise<R | undefined>, boolean] {
  const enCours = useRef(false);
  const [occupe, setOccupe] = useState(false);
  const derniere = useRef(action);
  useLayoutEffect(() => {
    derniere.current = action;
  });
  const lancer = useCallback(async (...args: A): Promise<R | undefined> => {
    if (enCours.current) return undefined;
    enCours.current = true;
    setOccupe(true);
    try {
      return await derniere.current(...args);
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  }, []);
  return [lancer, occupe] as const;
}
