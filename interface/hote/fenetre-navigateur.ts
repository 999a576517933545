/**
 * The Windows edition's window is a browser the host started: when it closes, the host cannot
 * make it wait for the close-time automatic backup. Its bridge says so
 * (`fermetureSansAttente`), and the page then runs that backup itself at the moments a closing
 * browser still gives it (the page hidden, the page going away) and every hour while it is open.
 */

import { pontBureau } from './pont';

export const INTERVALLE_SAUVEGARDE_FENETRE_MS = 60 * 60_000;

/** True when the desktop window cannot ask the host to wait while it closes. */
export function fermetureSansAttente(): boolean {
  const pont = pontBureau() as { fermetureSansAttente?: unknown } | null;
  return pont?.fermetureSansAttente === true;
}

/**
 * In such a window, calls `sauvegarder` when the page is hidden or hidden for good and every
 * hour; elsewhere does nothing. Returns what stops it.
 */
export function surMomentsDeSauvegarde(sauvegarder: () => void): () => void {
  if (!fermetureSansAttente()) return () => undefined;
  const siCachee = () => {
    if (document.visibilityState === 'hidden') sauvegarder();
  };
  document.addEventListener('visibilitychange', siCachee);
  window.addEventListener('pagehide', sauvegarder);
  const horaire = setInterval(sauvegarder, INTERVALLE_SAUVEGARDE_FENETRE_MS);
  return () => {
    document.removeEventListener('visibilitychange', siCachee);
    window.removeEventListener('pagehide', sauvegarder);
    clearInterval(horaire);
  };
}
