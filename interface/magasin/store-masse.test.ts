import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { verifierJournal } from './journal';
import { lireTable } from './store';
import { configurerMagasin, magasin } from './store-base';
import { ecrireFichesEnMasse, remplacerTables } from './store-masse';
import { T1, T2, journalBrut, nouveauMagasin, tableBrute } from './store-test-outils';
import { ajouterEntreeJournal } from './journal';
import type { Fiche } from '../domaine/types';

beforeEach(nouveauMagasin);
afterEach(() => configurerMagasin());

function fiches(n: number, prefixe = 'f'): Fiche[] {
  return Array.from({ length: n }, (_, i) => ({
    id: `${prefixe}-${i}`,
    op_uuid: `op-${prefixe}-${i}`,
    version_enregistrement: 1,
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: '2026-01-01T00:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    nom_client: `Client ${i}`,
  }));
}

const creation = (f: Fiche) => ({
  utilisateur: 'Patron',
  action: 'CREATION',
  cible: `${T1}:${f.id}`,
  details: 'version=1',
});

describe('ecrireFichesEnMasse', () => {
  it('writes records and their chained entries in lots, reporting progress', async () => {
    await ajouterEntreeJournal('Patron', 'INITIALISATION', 'appareil_maitre', 'Agence');
    const etapes: [number, number][] = [];
    const n = await ecrireFichesEnMasse(T1, fiches(25), {
      journal: creation,
      parLot: 10,
      progression: (faites, total) => etapes.push([faites, total]),
    });
    expect(n).toBe(25);
    expect(etapes).toEqual([
      [0, 25],
      [10, 25],
      [20, 25],
      [25, 25],
    ]);
    expect(await tableBrute(T1)).toHaveLength(25);
    const journal = await journalBrut();
    expect(journal.map((e) => e.cible)).toEqual([
      'appareil_maitre',
      ...fiches(25).map((f) => `${T1}:${f.id}`),
    ]);
    expect(await verifierJournal()).toEqual({ intact: true, total: 26 });
    // The in-memory copy follows the committed writes.
    expect((await lireTable(T1)).length).toBe(25);
  });

  it('keeps earlier lots and nothing of the failing one', async () => {
    const lot = fiches(15);
    lot[12] = { ...lot[12], id: undefined as unknown as string };
    await expect(ecrireFichesEnMasse(T1, lot, { journal: creation, parLot: 10 })).rejects.toThrow();
    expect((await tableBrute(T1)).map((f) => f.id)).toEqual(lot.slice(0, 10).map((f) => f.id));
    expect(await journalBrut()).toHaveLength(10);
    expect((await verifierJournal()).intact).toBe(true);
  });
});

describe('remplacerTables', () => {
  it('leaves every table, the settings and the journal as they were when it fails after its first table', async () => {
    await ecrireFichesEnMasse(T1, fiches(3, 'ancien1'));
    await ecrireFichesEnMasse(T2, fiches(2, 'ancien2'));
    await magasin()
      .table('parametres')
      .put({ cle: 'structure', valeur: { nomOrganisme: 'Avant' } });
    const avant = {
      t1: await tableBrute(T1),
      t2: await tableBrute(T2),
      parametres: await magasin().table('parametres').toArray(),
      journal: await journalBrut(),
    };
    const copieAvant = await lireTable(T1);
    const casse = fiches(4, 'neuf2');
    casse[3] = { ...casse[3], id: undefined as unknown as string };

    await expect(
      remplacerTables({
        tables: new Map([
          [T1, fiches(5, 'neuf1')],
          [T2, casse],
        ]),
        parametres: [{ cle: 'structure', valeur: { nomOrganisme: 'Après' } }],
        journal: [
          {
            utilisateur: 'P',
            action: 'RESTAURATION_SAUVEGARDE',
            cible: 'base_locale',
            details: '',
          },
        ],
      }),
    ).rejects.toThrow();

    expect(await tableBrute(T1)).toEqual(avant.t1);
    expect(await tableBrute(T2)).toEqual(avant.t2);
    expect(await magasin().table('parametres').toArray()).toEqual(avant.parametres);
    expect(await journalBrut()).toEqual(avant.journal);
    expect(await lireTable(T1)).toBe(copieAvant);
  });

  it('empties and refills the given tables only, with the settings and the journal entry', async () => {
    await ecrireFichesEnMasse(T1, fiches(3, 'ancien1'));
    await ecrireFichesEnMasse(T2, fiches(2, 'garde'));
    const n = await remplacerTables({
      tables: new Map([[T1, fiches(2, 'neuf')]]),
      parametres: [{ cle: 'structure', valeur: { nomOrganisme: 'Après' } }],
      journal: [
        { utilisateur: 'P', action: 'RESTAURATION_SAUVEGARDE', cible: 'base_locale', details: 'x' },
      ],
    });
    expect(n).toBe(2);
    expect((await lireTable(T1)).map((f) => f.id).sort()).toEqual(['neuf-0', 'neuf-1']);
    expect((await tableBrute(T2)).map((f) => f.id)).toEqual(['garde-0', 'garde-1']);
    expect((await magasin().table('parametres').get('structure'))?.valeur).toEqual({
      nomOrganisme: 'Après',
    });
    expect((await journalBrut()).map((e) => e.action)).toEqual(['RESTAURATION_SAUVEGARDE']);
  });
});
