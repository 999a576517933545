import { afterEach, describe, expect, it, vi } from 'vitest';
import { appelerCommandeBureau, pontBureau, pontMobile } from './pont';

function pont(reponse: (commande: string, args: unknown) => Promise<unknown>) {
  return { invoke: vi.fn(reponse) };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('pontBureau', () => {
  const publique = pont(() => Promise.resolve('publique'));
  const interne = pont(() => Promise.resolve('interne'));

  it.each([
    ['aucune globale', {}, null],
    ['public seul', { __RIVIRO__: publique }, publique],
    ['interne seul', { __RIVIRO_INTERNE__: interne }, interne],
    ['les deux : le public gagne', { __RIVIRO__: publique, __RIVIRO_INTERNE__: interne }, publique],
    ['public sans invoke', { __RIVIRO__: { core: {} }, __RIVIRO_INTERNE__: interne }, interne],
    ['invoke qui n’est pas une fonction', { __RIVIRO__: { invoke: 'x' } }, null],
    ['valeurs nulles', { __RIVIRO__: null, __RIVIRO_INTERNE__: 3 }, null],
  ])('%s', (_cas, globales, attendu) => {
    for (const [nom, valeur] of Object.entries(globales)) vi.stubGlobal(nom, valeur);
    expect(pontBureau()).toBe(attendu);
  });
});

describe('pontMobile', () => {
  const plugin = { enregistrerFichier: () => undefined };
  const natif = (extra: object = {}) => ({
    isNativePlatform: () => true,
    ...extra,
  });

  it.each([
    ['pas de shell mobile', {}, null],
    ['plug-in global sans shell', { VeveriVazivo: plugin }, null],
    [
      'shell dans un navigateur',
      {
        Capacitor: {
          isNativePlatform: () => false,
          Plugins: { VeveriVazivo: plugin },
        },
      },
      null,
    ],
    ['shell sans isNativePlatform', { Capacitor: { Plugins: { VeveriVazivo: plugin } } }, null],
    [
      'natif, plug-in enregistré',
      { Capacitor: natif({ Plugins: { VeveriVazivo: plugin } }) },
      plugin,
    ],
    ['natif, plug-in global', { Capacitor: natif(), VeveriVazivo: plugin }, plugin],
    ['natif, sans plug-in', { Capacitor: natif({ Plugins: {} }) }, null],
    [
      'natif, plug-in déclaré indisponible',
      {
        Capacitor: natif({
          isPluginAvailable: () => false,
          Plugins: { VeveriVazivo: plugin },
        }),
      },
      null,
    ],
    [
      'isNativePlatform qui lève',
      {
        Capacitor: {
          isNativePlatform: () => {
            throw new Error('x');
          },
          Plugins: { VeveriVazivo: plugin },
        },
      },
      null,
    ],
  ])('%s', (_cas, globales, attendu) => {
    for (const [nom, valeur] of Object.entries(globales)) vi.stubGlobal(nom, valeur);
    expect(pontMobile()).toBe(attendu);
  });
});

describe('appelerCommandeBureau', () => {
  it('rejette avec « Hôte de bureau indisponible » sans pont', async () => {
    await expect(appelerCommandeBureau('etat_serveur_wifi')).rejects.toBe(
      'Hôte de bureau indisponible',
    );
  });

  it('passe une copie JSON des arguments et résout avec la valeur de la commande', async () => {
    const bureau = pont(() => Promise.resolve('{"actif":false}'));
    vi.stubGlobal('__RIVIRO__', bureau);
    const args = {
      nomFichier: 'a.pdf',
      quand: new Date(0),
      absent: undefined,
      f: () => 1,
    };

    await expect(appelerCommandeBureau<string>('enregistrer_fichier_local', args)).resolves.toBe(
      '{"actif":false}',
    );
    const [commande, recus] = bureau.invoke.mock.calls[0];
    expect(commande).toBe('enregistrer_fichier_local');
    expect(recus).toEqual({
      nomFichier: 'a.pdf',
      quand: '1970-01-01T00:00:00.000Z',
    });
    expect(recus).not.toBe(args);
  });

  it('copie telles quelles des valeurs simples, et passe le reste par JSON', async () => {
    const bureau = pont(() => Promise.resolve(null));
    vi.stubGlobal('__RIVIRO__', bureau);
    const simples = { a: 'é\ud800', b: 1.5, c: true, d: null };
    await appelerCommandeBureau('x', simples);
    await appelerCommandeBureau('x', { ...simples, e: Number.NaN, f: -0 });
    const [[, premiers], [, seconds]] = bureau.invoke.mock.calls;
    expect(premiers).toEqual(simples);
    expect(premiers).not.toBe(simples);
    expect(seconds).toEqual({ ...simples, e: null, f: 0 });
  });

  it.each([
    ['un texte', 'Caractère base64 invalide', 'Caractère base64 invalide'],
    [
      'une Error',
      new Error('Écriture fichier impossible : disque plein'),
      'Écriture fichier impossible : disque plein',
    ],
    ['autre chose', 42, '42'],
  ])('une rejection portant %s devient un texte', async (_cas, rejet, texte) => {
    vi.stubGlobal(
      '__RIVIRO_INTERNE__',
      pont(() => Promise.reject(rejet)),
    );
    await expect(appelerCommandeBureau('ouvrir_url_externe', { url: 'x' })).rejects.toBe(texte);
  });

  it('un invoke qui lève tout de suite rejette aussi avec un texte', async () => {
    vi.stubGlobal('__RIVIRO__', {
      invoke: () => {
        throw new Error('pont cassé');
      },
    });
    await expect(appelerCommandeBureau('etat_serveur_wifi')).rejects.toBe('pont cassé');
  });

  it('des arguments impossibles à sérialiser rejettent sans appeler la commande', async () => {
    const bureau = pont(() => Promise.resolve(null));
    vi.stubGlobal('__RIVIRO__', bureau);
    const cyclique: Record<string, unknown> = {};
    cyclique.soi = cyclique;
    await expect(appelerCommandeBureau('maj_snapshot_wifi', cyclique)).rejects.toMatch(
      /^Arguments de commande invalides\u00a0: /,
    );
    expect(bureau.invoke).not.toHaveBeenCalled();
  });
});
