// The invoicing post's state for a screen of the main device (read once, read again on demand).

import { useCallback, useEffect, useState } from 'react';
import type { EtatPoste } from '../domaine/poste';
import { lireEtatPoste } from '../magasin/store-facturation';

export function usePosteFacturation(actif: boolean) {
  const [poste, setPoste] = useState<EtatPoste | null>(null);
  const [lecture, setLecture] = useState(0);
  const relire = useCallback(() => setLecture((n) => n + 1), []);
  useEffect(() => {
    if (!actif) return;
    let vivant = true;
    lireEtatPoste().then(
      (e) => vivant && setPoste(e),
      () => vivant && setPoste(null),
    );
    return () => {
      vivant = false;
    };
  }, [actif, lecture]);
  return { poste, relire };
}
