// The remembered list context of each module (search, filter, sort, scroll), in memory only:
// a reload forgets it. Saving keeps a copy; reading hands out a copy.

export interface ContexteListe {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: 'asc' | 'desc';
  scrollY: number;
}

const contextes = new Map<string, ContexteListe>();

export function enregistrerContexteListe(moduleId: string, contexte: ContexteListe): void {
  contextes.set(moduleId, { ...contexte });
}

export function lireContexteListe(moduleId: string): ContexteListe | null {
  const contexte = contextes.get(moduleId);
  return contexte ? { ...contexte } : null;
}
