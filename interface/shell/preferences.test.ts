import { beforeEach, describe, expect, it } from 'vitest';
import {
  appliquerPreferencesAffichage,
  chargerPreferencesAffichage,
  lirePreferencesStockees,
} from '../composants/affichage';
import { appliquerTheme, chargerTheme } from '../composants/theme';
import {
  StockageMemoire,
  installerStockage,
  stockageRefusant,
} from '../composants/stockage-test-outils';

let stockage: StockageMemoire;
beforeEach(() => {
  stockage = new StockageMemoire();
  installerStockage(stockage);
});

function racineFactice() {
  const attributs = new Map<string, string>();
  const proprietes = new Map<string, string>();
  return {
    attributs,
    proprietes,
    setAttribute: (n: string, v: string) => attributs.set(n, v),
    style: { setProperty: (n: string, v: string) => proprietes.set(n, v) },
  } as unknown as HTMLElement & { attributs: Map<string, string>; proprietes: Map<string, string> };
}

describe('thème', () => {
  it.each([
    [{}, undefined, 'clair'],
    [{ 'riviro-theme': 'sombre' }, undefined, 'sombre'],
    [{ 'riviro-theme': 'violet' }, undefined, 'clair'],
    [{ 'riviro-theme': 'sombre', 'riviro-theme-c1': 'clair' }, 'c1', 'clair'],
    [{ 'riviro-theme': 'sombre', 'riviro-theme-c1': 'nuit' }, 'c1', 'sombre'],
    [{ 'riviro-theme-c1': 'sombre' }, 'c2', 'clair'],
  ])('%o pour %s → %s', (stocke, compte, attendu) => {
    for (const [cle, valeur] of Object.entries(stocke)) stockage.setItem(cle, valeur);
    expect(chargerTheme(compte)).toBe(attendu);
  });

  it('un stockage refusé donne « clair » et l’application continue', () => {
    installerStockage(stockageRefusant);
    expect(chargerTheme('c1')).toBe('clair');
    const racine = racineFactice();
    appliquerTheme('sombre', 'c1', racine);
    expect(racine.attributs.get('data-theme')).toBe('sombre');
  });

  it('appliquer puis recharger pour un nouveau compte garde le thème en vigueur', () => {
    appliquerTheme('sombre', 'c1', racineFactice());
    appliquerTheme('sombre', 'c2', racineFactice());
    expect(chargerTheme('c2')).toBe('sombre');
    expect(stockage.getItem('riviro-theme')).toBe('sombre');
  });
});

describe('préférences d’affichage', () => {
  it.each([
    ['rien', null, false, { hauteur: 44, ecart: 8 }],
    ['rien, compact', null, true, { hauteur: 40, ecart: 2 }],
    ['pas du JSON', '{oups', false, { hauteur: 44, ecart: 8 }],
    ['pas un objet', '12', true, { hauteur: 40, ecart: 2 }],
    [
      'hauteur 70 bornée',
      '{"hauteurChampPx":70,"espacementLibellePx":10}',
      false,
      { hauteur: 56, ecart: 10 },
    ],
    [
      'écart 0 → défaut',
      '{"hauteurChampPx":48,"espacementLibellePx":0}',
      true,
      { hauteur: 48, ecart: 2 },
    ],
    [
      'texte → défaut',
      '{"hauteurChampPx":"50","espacementLibellePx":-4}',
      false,
      { hauteur: 44, ecart: 2 },
    ],
    [
      'trop petit',
      '{"hauteurChampPx":12,"espacementLibellePx":99}',
      false,
      { hauteur: 40, ecart: 16 },
    ],
    [
      '44/8 sur non compact',
      '{"hauteurChampPx":44,"espacementLibellePx":8}',
      false,
      { hauteur: 44, ecart: 8 },
    ],
    [
      '44/8 personnalisé sur compact',
      '{"hauteurChampPx":44,"espacementLibellePx":8,"personnaliseParUtilisateur":true}',
      true,
      { hauteur: 44, ecart: 8 },
    ],
  ])('%s', (_, texte, compact, attendu) => {
    expect(lirePreferencesStockees(texte, compact).valeurs).toEqual(attendu);
  });

  it('sur téléphone, 44/8 non personnalisé devient 40/2 et est réécrit', () => {
    const ancien = JSON.stringify({ hauteurChampPx: 44, espacementLibellePx: 8 });
    stockage.setItem('riviro-form-affichage-android-c1', ancien);
    expect(chargerPreferencesAffichage('c1', true)).toEqual({ hauteur: 40, ecart: 2 });
    const attendu = {
      hauteurChampPx: 40,
      espacementLibellePx: 2,
      personnaliseParUtilisateur: false,
      versionSchema: 2,
    };
    for (const cle of ['riviro-form-affichage-android', 'riviro-form-affichage-android-c1']) {
      expect(JSON.parse(stockage.getItem(cle) ?? 'null')).toEqual(attendu);
    }
  });

  it('lit la clé du compte avant celle de l’appareil', () => {
    stockage.setItem('riviro-form-affichage', '{"hauteurChampPx":50,"espacementLibellePx":12}');
    stockage.setItem('riviro-form-affichage-c1', '{"hauteurChampPx":52,"espacementLibellePx":4}');
    expect(chargerPreferencesAffichage('c1', false)).toEqual({ hauteur: 52, ecart: 4 });
    expect(chargerPreferencesAffichage('c2', false)).toEqual({ hauteur: 50, ecart: 12 });
  });

  it('appliquer borne, pose les propriétés et écrit en gardant le drapeau stocké', () => {
    stockage.setItem(
      'riviro-form-affichage-c1',
      '{"hauteurChampPx":52,"espacementLibellePx":4,"personnaliseParUtilisateur":true}',
    );
    const racine = racineFactice();
    appliquerPreferencesAffichage({ hauteur: 60, ecart: 1 }, 'c1', undefined, false, racine);
    expect(racine.proprietes.get('--riviro-field-height')).toBe('56px');
    expect(racine.proprietes.get('--riviro-label-gap')).toBe('2px');
    const attendu = {
      hauteurChampPx: 56,
      espacementLibellePx: 2,
      personnaliseParUtilisateur: true,
      versionSchema: 2,
    };
    expect(JSON.parse(stockage.getItem('riviro-form-affichage') ?? '')).toEqual(attendu);
    expect(JSON.parse(stockage.getItem('riviro-form-affichage-c1') ?? '')).toEqual(attendu);
  });

  it('un stockage refusé donne les défauts du type d’appareil', () => {
    installerStockage(stockageRefusant);
    expect(chargerPreferencesAffichage('c1', true)).toEqual({ hauteur: 40, ecart: 2 });
    expect(
      appliquerPreferencesAffichage(
        { hauteur: 48, ecart: 6 },
        'c1',
        undefined,
        false,
        racineFactice(),
      ),
    ).toEqual({ hauteur: 48, ecart: 6 });
  });
});
