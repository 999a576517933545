// The list state of the module screen: loaded records, remembered search, filter, sort and
// scroll, the visible list and the selection.

import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { DefinitionModule } from '../domaine/catalogue';
import type { FicheLue } from '../magasin/store';
import { chargerFiches, type TablesSnapshot } from './chargement';
import { contexteRestaure, type ContexteListe, type MemoireContextes } from './contexte';
import { filtrerStatut, rechercher, trierSelon } from './liste-visible';

export interface OptionsListe {
  readonly module: DefinitionModule;
  readonly formation: boolean;
  readonly secondaire: boolean;
  readonly tables?: TablesSnapshot;
  readonly memoire: MemoireContextes;
  /** Whether the list view shows (scroll restoring, context saved when the screen goes). */
  readonly enListe: boolean;
}

function scrollCourant(): number {
  return typeof window === 'undefined' ? 0 : window.scrollY;
}

export function useListeModule(o: OptionsListe) {
  const { module, formation, secondaire, tables, memoire, enListe } = o;
  const [fiches, setFiches] = useState<readonly FicheLue[] | null>(null);
  const [criteres, setCriteres] = useState<ContexteListe>(() =>
    contexteRestaure(module, memoire.lire(module.id)),
  );
  const [selection, setSelection] = useState<ReadonlySet<string>>(() => new Set());
  const scrollAReprendre = useRef<number | null>(criteres.scrollY);
  const courant = useRef(criteres);

  // Only the newest load counts, and a reload reads the newest snapshot tables: a save on a
  // secondary device hands over new tables while the form's reload may still hold the old ones.
  const derniereTables = useRef(tables);
  const numeroChargement = useRef(0);

  const recharger = useCallback(async () => {
    const numero = ++numeroChargement.current;
    let liste: readonly FicheLue[] = [];
    try {
      liste = await chargerFiches(module, formation, secondaire, derniereTables.current);
    } catch {
      liste = [];
    }
    if (numero === numeroChargement.current) setFiches(liste);
    return liste;
  }, [module, formation, secondaire]);

  // Started as soon as the screen is in the page, before its loading card is painted.
  useLayoutEffect(() => {
    derniereTables.current = tables;
    const numero = ++numeroChargement.current;
    const garder = (liste: readonly FicheLue[]) => {
      if (numero === numeroChargement.current) setFiches(liste);
    };
    chargerFiches(module, formation, secondaire, tables).then(garder, () => garder([]));
  }, [module, formation, secondaire, tables]);

  const changer = useCallback(
    (partiel: Partial<Omit<ContexteListe, 'scrollY'>>) => {
      const suivant = { ...courant.current, ...partiel };
      courant.current = suivant;
      memoire.enregistrer(module.id, suivant);
      setCriteres(suivant);
    },
    [memoire, module.id],
  );

  /** Remembers the context with the current scroll position (before a view opens). */
  const memoriserScroll = useCallback(() => {
    const suivant = { ...courant.current, scrollY: scrollCourant() };
    courant.current = suivant;
    memoire.enregistrer(module.id, suivant);
    setCriteres(suivant);
  }, [memoire, module.id]);

  /** Asks for the remembered scroll position once the list shows again. */
  const reprendreScroll = useCallback(() => {
    scrollAReprendre.current = courant.current.scrollY;
  }, []);

  const triees = useMemo(
    () =>
      fiches
        ? trierSelon(module, fiches, { triColonne: criteres.triColonne, triSens: criteres.triSens })
        : [],
    [module, fiches, criteres.triColonne, criteres.triSens],
  );
  const filtrees = useMemo(
    () => filtrerStatut(triees, criteres.filtreStatut),
    [triees, criteres.filtreStatut],
  );
  const visibles = useMemo(
    () => rechercher(filtrees, criteres.recherche),
    [filtrees, criteres.recherche],
  );

  // Scroll to the asked position once the list is drawn with its records.
  const pret = enListe && fiches !== null;
  useLayoutEffect(() => {
    if (!pret || scrollAReprendre.current === null) return;
    const y = scrollAReprendre.current;
    scrollAReprendre.current = null;
    window.scrollTo(0, y);
  });

  // Leaving the screen while its list shows keeps the scroll position for the return.
  const enListeRef = useRef(enListe);
  useLayoutEffect(() => {
    enListeRef.current = enListe;
  });
  useLayoutEffect(
    () => () => {
      if (enListeRef.current) {
        memoire.enregistrer(module.id, { ...courant.current, scrollY: scrollCourant() });
      }
    },
    [memoire, module.id],
  );

  return {
    fiches,
    criteres,
    visibles,
    selection,
    setSelection,
    changer,
    recharger,
    memoriserScroll,
    reprendreScroll,
  };
}
