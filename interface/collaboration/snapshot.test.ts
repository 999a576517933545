import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MODULES } from '../records/catalogue';
import { enregistrerFiche, lireTable, supprimerFiches } from '../records/store';
import { configurerMagasin } from '../records/store-base';
import { ficheModule1, nouveauMagasin, T1, T2 } from '../records/store-test-outils';
import { ConstructeurSnapshot, fichesPubliees, signatureMagasin } from './snapshot';

beforeEach(() => nouveauMagasin());
afterEach(() => configurerMagasin());

interface SnapshotLu {
  tables: Record<string, { id: string; nom_client?: string }[]>;
  tombstones: { table: string; id: string }[];
  comptes: unknown[];
  invitations: unknown[];
}

async function lire(c: ConstructeurSnapshot): Promise<SnapshotLu> {
  return JSON.parse(await c.construire()) as SnapshotLu;
}

describe('snapshot publié par le propriétaire', () => {
  it('holds every module table, leaves training records home and follows each change', async () => {
    const c = new ConstructeurSnapshot();
    const a = await enregistrerFiche(T1, ficheModule1({ nom_client: 'Alpha' }), 'Patron');
    await enregistrerFiche(T1, ficheModule1({ nom_client: 'Exercice' }), 'Patron', true);
    let s = await lire(c);
    expect(Object.keys(s.tables)).toEqual(MODULES.map((m) => m.table));
    expect(s.tables[T1].map((f) => f.nom_client)).toEqual(['Alpha']);
    expect(s.tables[T2]).toEqual([]);

    // An unchanged store gives the same text; a change to one table shows at the next build.
    const avant = await c.construire();
    expect(await c.construire()).toBe(avant);
    await enregistrerFiche(T1, { ...a, nom_client: 'Alpha bis', op_uuid: 'autre' }, 'mia');
    await enregistrerFiche(T1, ficheModule1({ nom_client: 'Bêta "2"\u2028' }), 'Patron');
    const texte = await c.construire();
    s = JSON.parse(texte) as SnapshotLu;
    expect(s.tables[T1].map((f) => f.nom_client)).toEqual(['Alpha bis', 'Bêta "2"\u2028']);
    // The table's text, joined from kept record texts, is the one a whole serialisation gives.
    const publiees = fichesPubliees(await lireTable(T1));
    expect(texte).toContain(`"${T1}":${JSON.stringify(publiees)},`);
    expect(await new ConstructeurSnapshot().construire()).toBe(texte);
    expect(JSON.stringify(JSON.parse(texte))).toBe(texte);

    await supprimerFiches(T1, [a.id], 'Patron');
    s = await lire(c);
    expect(s.tables[T1].map((f) => f.nom_client)).toEqual(['Bêta "2"\u2028']);
    expect(s.tombstones).toEqual([expect.objectContaining({ table: T1, id: a.id })]);
  });

  it('signs the store: same counters, same signature; any table write changes it', async () => {
    const vide = signatureMagasin();
    expect(signatureMagasin()).toBe(vide);
    await enregistrerFiche(T2, { nom_complet: 'Agent' }, 'Patron');
    const apres = signatureMagasin();
    expect(apres).not.toBe(vide);
    expect(signatureMagasin()).toBe(apres);
  });
});
