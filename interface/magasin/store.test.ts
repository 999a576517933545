import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { verifierJournal } from './journal';
import { ajouterEntreeJournal } from './journal';
import { MODULES } from '../domaine/catalogue';
import {
  appliquerTombstones,
  chargerExemples,
  compteurTable,
  configurerMagasin,
  ecrireFiches,
  effacerExemples,
  effacerFiches,
  enTransaction,
  enregistrerFiche,
  fusionnerTombstones,
  lireFiche,
  lireTable,
  lireTombstones,
  remplacerTable,
  supprimerFiches,
  type Tombstone,
} from './store';
import { magasin } from './store-base';
import { nomBase, tablesSchema } from './store-schema';
import { T1, T2, ficheModule1, journalBrut, nouveauMagasin, tableBrute } from './store-test-outils';
import type { Fiche } from '../domaine/types';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const ISO_MS = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

beforeEach(nouveauMagasin);
afterEach(() => configurerMagasin());

function marque(table: string, id: string, deleted_at = '2026-01-01T00:00:00.000Z'): Tombstone {
  return { table, id, deleted_at, deleted_by: 'u' };
}

async function actions(): Promise<string[]> {
  return (await journalBrut()).map((e) => `${e.action} ${e.cible} ${e.details}`);
}

describe('schema', () => {
  it('names the database after the package identifier', () => {
    expect(nomBase()).toBe('riviro_com_riviro_zurovaro_zeriro');
  });

  it('derives the module tables and their indexes from the catalogue', async () => {
    const commun = ['id', 'cree_le', 'est_exemple', 'est_formation'];
    expect(tablesSchema()).toEqual({
      comptes: ['id', 'identifiant', 'role', 'actif'],
      parametres: ['cle'],
      journal: ['id', 'horodatage', 'action', 'cible'],
      meta: ['cle'],
      formation: ['id', 'apprenant_id', 'module_id', 'etat'],
      contrats_gardiennage: [
        ...commun,
        'numero_contrat',
        'date_facture',
        'nom_client',
        'type_prestation',
      ],
      agents_plannings: [
        ...commun,
        'matricule_agent',
        'nom_agent',
        'grade_vacation',
        'site_affecte',
      ],
      stocks_equipements: [
        ...commun,
        'code_equipement',
        'designation',
        'categorie',
        'stock_actuel',
      ],
      clients_sites: [...commun, 'code_site', 'nom_complet', 'type_client', 'telephone'],
      caisse_zurovaro: [
        ...commun,
        'numero_piece',
        'date_operation',
        'type_operation',
        'libelle_operation',
      ],
    });
    const db = magasin();
    await db.open();
    expect(db.verno).toBe(1);
    const index = db.table(T2).schema.indexes.map((i) => i.name);
    expect(index).toEqual(tablesSchema()[T2].slice(1));
  });
});

describe('enregistrerFiche', () => {
  it('creates a record with fresh metadata, then replaces it keeping id and cree_le', async () => {
    const creee = await enregistrerFiche(T1, ficheModule1(), 'admin');
    expect(creee.id).toMatch(UUID_V4);
    expect(creee.op_uuid).toMatch(UUID_V4);
    expect(creee).toMatchObject({
      version_enregistrement: 1,
      est_exemple: false,
      est_formation: false,
    });
    expect(creee.cree_le).toMatch(ISO_MS);
    expect(creee.modifie_le).toBe(creee.cree_le);

    const modifiee = await enregistrerFiche(T1, { id: creee.id, nom_client: 'Autre' }, 'admin');
    expect(modifiee).toMatchObject({
      id: creee.id,
      cree_le: creee.cree_le,
      version_enregistrement: 2,
    });
    expect(modifiee.numero_contrat).toBe('CTR-0001');
    expect(modifiee.nom_client).toBe('Autre');
    expect(modifiee.op_uuid).not.toBe(creee.op_uuid);
    expect(await lireFiche(T1, creee.id)).toEqual(modifiee);
    expect(await actions()).toEqual([
      `CREATION ${T1}:${creee.id} version=1`,
      `MODIFICATION ${T1}:${creee.id} version=2`,
    ]);
    expect((await journalBrut()).map((e) => e.utilisateur)).toEqual(['admin', 'admin']);
  });

  it('ignores given version, dates and training flag, but lets est_exemple through', async () => {
    const fiche = await enregistrerFiche(
      T1,
      {
        id: 'x1',
        version_enregistrement: 41,
        cree_le: '2000-01-01T00:00:00.000Z',
        modifie_le: '2000-01-01T00:00:00.000Z',
        est_formation: true,
        est_exemple: true,
      },
      'u',
    );
    expect(fiche).toMatchObject({
      id: 'x1',
      version_enregistrement: 1,
      est_formation: false,
      est_exemple: true,
    });
    expect(fiche.cree_le).not.toBe('2000-01-01T00:00:00.000Z');
    const encore = await enregistrerFiche(T1, { id: 'x1' }, 'u');
    expect(encore.est_exemple).toBe(true);
  });

  it('creates two records when the same values are saved twice without id', async () => {
    const a = await enregistrerFiche(T1, ficheModule1(), 'u');
    const b = await enregistrerFiche(T1, ficheModule1(), 'u');
    expect(a.id).not.toBe(b.id);
    expect(await lireTable(T1)).toHaveLength(2);
  });

  it('applies a change delivered twice only once (same op_uuid)', async () => {
    const premiere = await enregistrerFiche(
      T1,
      { id: 'f1', op_uuid: 'op-a', nom_client: 'A' },
      'collab_wifi',
    );
    const rejouee = await enregistrerFiche(
      T1,
      { id: 'f1', op_uuid: 'op-a', nom_client: 'B' },
      'collab_wifi',
    );
    expect(rejouee).toEqual(premiere);
    expect(await lireFiche(T1, 'f1')).toMatchObject({ nom_client: 'A', version_enregistrement: 1 });
    expect(await journalBrut()).toHaveLength(1);

    const suivante = await enregistrerFiche(
      T1,
      { id: 'f1', op_uuid: 'op-b', nom_client: 'B' },
      'collab_wifi',
    );
    expect(suivante).toMatchObject({ op_uuid: 'op-b', version_enregistrement: 2, nom_client: 'B' });
  });

  it('clears the deletion marker of a record saved again, and only that one', async () => {
    await supprimerFiches(T1, ['f1', 'f2'], 'u');
    await supprimerFiches(T2, ['f1'], 'u');
    await enregistrerFiche(T1, { id: 'f1' }, 'u');
    expect((await lireTombstones()).map((t) => `${t.table}|${t.id}`)).toEqual([
      `${T1}|f2`,
      `${T2}|f1`,
    ]);
  });

  it('in training mode marks the record, journals nothing and leaves markers alone', async () => {
    await supprimerFiches(T1, ['f1'], 'u');
    const avant = await journalBrut();
    const fiche = await enregistrerFiche(T1, { id: 'f1', est_formation: false }, 'u', true);
    expect(fiche.est_formation).toBe(true);
    expect(await journalBrut()).toEqual(avant);
    expect(await lireTombstones()).toHaveLength(1);
  });

  it('refuses a table that is not a module table', async () => {
    await expect(enregistrerFiche('comptes', {}, 'u')).rejects.toThrow('comptes');
  });
});

describe('supprimerFiches and markers', () => {
  it('returns 0 for an empty list, with no journal entry', async () => {
    expect(await supprimerFiches(T1, [], 'u')).toBe(0);
    expect(await journalBrut()).toEqual([]);
  });

  it('deletes, marks every listed id and journals one grouped entry', async () => {
    const a = await enregistrerFiche(T1, ficheModule1(), 'u');
    const b = await enregistrerFiche(T1, ficheModule1(), 'u');
    expect(await supprimerFiches(T1, [a.id, b.id], 'chef')).toBe(2);
    expect(await lireTable(T1)).toEqual([]);
    const marques = await lireTombstones();
    expect(marques.map((t) => t.id)).toEqual([a.id, b.id]);
    expect(marques[0]).toMatchObject({ table: T1, deleted_by: 'chef' });
    expect(marques[0].deleted_at).toMatch(ISO_MS);
    expect((await actions()).at(-1)).toBe(`SUPPRESSION_GROUPEE ${T1} nb=2`);
  });

  it('marks an id that has no record and counts it', async () => {
    expect(await supprimerFiches(T1, ['absent'], 'u')).toBe(1);
    expect(await lireTombstones()).toMatchObject([{ table: T1, id: 'absent' }]);
  });

  it('keeps one marker per record, at its first place, with the latest time', async () => {
    await supprimerFiches(T1, ['a'], 'u1');
    await supprimerFiches(T1, ['b'], 'u1');
    const premier = (await lireTombstones())[0].deleted_at;
    await new Promise((r) => setTimeout(r, 5));
    await supprimerFiches(T1, ['a'], 'u2');
    const marques = await lireTombstones();
    expect(marques.map((t) => t.id)).toEqual(['a', 'b']);
    expect(marques[0].deleted_by).toBe('u2');
    expect(marques[0].deleted_at > premier).toBe(true);
  });

  it('keeps only the 2000 most recently added markers', async () => {
    const ids = Array.from({ length: 2001 }, (_, i) => `id-${i}`);
    await supprimerFiches(T1, ids.slice(0, 1000), 'u');
    await supprimerFiches(T1, ids.slice(1000), 'u');
    const marques = await lireTombstones();
    expect(marques).toHaveLength(2000);
    expect(marques[0].id).toBe('id-1');
    expect(marques.at(-1)?.id).toBe('id-2000');
  });

  it('reads an absent or malformed marker list as empty', async () => {
    expect(await lireTombstones()).toEqual([]);
    await magasin()
      .table('meta')
      .put({ cle: 'tombstones_sync', valeur: { pas: 'une liste' } });
    expect(await lireTombstones()).toEqual([]);
  });

  it('merges markers by table and id in insertion order', async () => {
    await fusionnerTombstones([marque(T1, 'a'), marque(T1, 'b')]);
    const liste = await fusionnerTombstones([
      marque(T1, 'c'),
      marque(T1, 'a', '2026-02-02T00:00:00.000Z'),
      marque(T2, 'a'),
    ]);
    expect(liste.map((t) => `${t.table}|${t.id}|${t.deleted_at.slice(5, 7)}`)).toEqual([
      `${T1}|a|02`,
      `${T1}|b|01`,
      `${T1}|c|01`,
      `${T2}|a|01`,
    ]);
    expect(await lireTombstones()).toEqual(liste);
  });

  it('applies incoming markers: deletes what exists, keeps foreign markers, journals the count', async () => {
    await enregistrerFiche(T1, { id: 'f1' }, 'u');
    await enregistrerFiche(T2, { id: 'f2' }, 'u');
    const entrantes = [
      marque(T1, 'f1'),
      marque('table_etrangere', 'f2'),
      marque(T2, ''),
      marque(T2, 'absent'),
    ];
    expect(await appliquerTombstones(entrantes, 'proprietaire')).toBe(1);
    expect(await lireTable(T1)).toEqual([]);
    expect(await lireTable(T2)).toHaveLength(1);
    expect((await lireTombstones()).map((t) => t.table)).toEqual([T1, 'table_etrangere', T2, T2]);
    expect((await actions()).at(-1)).toBe('SYNC_TOMBSTONES sync_locale nb=1');
  });

  it('applies markers that delete nothing without a journal entry', async () => {
    const avant = (await journalBrut()).length;
    expect(await appliquerTombstones([marque('table_etrangere', 'x')], 'u')).toBe(0);
    expect(await journalBrut()).toHaveLength(avant);
    expect(await lireTombstones()).toHaveLength(1);
    expect(await appliquerTombstones([], 'u')).toBe(0);
  });
});

describe('example records', () => {
  it('loads 15 examples, then none, journaling both runs', async () => {
    expect(await chargerExemples('admin')).toBe(15);
    expect(await chargerExemples('admin')).toBe(0);
    expect(await actions()).toEqual([
      'GENERATION_EXEMPLES tous_modules nb=15',
      'GENERATION_EXEMPLES tous_modules nb=0',
    ]);
    const [premier] = (await lireTable(T1)).filter((f) => f.id === 'ex-module1-1');
    expect(premier).toMatchObject({
      op_uuid: 'op-ex-module1-1',
      version_enregistrement: 1,
      est_exemple: true,
      est_formation: false,
    });
    expect(premier.modifie_le).toBe(premier.cree_le);
    const calcules = MODULES[0].champs.filter((c) => c.type === 'calcule').map((c) => c.cle);
    for (const cle of calcules) expect(premier[cle]).toEqual(expect.any(Number));
    expect(await lireTombstones()).toEqual([]);
  });

  it('clears only records still marked as examples; an edited one survives and is not reloaded', async () => {
    await chargerExemples('admin');
    await enregistrerFiche(
      T1,
      { id: 'ex-module1-1', est_exemple: false, nom_client: 'Vrai client' },
      'admin',
    );
    await enregistrerFiche(T1, { id: 'reelle' }, 'admin');
    expect(await effacerExemples('admin')).toBe(14);
    expect((await lireTable(T1)).map((f) => f.id).sort()).toEqual(['ex-module1-1', 'reelle']);
    expect(await chargerExemples('admin')).toBe(14);
    expect((await lireFiche(T1, 'ex-module1-1'))?.nom_client).toBe('Vrai client');
    expect(await lireTombstones()).toEqual([]);
    expect((await actions()).filter((a) => a.startsWith('EFFACEMENT'))).toEqual([
      'EFFACEMENT_EXEMPLES tous_modules nb=14',
    ]);
  });

  it('journals nb=0 when there is nothing to clear', async () => {
    expect(await effacerExemples('admin')).toBe(0);
    expect(await actions()).toEqual(['EFFACEMENT_EXEMPLES tous_modules nb=0']);
  });
});

describe('in-memory copies and change counters', () => {
  async function copieExacte(table: string) {
    const parId = (l: readonly Record<string, unknown>[]) =>
      [...l].sort((a, b) => String(a.id).localeCompare(String(b.id)));
    expect(parId(await lireTable(table))).toEqual(parId(await tableBrute(table)));
  }

  it('answers an unchanged table with the same frozen array', async () => {
    await enregistrerFiche(T1, ficheModule1(), 'u');
    const premiere = await lireTable(T1);
    expect(await lireTable(T1)).toBe(premiere);
    expect(Object.isFrozen(premiere) && Object.isFrozen(premiere[0])).toBe(true);
    expect(await lireFiche(T1, premiere[0].id)).toBe(premiere[0]);
    await enregistrerFiche(T1, { id: premiere[0].id, nom_client: 'Changé' }, 'u');
    expect((await lireFiche(T1, premiere[0].id))?.nom_client).toBe('Changé');
    expect(await lireFiche(T1, 'absente')).toBeUndefined();
  });

  it('bumps the counter and keeps the copy exact through every write path', async () => {
    await lireTable(T1);
    const ecritures: [string, () => Promise<unknown>][] = [
      ['enregistrerFiche', () => enregistrerFiche(T1, { id: 'a', v: 1 }, 'u')],
      ['enregistrerFiche (formation)', () => enregistrerFiche(T1, { id: 'b' }, 'u', true)],
      ['supprimerFiches', () => supprimerFiches(T1, ['b'], 'u')],
      ['chargerExemples', () => chargerExemples('u')],
      ['effacerExemples', () => effacerExemples('u')],
      ['appliquerTombstones', () => appliquerTombstones([marque(T1, 'a')], 'u')],
      ['ecrireFiches', () => ecrireFiches(T1, [{ id: 'r', v: 2 } as unknown as Fiche])],
      ['effacerFiches', () => effacerFiches(T1, ['r'])],
      ['remplacerTable', () => remplacerTable(T1, [{ id: 'z' } as unknown as Fiche])],
    ];
    for (const [nom, ecrire] of ecritures) {
      const avant = compteurTable(T1);
      await ecrire();
      expect(compteurTable(T1), nom).toBeGreaterThan(avant);
      await copieExacte(T1);
    }
  });

  it('leaves the copy and counter unchanged when the outer transaction fails', async () => {
    await enregistrerFiche(T1, { id: 'a' }, 'u');
    const copie = await lireTable(T1);
    const compteur = compteurTable(T1);
    const echec = enTransaction([T1, 'journal', 'meta'], async () => {
      await enregistrerFiche(T1, { id: 'b' }, 'u');
      await supprimerFiches(T1, ['a'], 'u');
      throw new Error('abandon');
    });
    await expect(echec).rejects.toThrow('abandon');
    expect(compteurTable(T1)).toBe(compteur);
    expect(await lireTable(T1)).toBe(copie);
    await copieExacte(T1);
  });

  it('applies nested writes once the outer transaction commits', async () => {
    await lireTable(T1);
    const compteur = compteurTable(T1);
    await enTransaction([T1, 'journal', 'meta'], async () => {
      await enregistrerFiche(T1, { id: 'a' }, 'u');
      expect(compteurTable(T1)).toBe(compteur);
      expect((await lireTable(T1)).map((f) => f.id)).toEqual(['a']);
      await ajouterEntreeJournal(
        'u',
        'RESTAURATION_SAUVEGARDE',
        'base_locale',
        'tables=1;lignes=1',
      );
    });
    expect(compteurTable(T1)).toBeGreaterThan(compteur);
    await copieExacte(T1);
  });

  it('does not keep a whole-table read that a write overtook', async () => {
    await enregistrerFiche(T1, { id: 'a' }, 'u');
    const lecture = lireTable(T1);
    const ecriture = enregistrerFiche(T1, { id: 'b' }, 'u');
    await Promise.all([lecture, ecriture]);
    await copieExacte(T1);
  });
});

describe('atomicity and concurrency', () => {
  it('leaves no record, no entry and no marker change when the journal append fails', async () => {
    await supprimerFiches(T1, ['f1'], 'u');
    await lireTable(T1);
    const journalAvant = await journalBrut();
    const marquesAvant = await lireTombstones();
    const compteur = compteurTable(T1);
    const refuser = () => {
      throw new Error('ajout refusé');
    };
    magasin().table('journal').hook('creating', refuser);
    try {
      await expect(enregistrerFiche(T1, { id: 'f1' }, 'u')).rejects.toThrow('ajout refusé');
      await expect(supprimerFiches(T1, ['f2'], 'u')).rejects.toThrow('ajout refusé');
    } finally {
      magasin().table('journal').hook('creating').unsubscribe(refuser);
    }
    expect(await tableBrute(T1)).toEqual([]);
    expect(await journalBrut()).toEqual(journalAvant);
    expect(await lireTombstones()).toEqual(marquesAvant);
    expect(compteurTable(T1)).toBe(compteur);
    expect(await lireTable(T1)).toEqual([]);
  });

  it('keeps the chain intact under 100 appends started together', async () => {
    const ids = Array.from({ length: 40 }, (_, i) => `c${i}`);
    const appels: Promise<unknown>[] = [];
    for (let i = 0; i < 100; i++) {
      if (i % 3 === 0) appels.push(enregistrerFiche(T1, { id: ids[i % 40] }, 'u'));
      else if (i % 3 === 1) appels.push(supprimerFiches(T2, [`s${i}`], 'u'));
      else appels.push(ajouterEntreeJournal('u', 'MAJ_PARAMETRES', 'structure', `n=${i}`));
    }
    await Promise.all(appels);
    expect(await verifierJournal()).toEqual({ intact: true, total: 100 });
    const horodatages = (await journalBrut()).map((e) => e.horodatage);
    expect(new Set(horodatages).size).toBe(100);
  });
});
