// The remembered list context of a module (search, filter, sort, scroll): defaults from the
// catalogue, and the memory the shell keeps for the life of the application.

import {
  enregistrerContexteListe,
  lireContexteListe,
  type ContexteListe,
} from '../composants/contexte-liste';
import type { DefinitionModule } from '../domaine/catalogue';
import { FILTRE_TOUS } from './liste-visible';

export type { ContexteListe };

/** Where the screen reads and saves the list context of each module. */
export interface MemoireContextes {
  lire(idModule: string): ContexteListe | null;
  enregistrer(idModule: string, contexte: ContexteListe): void;
}

/** The shell's in-memory store of list contexts. */
export const MEMOIRE_SHELL: MemoireContextes = {
  lire: lireContexteListe,
  enregistrer: enregistrerContexteListe,
};

export function contexteParDefaut(module: DefinitionModule): ContexteListe {
  return {
    recherche: '',
    filtreStatut: FILTRE_TOUS,
    triColonne: module.triDefaut?.colonne ?? '',
    triSens: module.triDefaut?.sens ?? 'desc',
    scrollY: 0,
  };
}

/** The remembered context over the defaults, members of the wrong kind dropped. */
export function contexteRestaure(
  module: DefinitionModule,
  memorise: Partial<ContexteListe> | null,
): ContexteListe {
  const defaut = contexteParDefaut(module);
  if (!memorise) return defaut;
  const texte = (v: unknown, d: string) => (typeof v === 'string' ? v : d);
  return {
    recherche: texte(memorise.recherche, defaut.recherche),
    filtreStatut: texte(memorise.filtreStatut, defaut.filtreStatut) || FILTRE_TOUS,
    triColonne: texte(memorise.triColonne, defaut.triColonne),
    triSens:
      memorise.triSens === 'asc' || memorise.triSens === 'desc' ? memorise.triSens : defaut.triSens,
    scrollY:
      typeof memorise.scrollY === 'number' && Number.isFinite(memorise.scrollY)
        ? Math.max(0, memorise.scrollY)
        : 0,
  };
}
