import { describe, expect, it } from 'vitest';
import { TABLES_MODULES } from '../domaine/catalogue';
import type { Fiche } from '../domaine/types';
import { copieApresReponse, copieEntiere, type CopieSnapshot } from './copie-secondaire';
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
