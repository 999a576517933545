import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  CLE_ORIENTATIONS,
  lireOrientations,
  memoriserOrientation,
  orientationDe,
  orientationsParDefaut,
  retablirOrientations,
} from './orientation';

const DEFAUTS = {
  fiche: 'portrait',
  liste: 'landscape',
  vierge: 'landscape',
  contrat: 'portrait',
  derniere: 'portrait',
};

function stockageMemoire(): Storage {
  const valeurs = new Map<string, string>();
  return {
    get length() {
      return valeurs.size;
    },
    clear: () => valeurs.clear(),
    getItem: (cle) => valeurs.get(cle) ?? null,
    key: (i) => [...valeurs.keys()][i] ?? null,
    removeItem: (cle) => void valeurs.delete(cle),
    setItem: (cle, valeur) => void valeurs.set(cle, String(valeur)),
  };
}

let stockage: Storage;
beforeEach(() => {
  stockage = stockageMemoire();
  vi.stubGlobal('localStorage', stockage);
});
afterEach(() => vi.unstubAllGlobals());

describe('lecture des orientations', () => {
  it('donne les recommandations sans entrée', () => {
    expect(orientationsParDefaut()).toEqual(DEFAUTS);
    expect(lireOrientations()).toEqual(DEFAUTS);
  });

  it.each([
    ['un membre hors valeurs', { fiche: 'paysage' }, DEFAUTS],
    ['un JSON illisible', '{fiche:', DEFAUTS],
    ['un tableau', ['landscape'], DEFAUTS],
    ['null', null, DEFAUTS],
    [
      'un enregistrement partiel et un membre en trop',
      { liste: 'portrait', vierge: 42, derniere: 'landscape', autre: 'landscape' },
      { ...DEFAUTS, liste: 'portrait', derniere: 'landscape' },
    ],
  ])('garde les défauts membre par membre : %s', (_, stocke, attendu) => {
    stockage.setItem(
      CLE_ORIENTATIONS,
      typeof stocke === 'string' ? stocke : JSON.stringify(stocke),
    );
    expect(lireOrientations()).toEqual(attendu);
  });

  it('donne les défauts quand le stockage refuse la lecture ou manque', () => {
    stockage.getItem = () => {
      throw new Error('SecurityError');
    };
    expect(lireOrientations()).toEqual(DEFAUTS);
    vi.stubGlobal('localStorage', undefined);
    expect(orientationDe('liste')).toBe('landscape');
  });
});

describe('mémorisation', () => {
  it('retient le type et la dernière orientation, puis rétablit les recommandations', () => {
    const apres = memoriserOrientation('fiche', 'landscape');
    expect(apres).toEqual({ ...DEFAUTS, fiche: 'landscape', derniere: 'landscape' });
    expect(JSON.parse(stockage.getItem(CLE_ORIENTATIONS)!)).toEqual(apres);
    memoriserOrientation('liste', 'portrait');
    expect(orientationDe('fiche')).toBe('landscape');
    expect(lireOrientations().derniere).toBe('portrait');

    expect(retablirOrientations()).toEqual(DEFAUTS);
    expect(stockage.getItem(CLE_ORIENTATIONS)).toBeNull();
  });

  it('renvoie le choix même quand l’écriture échoue', () => {
    const refus = () => {
      throw new Error('QuotaExceededError');
    };
    stockage.setItem = refus;
    stockage.removeItem = refus;
    expect(memoriserOrientation('vierge', 'portrait').vierge).toBe('portrait');
    expect(lireOrientations()).toEqual(DEFAUTS);
    expect(retablirOrientations()).toEqual(DEFAUTS);
  });
});
