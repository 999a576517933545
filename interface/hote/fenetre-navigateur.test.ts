// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  INTERVALLE_SAUVEGARDE_FENETRE_MS,
  fermetureSansAttente,
  surMomentsDeSauvegarde,
} from './fenetre-navigateur';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function visibilite(etat: DocumentVisibilityState) {
  Object.defineProperty(document, 'visibilityState', { value: etat, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}

describe('surMomentsDeSauvegarde', () => {
  it.each([
    ['aucun pont', undefined, false],
    ['fenêtre WebKit', { invoke: () => Promise.resolve(null) }, false],
    [
      'fenêtre navigateur',
      { invoke: () => Promise.resolve(null), fermetureSansAttente: true },
      true,
    ],
  ])('%s', (_cas, pont, attendu) => {
    if (pont) vi.stubGlobal('__RIVIRO__', pont);
    expect(fermetureSansAttente()).toBe(attendu);
  });

  it('cachée, quittée et chaque heure dans une fenêtre navigateur ; rien ailleurs ni après arrêt', () => {
    vi.useFakeTimers();
    const sauvegarder = vi.fn();
    const ailleurs = surMomentsDeSauvegarde(sauvegarder);
    visibilite('hidden');
    expect(sauvegarder).not.toHaveBeenCalled();
    ailleurs();

    vi.stubGlobal('__RIVIRO__', {
      invoke: () => Promise.resolve(null),
      fermetureSansAttente: true,
    });
    const arreter = surMomentsDeSauvegarde(sauvegarder);
    visibilite('visible');
    expect(sauvegarder).toHaveBeenCalledTimes(0);
    visibilite('hidden');
    window.dispatchEvent(new Event('pagehide'));
    expect(sauvegarder).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(INTERVALLE_SAUVEGARDE_FENETRE_MS);
    expect(sauvegarder).toHaveBeenCalledTimes(3);

    arreter();
    visibilite('hidden');
    window.dispatchEvent(new Event('pagehide'));
    vi.advanceTimersByTime(INTERVALLE_SAUVEGARDE_FENETRE_MS);
    expect(sauvegarder).toHaveBeenCalledTimes(3);
  });
});
