import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { enregistrerFiche, lireTable, lireTombstones, supprimerFiches } from '../magasin/store';
import { configurerMagasin, magasin } from '../magasin/store-base';
import {
  T1,
  T2,
  ficheModule1,
  journalBrut,
  nouveauMagasin,
  tableBrute,
} from '../magasin/store-test-outils';
import type { Fiche } from '../domaine/types';
import { verifierJournal } from '../magasin/journal';
import { importerPaquet, resoudreConflit } from './sync';
import { construirePaquet, texteJsonIndente } from './sync-paquet';
import type { ConflitSync } from '../magasin/conflit-sync';
import * as conflitsWifi from './conflits-wifi';
import { garderConflitsEnAttente, lireConflitsEnAttente } from '../magasin/store-conflits';

beforeEach(nouveauMagasin);
afterEach(() => {
  configurerMagasin();
  conflitsWifi.brancherConflitsWifi(null);
});

async function tables(): Promise<Map<string, Fiche[]>> {
  return new Map([
    [T1, (await tableBrute(T1)) as Fiche[]],
    [T2, (await tableBrute(T2)) as Fiche[]],
  ]);
}

async function paquetLocal(): Promise<string> {
  const p = construirePaquet(
    'SEC-00000000',
    new Date().toISOString(),
    await tables(),
    await lireTombstones(),
  );
  return texteJsonIndente(p);
}

function paquetDe(tablesPaquet: Record<string, unknown>, tombstones: unknown[] = []): string {
  return JSON.stringify({
    version_format: 1,
    appareil_emetteur: 'SEC-1',
    tables: tablesPaquet,
    tombstones,
  });
}

describe('importerPaquet', () => {
  it("changes nothing with the device's own fresh package", async () => {
    await enregistrerFiche(T1, ficheModule1(), 'Patron');
    await supprimerFiches(T2, ['parti'], 'Patron');
    const avant = { t1: await tableBrute(T1), journal: (await journalBrut()).length };
    const r = await importerPaquet(await paquetLocal(), 'Patron');
    expect(r.message).toBe(
      'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.',
    );
    expect(r.conflits).toEqual([]);
    expect(await tableBrute(T1)).toEqual(avant.t1);
    expect((await journalBrut()).length).toBe(avant.journal);
  });

  it('adds, replaces, ignores and sets conflicts aside, storing records as they come', async () => {
    const base = await enregistrerFiche(T1, ficheModule1({ id: 'a' }), 'Patron');
    await enregistrerFiche(T1, ficheModule1({ id: 'b' }), 'Patron');
    const c = await enregistrerFiche(T1, ficheModule1({ id: 'c' }), 'Patron');
    const entreesAvant = (await journalBrut()).length;
    const neuve = { ...base, id: 'n', op_uuid: 'op-n', version_enregistrement: 7 };
    const r = await importerPaquet(
      paquetDe({
        [T1]: [
          neuve,
          { ...base, version_enregistrement: 2, nom_client: 'Distant' },
          { ...c, nom_client: 'Conflit' },
          { nom_client: 'sans id' },
        ],
      }),
      'Patron',
    );
    expect(r.bilan).toEqual({
      ajoutes: 1,
      misAJour: 1,
      supprimes: 0,
      conflits: 1,
      ignorees: 1,
      exemples: 0,
    });
    expect(r.message).toMatch(/ 1 fiche\(s\) ignorée\(s\)\u00a0: identifiant absent\.$/);
    expect(r.conflits.map((x) => x.id)).toEqual(['c']);
    const stockees = new Map((await lireTable(T1)).map((f) => [f.id, f]));
    expect(stockees.get('n')).toEqual(neuve);
    expect(stockees.get('a')).toMatchObject({ nom_client: 'Distant', version_enregistrement: 2 });
    expect(stockees.get('c')?.nom_client).toBe(c.nom_client);
    expect(stockees.size).toBe(4);
    expect((await journalBrut()).length).toBe(entreesAvant);
  });

  it('deletes a record named by a package marker even after a later local edit', async () => {
    await enregistrerFiche(T1, ficheModule1({ id: 'x' }), 'Patron');
    const marque = { table: T1, id: 'x', deleted_at: '2020-01-01T00:00:00.000Z', deleted_by: 'b' };
    await enregistrerFiche(T1, { id: 'x', nom_client: 'Modifiée après' }, 'Patron');
    const r = await importerPaquet(paquetDe({}, [marque, { table: 'autre', id: 'y' }]), 'Agent');
    expect(r.bilan.supprimes).toBe(1);
    expect(await lireTable(T1)).toEqual([]);
    expect((await lireTombstones()).map((t) => `${t.table}|${t.id}`)).toEqual([
      `${T1}|x`,
      'autre|y',
    ]);
    expect((await journalBrut()).at(-1)).toMatchObject({
      action: 'SYNC_TOMBSTONES',
      utilisateur: 'Agent',
      details: 'nb=1',
    });
  });

  it('keeps nothing of a package when the store fails part-way', async () => {
    await enregistrerFiche(T1, ficheModule1({ id: 'x' }), 'Patron');
    const avant = { t1: await tableBrute(T1), journal: await journalBrut() };
    const f = { ...ficheModule1(), id: 'n', op_uuid: 'o', version_enregistrement: 1 };
    vi.spyOn(magasin().table(T2), 'bulkPut').mockImplementation(() => {
      throw Object.assign(new Error('Quota exceeded'), { name: 'QuotaExceededError' });
    });
    const r = await importerPaquet(
      paquetDe({ [T1]: [f], [T2]: [{ ...f, id: 'm' }] }, [{ table: T1, id: 'x' }]),
      'Patron',
    );
    vi.restoreAllMocks();
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/^Synchronisation impossible\u00a0: Espace de stockage insuffisant/);
    expect(await tableBrute(T1)).toEqual(avant.t1);
    expect(await lireTable(T1)).toHaveLength(1);
    expect(await journalBrut()).toEqual(avant.journal);
    expect(await lireTombstones()).toEqual([]);
  });

  it.each([
    ['not JSON', '{'],
    ['a table that is not an array', paquetDe({ [T1]: {} }, [{ table: T1, id: 'x' }])],
    ['another file', JSON.stringify({ version: 1, iv: [1], donnees: [2] })],
  ])('refuses %s with the single message and changes nothing', async (_nom, texte) => {
    await enregistrerFiche(T1, ficheModule1({ id: 'x' }), 'Patron');
    const avant = { t1: await tableBrute(T1), journal: await journalBrut() };
    const r = await importerPaquet(texte, 'Patron');
    expect(r).toMatchObject({ ok: false, message: 'Fichier de synchronisation invalide.' });
    expect(await tableBrute(T1)).toEqual(avant.t1);
    expect(await journalBrut()).toEqual(avant.journal);
    expect(await lireTombstones()).toEqual([]);
  });
});

describe('resolving conflicts', () => {
  async function conflitPaquet(): Promise<ConflitSync> {
    const local = await enregistrerFiche(T1, ficheModule1({ id: 'k' }), 'Patron');
    await enregistrerFiche(T1, { id: 'k', nom_client: 'Local v2' }, 'Patron');
    const v2 = (await lireTable(T1))[0] as Fiche;
    const distant = { ...local, version_enregistrement: 2, nom_client: 'Distant v2' };
    const r = await importerPaquet(paquetDe({ [T1]: [distant] }), 'Patron');
    expect(r.conflits).toHaveLength(1);
    expect(r.conflits[0].local).toEqual(v2);
    return r.conflits[0];
  }

  it.each([
    ['local', 'Local v2', 'CONFLIT_RESOLU_LOCAL', 'version locale conservée'],
    ['distant', 'Distant v2', 'CONFLIT_RESOLU_DISTANT', 'version distante appliquée'],
  ] as const)('keeps the %s side at version 3, journaled', async (choix, nom, action, fin) => {
    const conflit = await conflitPaquet();
    const message = await resoudreConflit(conflit, choix, {
      utilisateur: '',
      estSecondaire: false,
    });
    expect(message).toBe(`Conflit résolu sur k (${fin}).`);
    const [stockee] = await lireTable(T1);
    expect(stockee).toMatchObject({ nom_client: nom, version_enregistrement: 3 });
    expect(stockee.op_uuid).not.toBe(conflit.local.op_uuid);
    expect(stockee.op_uuid).not.toBe(conflit.distant.op_uuid);
    expect((await journalBrut()).at(-1)).toMatchObject({
      action,
      cible: `${T1}:k`,
      details: 'version=3',
      utilisateur: 'proprietaire',
    });
    expect((await verifierJournal()).intact).toBe(true);
  });

  it.each([
    ['local', 0, 1, 'suppression conservée'],
    ['distant', 1, 0, 'fiche rétablie'],
  ] as const)(
    'settles a record deleted here and changed there (%s)',
    async (choix, fiches, marques, fin) => {
      const f = await enregistrerFiche(T1, ficheModule1({ id: 'd' }), 'Patron');
      await supprimerFiches(T1, ['d'], 'Patron');
      const apres = { ...f, nom_client: 'Revue', modifie_le: '2999-01-01T00:00:00.000Z' };
      const paquet = JSON.parse(paquetDe({ [T1]: [apres] }));
      const r = await importerPaquet(JSON.stringify(paquet), 'Patron', undefined, 'SEC-ICI');
      expect(r.bilan).toMatchObject({ ajoutes: 0, conflits: 1 });
      const [conflit] = r.conflits;
      expect(conflit).toMatchObject({ appareil: 'SEC-1', supprimee: { id: 'd' } });
      const contexte = { utilisateur: 'Patron', estSecondaire: false };
      expect(await resoudreConflit(conflit, choix, contexte)).toBe(
        `Conflit résolu sur d (${fin}).`,
      );
      expect(await lireTable(T1)).toHaveLength(fiches);
      expect(await lireTombstones()).toHaveLength(marques);
      // The other device's version is now accounted for: the same package raises nothing.
      const encore = await importerPaquet(JSON.stringify(paquet), 'Patron', undefined, 'SEC-ICI');
      expect(encore.bilan).toMatchObject({ ajoutes: 0, misAJour: 0, conflits: 0 });
    },
  );

  it('settles a pulled Wi-Fi conflict on the main device in the store, forgetting the kept one', async () => {
    const local = await enregistrerFiche(T1, ficheModule1({ nom_client: 'Maître' }), 'Patron');
    const conflit: ConflitSync = {
      table: T1,
      id: local.id,
      local,
      distant: { ...local, nom_client: 'Téléphone', version_enregistrement: 2 },
      source: 'wifi',
    };
    const autre = { ...conflit, id: 'autre' };
    await garderConflitsEnAttente([conflit, autre]);
    await resoudreConflit(conflit, 'distant', { utilisateur: 'Patron', estSecondaire: false });
    expect((await lireTable(T1))[0]).toMatchObject({ nom_client: 'Téléphone' });
    expect(await lireConflitsEnAttente()).toEqual([autre]);
  });

  it('settles a Wi-Fi conflict on a secondary device through the collaboration client', async () => {
    const appels: string[] = [];
    conflitsWifi.brancherConflitsWifi({
      envoyerVersion: async (table, f, base) => void appels.push(`envoi ${table} ${f.id} ${base}`),
      nettoyerFile: (table, id) => void appels.push(`file ${table} ${id}`),
      rafraichir: async () => void appels.push('rafraichir'),
    });
    const local = { ...ficheModule1(), id: 'w', version_enregistrement: 4 } as Fiche;
    const conflit: ConflitSync = {
      table: T1,
      id: 'w',
      local,
      distant: { ...local, version_enregistrement: 5 },
      source: 'wifi',
    };
    const contexte = { utilisateur: 'agent', estSecondaire: true };
    expect(await resoudreConflit(conflit, 'local', contexte)).toBeNull();
    expect(await resoudreConflit(conflit, 'distant', contexte)).toBeNull();
    expect(appels).toEqual([
      `envoi ${T1} w 5`,
      `file ${T1} w`,
      'rafraichir',
      `file ${T1} w`,
      'rafraichir',
    ]);
    expect(await lireTable(T1)).toEqual([]);

    // Not sent: the queued changes stay for the conflict, which stays pending.
    appels.length = 0;
    conflitsWifi.brancherConflitsWifi({
      envoyerVersion: () => Promise.reject(new Error('Appareil maître injoignable')),
      nettoyerFile: (table, id) => void appels.push(`file ${table} ${id}`),
      rafraichir: async () => void appels.push('rafraichir'),
    });
    await expect(resoudreConflit(conflit, 'local', contexte)).rejects.toThrow(/injoignable/);
    expect(appels).toEqual([]);

    conflitsWifi.brancherConflitsWifi(null);
    await expect(resoudreConflit(conflit, 'local', contexte)).rejects.toThrow(/Session/);
  });
});
