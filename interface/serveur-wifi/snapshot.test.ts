import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MODULES } from '../domaine/catalogue';
import { enregistrerFiche, lireTable, supprimerFiches, type FicheLue } from '../magasin/store';
import { configurerMagasin } from '../magasin/store-base';
import { ficheModule1, nouveauMagasin, T1, T2 } from '../magasin/store-test-outils';
import {
  ConstructeurSnapshot,
  fichesPubliees,
  signatureMagasin,
  type EtatSnapshot,
} from './snapshot';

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

// ---------------------------------------------------------------------------------------------
// Changes since the last publish

function fiche(id: string, nom = id): FicheLue {
  return Object.freeze({ id, nom }) as unknown as FicheLue;
}

const PARTIES_VIDES = { structure: '{}', comptes: '[]', invitations: '[]', tombstones: '[]' };

function etatDe(
  premiere: FicheLue[],
  parties: Partial<EtatSnapshot['parties']> = {},
): EtatSnapshot {
  return {
    parties: { ...PARTIES_VIDES, ...parties },
    tables: MODULES.map((_, i) => (i === 0 ? premiere : [])),
  };
}

interface ChangementsLus {
  tables: Record<string, { maj: { id: string }[]; supprimes: string[]; ordre?: string[] }>;
  [partie: string]: unknown;
}

/** The host's reading of changes: each table of `avant` with them applied. */
function appliquer(avant: EtatSnapshot, texte: string): unknown[][] {
  const c = JSON.parse(texte) as ChangementsLus;
  return MODULES.map((m, i) => {
    const t = c.tables[m.table];
    const base = avant.tables[i].map((f) => JSON.parse(JSON.stringify(f)) as { id: string });
    if (!t) return base;
    const maj = new Map(t.maj.map((f) => [f.id, f]));
    const parId = new Map(base.map((f) => [f.id, f]));
    const ordre = t.ordre ?? [
      ...base.map((f) => f.id).filter((id) => !t.supprimes.includes(id)),
      ...t.maj.map((f) => f.id).filter((id) => !parId.has(id)),
    ];
    return ordre.map((id) => maj.get(id) ?? parId.get(id));
  });
}

describe('changements depuis la dernière publication', () => {
  const a = fiche('a');
  const b = fiche('b');
  const c = fiche('c');
  it.each([
    ['une fiche modifiée', [a, b], [fiche('a', 'a2'), b], { maj: ['a'], supprimes: [] }],
    ['une fiche créée à la fin', [a], [a, c], { maj: ['c'], supprimes: [] }],
    ['une fiche supprimée', [a, b], [b], { maj: [], supprimes: ['a'] }],
    ['une table qui apparaît', [], [a], { maj: ['a'], supprimes: [] }],
    ['une table vidée', [a, b], [], { maj: [], supprimes: ['a', 'b'] }],
    [
      'une fiche créée au début',
      [a, b],
      [c, a, b],
      { maj: ['c'], supprimes: [], ordre: ['c', 'a', 'b'] },
    ],
    ['deux fiches échangées', [a, b], [b, a], { maj: [], supprimes: [], ordre: ['b', 'a'] }],
    ['la table relue sans changement', [a, b], [a, b], undefined],
  ])('%s', (_, avant, apres, attendu) => {
    const s = new ConstructeurSnapshot();
    const e1 = etatDe(avant);
    const e2 = etatDe(apres);
    const texte = s.changements(e1, e2);
    expect(texte).not.toBeNull();
    const lu = JSON.parse(texte!) as ChangementsLus;
    expect(Object.keys(lu)).toEqual(['tables']); // the other members did not change
    const t = lu.tables[MODULES[0].table];
    expect(t && { ...t, maj: t.maj.map((f) => f.id) }).toEqual(attendu);
    expect(appliquer(e1, texte!)).toEqual(JSON.parse(JSON.stringify(e2.tables)));
  });

  it('carries the other members only when they changed, and refuses unusable ids', () => {
    const s = new ConstructeurSnapshot();
    const texte = s.changements(
      etatDe([a], { structure: '{"n":1}', tombstones: '[]' }),
      etatDe([a], { structure: '{"n":2}', tombstones: '[]' }),
    );
    expect(JSON.parse(texte!)).toEqual({ structure: { n: 2 }, tables: {} });
    expect(s.changements(etatDe([a]), etatDe([a, fiche('a', 'x')]))).toBeNull();
    expect(s.changements(etatDe([a]), etatDe([fiche('')]))).toBeNull();
  });

  it('rebuilds any sequence of edits, creations, deletions and moves', () => {
    let graine = 11;
    const hasard = (n: number) => {
      graine = (graine * 1103515245 + 12345) % 2147483648;
      return graine % n;
    };
    const s = new ConstructeurSnapshot();
    let suivant = 0;
    let avant = etatDe(Array.from({ length: 20 }, () => fiche(`f${suivant++}`)));
    for (let pas = 0; pas < 200; pas++) {
      const tables = avant.tables.map((t) => [...t]);
      for (let n = hasard(4); n > 0; n--) {
        const t = tables[hasard(2)];
        const i = hasard(t.length + 1);
        const genre = hasard(5);
        if (genre === 0 && i < t.length) t[i] = fiche(t[i].id, `n${pas}`);
        else if (genre === 1) t.push(fiche(`f${suivant++}`));
        else if (genre === 2 && i < t.length) t.splice(i, 1);
        else if (genre === 3) t.splice(i, 0, fiche(`f${suivant++}`));
        else if (t.length > 1) t.push(...t.splice(0, 1));
      }
      const apres: EtatSnapshot = { parties: avant.parties, tables };
      expect(appliquer(avant, s.changements(avant, apres)!)).toEqual(
        JSON.parse(JSON.stringify(tables)),
      );
      avant = apres;
    }
  });

  it('follows the store: changes applied to the last whole snapshot give the next one', async () => {
    const s = new ConstructeurSnapshot();
    const x = await enregistrerFiche(T1, ficheModule1({ nom_client: 'X' }), 'Patron');
    const avant = await s.etat();
    await enregistrerFiche(T1, { ...x, nom_client: 'X2', op_uuid: 'o2' }, 'Patron');
    await enregistrerFiche(T2, { nom_complet: 'Agent' }, 'Patron');
    await enregistrerFiche(T1, ficheModule1({ nom_client: 'Exercice' }), 'Patron', true);
    const apres = await s.etat();
    const texte = s.changements(avant, apres)!;
    expect(Object.keys((JSON.parse(texte) as ChangementsLus).tables)).toEqual([T1, T2]);
    const entier = JSON.parse(s.texteEntier(apres)) as SnapshotLu;
    expect(appliquer(avant, texte)).toEqual(MODULES.map((m) => entier.tables[m.table]));
    expect(s.changements(apres, await s.etat())).toBe('{"tables":{}}');
  });
});
