// Only the rows in and near the window are drawn: a long list keeps its full height through two
// spacer rows, and the rows in view are computed from the page's scroll position.

import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

/** Below this many rows everything is drawn. */
export const SEUIL_VIRTUEL = 120;
/** Rows drawn above and below the window. */
export const MARGE_LIGNES = 15;
const HAUTEUR_INITIALE = 42;

export interface FenetreLignes {
  readonly debut: number;
  readonly fin: number;
  readonly hauteurLigne: number;
}

/** The rows to draw for a scroll position, relative to the top of the rows. */
export function lignesVisibles(
  nombre: number,
  decalage: number,
  hauteurFenetre: number,
  hauteurLigne: number,
): { debut: number; fin: number } {
  if (nombre <= SEUIL_VIRTUEL) return { debut: 0, fin: nombre };
  const premiere = Math.floor(Math.max(0, decalage) / hauteurLigne);
  const derniere = Math.ceil((Math.max(0, decalage) + hauteurFenetre) / hauteurLigne);
  return {
    debut: Math.max(0, Math.min(nombre, premiere - MARGE_LIGNES)),
    fin: Math.min(nombre, Math.max(0, derniere + MARGE_LIGNES)),
  };
}

export function useFenetreVirtuelle(
  nombre: number,
  corps: RefObject<HTMLElement | null>,
): FenetreLignes {
  const hauteur = useRef(HAUTEUR_INITIALE);
  const [fenetre, setFenetre] = useState(() => ({
    ...lignesVisibles(nombre, 0, 1000, HAUTEUR_INITIALE),
    hauteurLigne: HAUTEUR_INITIALE,
  }));
  const calculer = useRef(() => {});
  const calculerMaintenant = () => {
    const element = corps.current;
    const haut = element ? element.getBoundingClientRect().top : 0;
    const { debut, fin } = lignesVisibles(nombre, -haut, window.innerHeight, hauteur.current);
    setFenetre((f) =>
      f.debut === debut && f.fin === fin && f.hauteurLigne === hauteur.current
        ? f
        : { debut, fin, hauteurLigne: hauteur.current },
    );
  };
  useLayoutEffect(() => {
    calculer.current = calculerMaintenant;
  });
  // Measure a drawn row once the rows are in the page; its height is that of every row.
  useLayoutEffect(() => {
    const ligne = corps.current?.querySelector<HTMLElement>('tr[data-ligne]');
    if (ligne && ligne.offsetHeight > 0 && Math.abs(ligne.offsetHeight - hauteur.current) > 0.5) {
      hauteur.current = ligne.offsetHeight;
    }
    calculer.current();
  }, [nombre, fenetre.debut, corps]);
  useEffect(() => {
    if (nombre <= SEUIL_VIRTUEL) return undefined;
    const surDefilement = () => calculer.current();
    window.addEventListener('scroll', surDefilement, { passive: true });
    window.addEventListener('resize', surDefilement);
    return () => {
      window.removeEventListener('scroll', surDefilement);
      window.removeEventListener('resize', surDefilement);
    };
  }, [nombre]);
  const { debut, fin } = fenetre;
  return {
    debut: Math.min(debut, nombre),
    fin: Math.min(fin, nombre),
    hauteurLigne: fenetre.hauteurLigne,
  };
}
