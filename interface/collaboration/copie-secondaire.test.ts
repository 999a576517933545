import { describe, expect, it } from 'vitest';
import { TABLES_MODULES } from '../records/catalogue';
import type { Fiche } from '../records/types';
import { copieApresReponse, copieEntiere, type CopieSnapshot } from './copie-secondaire';
import { CLE_FILE_HORS_LIGNE, type StockageCle } from './file-hors-ligne';
import { SessionSecondaire } from './session-secondaire';
import type { TablesCollaboration } from './types';

const [T1, T2] = TABLES_MODULES;
const f = (id: string, n = ''): Fiche => ({ id, n }) as unknown as Fiche;

/** A held copy at revision 10: T1 holds a, b, c; T2 holds x. */
function tenue(): CopieSnapshot {
  return copieEntiere({
    ok: true,
    revision: 10,
    structure: { nomOrganisme: 'Agence' },
    compte: { identifiant: 'agent', nom_complet: 'Agent' },
    tables: { [T1]: [f('a'), f('b'), f('c')], [T2]: [f('x')] },
  });
}

function changements(tables: unknown, plus: Record<string, unknown> = {}) {
  return {
    ok: true,
    revision: 12,
    depuis: 10,
    complet: false,
    compte: { identifiant: 'agent', nom_complet: 'Agent' },
    tables,
    ...plus,
  };
}

const ids = (c: { tables: Readonly<TablesCollaboration> } | null, table = T1) =>
  c?.tables[table].map((x) => `${x.id}${x.n}`);

describe("a secondary device's copy of the published data", () => {
  it.each<[string, Record<string, unknown>, string[], Partial<CopieSnapshot>]>([
    [
      'a changed record replaces its own in place, a new one goes last',
      changements({ [T1]: { maj: [f('b', '2'), f('d', '1')], supprimes: [] } }),
      ['a', 'b2', 'c', 'd1'],
      { revision: 12 },
    ],
    [
      'removed ids leave, unknown ones are ignored',
      changements({ [T1]: { maj: [], supprimes: ['a', 'c', 'absent'] } }),
      ['b'],
      {},
    ],
    [
      'a record removed and created again in the same answer is kept',
      changements({ [T1]: { maj: [f('a', 'bis')], supprimes: ['a'] } }),
      ['b', 'c', 'abis'],
      {},
    ],
    [
      'the settings and the account change when sent',
      changements(
        {},
        { structure: { nomOrganisme: 'Nouveau nom' }, compte: { identifiant: 'agent', role: 'x' } },
      ),
      ['a', 'b', 'c'],
      { structure: { nomOrganisme: 'Nouveau nom' }, compte: { identifiant: 'agent', role: 'x' } },
    ],
    [
      'settings not sent stay as held; tables other than the modules are not kept',
      changements({ autre: { maj: [f('z')], supprimes: [] } }),
      ['a', 'b', 'c'],
      { structure: { nomOrganisme: 'Agence' } },
    ],
    [
      'a whole answer replaces the copy, also when marked whole',
      { ok: true, revision: 40, complet: true, tables: { [T1]: [f('q'), 'pas une fiche'] } },
      ['q'],
      { revision: 40, structure: undefined },
    ],
  ])('%s', (_cas, corps, attendu, partiel) => {
    const copie = copieApresReponse(tenue(), corps);
    expect(ids(copie)).toEqual(attendu);
    expect(copie).toMatchObject(partiel);
    expect(Object.keys(copie?.tables ?? {}).sort()).toEqual([...TABLES_MODULES].sort());
  });

  it('leaves the held arrays alone and shares the tables without changes', () => {
    const avant = tenue();
    const apres = copieApresReponse(
      avant,
      changements({ [T1]: { maj: [f('a', '!')], supprimes: [] } }),
    );
    expect(ids(avant)).toEqual(['a', 'b', 'c']);
    expect(apres?.tables[T2]).toBe(avant.tables[T2]);
  });

  const sansRevision = { ...tenue(), revision: null };
  it.each<[string, CopieSnapshot | null, Record<string, unknown>]>([
    ['no copy held', null, changements({})],
    ['a copy without a revision', sansRevision, changements({})],
    ['changes since another revision (a gap)', tenue(), changements({}, { depuis: 9 })],
    ['a new revision behind the held one', tenue(), changements({}, { revision: 9 })],
    ['no revision', tenue(), changements({}, { revision: '12' })],
    ['no tables', tenue(), changements(undefined)],
    ['a table without its lists', tenue(), changements({ [T1]: { maj: [] } })],
    ['a record without id', tenue(), changements({ [T1]: { maj: [{ n: 1 }], supprimes: [] } })],
    ['an id that is not a text', tenue(), changements({ [T1]: { maj: [], supprimes: [3] } })],
  ])('asks for the whole data on doubt: %s', (_cas, copie, corps) => {
    expect(copieApresReponse(copie, corps)).toBeNull();
  });
});

// ---------------------------------------------------------------------------------------------
// The session's polls against a scripted server

interface Appel {
  url: string;
  siAucun: string | null;
}

function serveur(reponses: (() => Response)[]) {
  const appels: Appel[] = [];
  const recuperer = (async (url: string, init?: RequestInit) => {
    const entetes = new Headers(init?.headers);
    appels.push({ url, siAucun: entetes.get('If-None-Match') });
    const suivante = reponses.shift();
    if (!suivante) throw new TypeError('réseau');
    return suivante();
  }) as typeof fetch;
  return { appels, recuperer };
}

const json = (corps: unknown) => () =>
  new Response(JSON.stringify(corps), { headers: { 'Content-Type': 'application/json' } });
const nonModifie = () => () => new Response(null, { status: 304 });

function memoire(donnees: Record<string, string> = {}): StockageCle {
  return { getItem: (c) => donnees[c] ?? null, setItem: (c, v) => void (donnees[c] = v) };
}

describe('polls of a secondary device', () => {
  const entier = {
    ok: true,
    revision: 10,
    structure: {},
    compte: { identifiant: 'agent' },
    tables: { [T1]: [f('a'), f('b')] },
    tombstones: [],
  };

  it('asks for changes since its revision, does nothing on 304, falls back to whole on a gap', async () => {
    const file = [
      { op_uuid: 'o1', type: 'upsert', table: T1, record: f('local'), cree_le: '' },
      { op_uuid: 'o2', type: 'delete', table: T1, id: 'b', cree_le: '' },
    ];
    const { appels, recuperer } = serveur([
      json(entier),
      nonModifie(),
      json(changements({ [T1]: { maj: [f('c')], supprimes: [] } }, { depuis: 10 })),
      json(changements({}, { depuis: 11, revision: 13 })),
      json({ ...entier, revision: 13, tables: { [T1]: [f('z')] } }),
    ]);
    const session = new SessionSecondaire({
      recuperer,
      stockage: memoire({ [CLE_FILE_HORS_LIGNE]: JSON.stringify(file) }),
    });
    expect(await session.reprendre('jeton')).toBe(true);
    expect(ids(session.lire())).toEqual(['local', 'a']);

    const etat = session.lire();
    await session.rafraichir();
    expect(session.lire()).toBe(etat);

    await session.rafraichir();
    expect(ids(session.lire())).toEqual(['local', 'a', 'c']);

    await session.rafraichir();
    expect(ids(session.lire())).toEqual(['local', 'z']);
    expect(appels).toEqual([
      { url: '/api/wifi/snapshot', siAucun: null },
      { url: '/api/wifi/snapshot?depuis=10', siAucun: '"10"' },
      { url: '/api/wifi/snapshot?depuis=10', siAucun: '"10"' },
      { url: '/api/wifi/snapshot?depuis=12', siAucun: '"12"' },
      { url: '/api/wifi/snapshot', siAucun: null },
    ]);
  });

  it('runs refreshes one after the other, each from the copy the previous one left', async () => {
    const { appels, recuperer } = serveur([
      json(entier),
      json(changements({ [T1]: { maj: [f('c')], supprimes: [] } }, { depuis: 10, revision: 11 })),
      json(changements({ [T1]: { maj: [], supprimes: ['a'] } }, { depuis: 11, revision: 12 })),
    ]);
    const session = new SessionSecondaire({ recuperer, stockage: memoire() });
    await session.reprendre('jeton');
    await Promise.all([session.rafraichir(), session.rafraichir()]);
    expect(appels.map((a) => a.url).slice(1)).toEqual([
      '/api/wifi/snapshot?depuis=10',
      '/api/wifi/snapshot?depuis=11',
    ]);
    expect(ids(session.lire())).toEqual(['b', 'c']);
  });

  it('lays the queue again when it shrank on a 304, keeps its tables when the network fails', async () => {
    const donnees: Record<string, string> = {
      [CLE_FILE_HORS_LIGNE]: JSON.stringify([
        { op_uuid: 'o1', type: 'upsert', table: T1, record: f('local'), cree_le: '' },
      ]),
    };
    const { recuperer } = serveur([json(entier), nonModifie()]);
    const session = new SessionSecondaire({ recuperer, stockage: memoire(donnees) });
    await session.reprendre('jeton');
    expect(ids(session.lire())).toEqual(['local', 'a', 'b']);
    donnees[CLE_FILE_HORS_LIGNE] = '[]'; // the queued change was refused during a replay
    await session.rafraichir();
    expect(ids(session.lire())).toEqual(['a', 'b']);
    await session.rafraichir(); // no answer left: a network failure
    expect(session.lire()).toMatchObject({ connecte: false, enAttente: 0 });
    expect(ids(session.lire())).toEqual(['a', 'b']);
  });
});
