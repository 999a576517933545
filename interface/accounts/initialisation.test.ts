import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { journalBrut, nouveauMagasin } from '../magasin/store-test-outils';
import { lireComptes } from '../magasin/store-comptes';
import { lireStructureStockee } from '../magasin/store-parametres';
import {
  CLE_BROUILLON,
  brouillonParDefaut,
  chargerBrouillon,
  lireBrouillon,
  sauverBrouillon,
  structureInitiale,
  verifierInitialisation,
  type BrouillonInitialisation,
} from './initialisation';
import { terminerInitialisation } from './initialisation-terminer';
import { hacherSecret } from './securite';
import { lireMarqueSession } from './session';

function stockage(): Map<string, string> {
  const valeurs = new Map<string, string>();
  return Object.assign(valeurs, {
    getItem: (k: string) => valeurs.get(k) ?? null,
    setItem: (k: string, v: string) => void valeurs.set(k, String(v)),
    removeItem: (k: string) => void valeurs.delete(k),
  });
}

let local: ReturnType<typeof stockage>;
beforeEach(() => {
  local = stockage();
  vi.stubGlobal('localStorage', local);
  vi.stubGlobal('sessionStorage', stockage());
});
afterEach(() => vi.unstubAllGlobals());

function brouillon(valeurs: Partial<BrouillonInitialisation> = {}): BrouillonInitialisation {
  return { ...brouillonParDefaut(), ...valeurs };
}

describe('draft', () => {
  it('takes each stored field only when it has the right type', () => {
    expect(
      lireBrouillon({
        etape: 2,
        identifiant: 'Patron',
        nomOrganisme: 42,
        paysCode: 'SN',
        pin: '1',
      }),
    ).toEqual({ ...brouillonParDefaut(), etape: 2, identifiant: 'Patron', paysCode: 'SN' });
    expect(lireBrouillon({ etape: 3 }).etape).toBe(1);
    expect(lireBrouillon('["x"]')).toEqual(brouillonParDefaut());
  });

  it('never writes the PIN, and reads a broken draft as the defaults', () => {
    sauverBrouillon({ ...brouillon({ etape: 2 }), pin: '123456' } as BrouillonInitialisation);
    expect(local.get(CLE_BROUILLON)).not.toContain('123456');
    expect(chargerBrouillon().etape).toBe(2);
    local.set(CLE_BROUILLON, '{pas du json');
    expect(chargerBrouillon()).toEqual(brouillonParDefaut());
  });

  it('survives storage that refuses every call', () => {
    const refus = () => {
      throw new Error('refusé');
    };
    vi.stubGlobal('localStorage', { getItem: refus, setItem: refus, removeItem: refus });
    expect(chargerBrouillon()).toEqual(brouillonParDefaut());
    expect(() => sauverBrouillon(brouillon())).not.toThrow();
  });
});

describe('checks', () => {
  it.each([
    ['  ', '123456', "L'identifiant Propriétaire est obligatoire."],
    ['', '12', "L'identifiant Propriétaire est obligatoire."],
    ['Patron', '12345', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['Patron', '12345a', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['Patron', '123456', null],
  ])('%j / %j → %j', (identifiant, pin, message) => {
    expect(verifierInitialisation(identifiant, pin)).toBe(message);
  });
});

describe('settings built from the form', () => {
  it('applies the country and trims the texts', () => {
    const s = structureInitiale(
      brouillon({ paysCode: 'SN', nomOrganisme: ' Garde Plus ', villeSignature: ' Dakar ' }),
    );
    expect(s).toMatchObject({
      nomOrganisme: 'Garde Plus',
      paysCode: 'SN',
      devise: 'FCFA',
      mentionsDroite: 'Sénégal\nDevise : FCFA (XOF)',
      villeSignature: 'Dakar',
      signataireFonction: 'Le Directeur',
      signataireNom: '',
      afficherLogo: false,
    });
  });

  it('falls back on empty name, city and function', () => {
    const s = structureInitiale(
      brouillon({ nomOrganisme: '  ', villeSignature: '', signataireFonction: ' ' }),
    );
    expect([s.nomOrganisme, s.villeSignature, s.signataireFonction]).toEqual([
      'Mon Entreprise',
      'Brazzaville',
      'Le Responsable',
    ]);
  });
});

describe('completion', () => {
  beforeEach(() => nouveauMagasin());

  it('stores nothing when a check fails', async () => {
    const r = await terminerInitialisation(brouillon({ identifiant: 'Patron' }), '123');
    expect(r).toEqual({ ok: false, message: 'Le code PIN doit comporter exactement 6 chiffres.' });
    expect(await lireComptes()).toEqual([]);
    expect(await journalBrut()).toEqual([]);
  });

  it('creates the owner, the settings and the journal entry, opens the session, drops the draft', async () => {
    sauverBrouillon(brouillon({ etape: 2 }));
    const r = await terminerInitialisation(
      brouillon({ identifiant: '  Patron ', paysCode: 'SN', signataireNom: ' A. Diop ' }),
      '123456',
    );
    if (!r.ok) throw new Error(r.message);
    const [compte] = await lireComptes();
    expect(compte).toEqual(r.compte);
    expect(compte).toMatchObject({
      identifiant: 'Patron',
      nom_affiche: 'Patron',
      nom_complet: 'A. Diop',
      role: 'proprietaire',
      actif: true,
    });
    expect(compte).not.toHaveProperty('mot_de_passe_hash_hex');
    expect(compte).not.toHaveProperty('premier_acces');
    expect(compte.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(compte.pin_hash_hex).toBe(await hacherSecret('123456', compte.sel_hex));
    expect(compte.cree_le).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(await lireStructureStockee()).toEqual(r.structure);
    expect(r.structure.paysCode).toBe('SN');
    const [entree] = await journalBrut();
    expect(entree).toMatchObject({
      utilisateur: 'Patron',
      action: 'INITIALISATION',
      cible: 'appareil_maitre',
      details: 'Mon Entreprise',
    });
    expect(lireMarqueSession()).toBe(compte.id);
    expect(local.has(CLE_BROUILLON)).toBe(false);
  });
});
