import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Compte } from '../domaine/comptes';
import { hacherSecret } from './securite';
import {
  MESSAGE_ARRIERE_PLAN_SECONDAIRE,
  MESSAGE_INACTIVITE_SECONDAIRE,
  RAISON_ARRIERE_PLAN,
  RAISON_INACTIVITE,
  creerSurveillanceVerrou,
  effacerMarqueSession,
  lireMarqueSession,
  marquerSession,
  verifierDeverrouillage,
} from './session';

const MINUTE = 60_000;

class FauxDocument extends EventTarget {
  visibilityState: DocumentVisibilityState = 'visible';
  passer(etat: DocumentVisibilityState) {
    this.visibilityState = etat;
    this.dispatchEvent(new Event('visibilitychange'));
  }
}

function surveiller(secondaire = false) {
  const cible = new EventTarget();
  const doc = new FauxDocument();
  const surVerrou = vi.fn();
  const s = creerSurveillanceVerrou({
    surVerrou,
    secondaire,
    cible,
    document: doc as unknown as Document,
  });
  return { s, cible, doc, surVerrou };
}

beforeEach(() => vi.useFakeTimers({ now: 0 }));
afterEach(() => vi.useRealTimers());

describe('inactivity lock', () => {
  it('locks within 15 s after 15 minutes without input, once, then stops', () => {
    const { surVerrou } = surveiller();
    vi.advanceTimersByTime(15 * MINUTE - 1);
    expect(surVerrou).not.toHaveBeenCalled();
    vi.advanceTimersByTime(15_000);
    expect(surVerrou).toHaveBeenCalledExactlyOnceWith(RAISON_INACTIVITE);
    vi.advanceTimersByTime(60 * MINUTE);
    expect(surVerrou).toHaveBeenCalledTimes(1);
  });

  it('counts pointer-down, key-down and signalerActivite as activity', () => {
    const { s, cible, surVerrou } = surveiller();
    vi.advanceTimersByTime(10 * MINUTE);
    cible.dispatchEvent(new Event('pointerdown'));
    vi.advanceTimersByTime(10 * MINUTE);
    cible.dispatchEvent(new Event('keydown'));
    vi.advanceTimersByTime(10 * MINUTE);
    s.signalerActivite();
    vi.advanceTimersByTime(14 * MINUTE);
    expect(surVerrou).not.toHaveBeenCalled();
  });

  it('does nothing once stopped', () => {
    const { s, surVerrou } = surveiller();
    s.arreter();
    vi.advanceTimersByTime(60 * MINUTE);
    expect(surVerrou).not.toHaveBeenCalled();
  });
});

describe('background lock', () => {
  it.each([
    [14, false],
    [15, true],
  ])('hidden %i minutes (with input before) locks: %s', (minutes, verrouille) => {
    const { s, doc, surVerrou } = surveiller();
    doc.passer('hidden');
    // Keep the inactivity rule out of the way: activity keeps coming from elsewhere.
    for (let t = 0; t < minutes; t++) {
      vi.advanceTimersByTime(MINUTE);
      s.signalerActivite();
    }
    doc.passer('visible');
    expect(surVerrou.mock.calls).toEqual(verrouille ? [[RAISON_ARRIERE_PLAN]] : []);
  });

  it('forgets the hidden instant when shown again in time', () => {
    const { s, doc, surVerrou } = surveiller();
    doc.passer('hidden');
    vi.advanceTimersByTime(10 * MINUTE);
    doc.passer('visible');
    s.signalerActivite();
    vi.advanceTimersByTime(10 * MINUTE);
    s.signalerActivite();
    doc.passer('visible');
    expect(surVerrou).not.toHaveBeenCalled();
  });
});

describe('secondary device', () => {
  it('closes the session after 5 minutes idle', () => {
    const { surVerrou } = surveiller(true);
    vi.advanceTimersByTime(5 * MINUTE + 15_000);
    expect(surVerrou).toHaveBeenCalledExactlyOnceWith(MESSAGE_INACTIVITE_SECONDAIRE);
  });

  it('closes the session when shown after 5 minutes hidden', () => {
    const { s, doc, surVerrou } = surveiller(true);
    const cacher = (minutes: number) => {
      doc.passer('hidden');
      for (let t = 0; t < minutes; t++) {
        vi.advanceTimersByTime(MINUTE);
        s.signalerActivite();
      }
      doc.passer('visible');
    };
    cacher(4);
    expect(surVerrou).not.toHaveBeenCalled();
    cacher(5);
    expect(surVerrou).toHaveBeenCalledExactlyOnceWith(MESSAGE_ARRIERE_PLAN_SECONDAIRE);
  });
});

describe('session marker', () => {
  it('is read, written and removed; without session storage it reads as absent', () => {
    const valeurs = new Map<string, string>();
    vi.stubGlobal('sessionStorage', {
      getItem: (k: string) => valeurs.get(k) ?? null,
      setItem: (k: string, v: string) => valeurs.set(k, v),
      removeItem: (k: string) => valeurs.delete(k),
    });
    expect(lireMarqueSession()).toBeNull();
    marquerSession('abc');
    expect(valeurs.get('riviro-session-uid')).toBe('abc');
    expect(lireMarqueSession()).toBe('abc');
    effacerMarqueSession();
    expect(lireMarqueSession()).toBeNull();
    vi.stubGlobal('sessionStorage', {
      getItem: () => {
        throw new Error('refusé');
      },
      setItem: () => {
        throw new Error('refusé');
      },
    });
    expect(lireMarqueSession()).toBeNull();
    expect(() => marquerSession('x')).not.toThrow();
    vi.unstubAllGlobals();
  });
});

const fauxHachage = async (pin: string, sel: string) => `${sel}:${pin}`;

function compte(valeurs: Partial<Compte>): Compte {
  return {
    id: 'c1',
    identifiant: 'Patron',
    nom_affiche: 'Patron',
    nom_complet: 'Patron',
    role: 'proprietaire',
    sel_hex: 's1',
    pin_hash_hex: 's1:123456',
    actif: true,
    cree_le: '',
    ...valeurs,
  };
}

const comptes = [
  compte({}),
  compte({
    id: 'c2',
    identifiant: 'agent1',
    sel_hex: 's2',
    pin_hash_hex: 's2:654321',
    actif: false,
  }),
];

describe('verifierDeverrouillage', () => {
  it.each([
    ['  ', '123456', 'Sélectionnez ou saisissez votre identifiant.', false],
    ['Patron', '12345', 'Saisissez votre code PIN personnel à 6 chiffres.', false],
    ['inconnu', '123456', 'Identifiant introuvable sur cet appareil.', false],
    ['agent1', '654321', 'Ce compte a été révoqué par le Propriétaire.', false],
    ['Patron', '111111', 'Code PIN incorrect. Veuillez réessayer.', true],
  ])('%j / %j is refused with %j', async (identifiant, pin, message, viderPin) => {
    expect(await verifierDeverrouillage(comptes, identifiant, pin, fauxHachage)).toEqual({
      ok: false,
      message,
      viderPin,
    });
  });

  it.each(['Patron', 'patron', ' PATRON '])('%j unlocks the owner', async (identifiant) => {
    const r = await verifierDeverrouillage(comptes, identifiant, '123456', fauxHachage);
    expect(r).toEqual({ ok: true, compte: comptes[0] });
  });

  it('compares real hashes and treats a damaged salt as a wrong PIN', async () => {
    const pin_hash_hex = await hacherSecret('123456', 'ab'.repeat(16), 1000);
    const hacher = (p: string, s: string) => hacherSecret(p, s, 1000);
    const bon = [compte({ sel_hex: 'ab'.repeat(16), pin_hash_hex })];
    expect((await verifierDeverrouillage(bon, 'patron', '123456', hacher)).ok).toBe(true);
    const abime = [compte({ sel_hex: 'xyz', pin_hash_hex })];
    expect(await verifierDeverrouillage(abime, 'patron', '123456', hacher)).toMatchObject({
      ok: false,
      viderPin: true,
    });
  });
});
