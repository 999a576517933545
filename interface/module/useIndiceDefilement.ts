// Whether a box scrolls sideways, and which way there is more to see: the class suffix that
// shows a shadow on that edge (" riviro-defile-droite", " riviro-defile-gauche", both, or "").

import { useEffect, useState, type RefObject } from 'react';

export function useIndiceDefilement(boite: RefObject<HTMLElement | null>): string {
  const [indice, setIndice] = useState('');
  useEffect(() => {
    const el = boite.current;
    if (!el) return undefined;
    const mesurer = () => {
      const reste = el.scrollWidth - el.clientWidth - el.scrollLeft;
      const droite = reste > 1 ? ' riviro-defile-droite' : '';
      const gauche = el.scrollLeft > 1 ? ' riviro-defile-gauche' : '';
      setIndice(droite + gauche);
    };
    mesurer();
    el.addEventListener('scroll', mesurer, { passive: true });
    const observateur = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(mesurer);
    observateur?.observe(el);
    const table = el.firstElementChild;
    if (table) observateur?.observe(table);
    return () => {
      el.removeEventListener('scroll', mesurer);
      observateur?.disconnect();
    };
  }, [boite]);
  return indice;
}
