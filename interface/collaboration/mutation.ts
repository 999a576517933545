// How a secondary device reads the server's answer to a submitted change.

import type { ReponseMutation } from './types';

export const ERREUR_SESSION_REVOQUEE = 'Session révoquée ou expirée.';
export const ERREUR_ROLE = 'Action refusée pour votre rôle.';
export const ERREUR_CONFLIT = 'Conflit de version.';
export const ERREUR_HORS_LIGNE = 'Hors ligne : opération mise en attente de synchronisation.';

function corpsObjet(corps: unknown): Record<string, unknown> {
  return typeof corps === 'object' && corps !== null && !Array.isArray(corps)
    ? (corps as Record<string, unknown>)
    : {};
}

function erreurDe(corps: Record<string, unknown>, defaut: string): string {
  return typeof corps.erreur === 'string' && corps.erreur !== '' ? corps.erreur : defaut;
}

/** The answer of "/api/wifi/mutate" by status; `statut` null means the network failed. */
export function lireReponseMutation(statut: number | null, corps: unknown): ReponseMutation {
  if (statut === null) return { ok: false, horsLigne: true, erreur: ERREUR_HORS_LIGNE };
  const c = corpsObjet(corps);
  if (statut === 401)
    return { ok: false, revoque: true, erreur: erreurDe(c, ERREUR_SESSION_REVOQUEE) };
  if (statut === 403) return { ok: false, erreur: erreurDe(c, ERREUR_ROLE) };
  if (statut === 409) {
    const current = corpsObjet(c.current);
    return {
      ok: false,
      conflit: true,
      ...(c.current ? { current } : {}),
      ...(typeof c.revision === 'number' ? { revision: c.revision } : {}),
      erreur: erreurDe(c, ERREUR_CONFLIT),
    };
  }
  return { ...(c as Partial<ReponseMutation>), ok: c.ok === true };
}
