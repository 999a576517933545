import { describe, expect, it, vi } from 'vitest';
import { TABLES_MODULES } from '../domaine/catalogue';
import type { Fiche } from '../domaine/types';
import { operationsConflitsWifi } from '../accounts/conflits-wifi';
import { CLE_CONFLITS_WIFI, MESSAGE_STOCKAGE_CONFLITS } from './conflits-gardes';
import { CLE_FILE_HORS_LIGNE, type StockageCle } from './file-hors-ligne';
import { MESSAGE_RESOLUTION_HORS_LIGNE, SessionSecondaire } from './session-secondaire';
import { recevoirRelais } from './serveur-deplace';
import type { TablesCollaboration } from './types';

const [T1] = TABLES_MODULES;
const f = (id: string, n = ''): Fiche => ({ id, n }) as unknown as Fiche;
const ids = (c: { tables: Readonly<TablesCollaboration> }) =>
  c.tables[T1].map((x) => `${x.id}${x.n}`);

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

// A secondary device's session against a scripted server.

interface Appel {
  url: string;
  siAucun: string | null;
  op?: string;
}

function serveur(reponses: (() => Response)[]) {
  const appels: Appel[] = [];
  const recuperer = (async (url: string, init?: RequestInit) => {
    const entetes = new Headers(init?.headers);
    const appel: Appel = { url, siAucun: entetes.get('If-None-Match') };
    if (typeof init?.body === 'string')
      appel.op = (JSON.parse(init.body) as { op_uuid?: string }).op_uuid;
    appels.push(appel);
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

  it('gives up a request left unanswered after 30 s, so that the next refresh runs', async () => {
    const { appels, recuperer } = serveur([json(entier)]);
    const enSuspens = (async (url: string, init?: RequestInit) => {
      if (appels.length > 0 && appels.length < 2) {
        appels.push({ url, siAucun: null });
        return new Promise<Response>((_, rejeter) =>
          init?.signal?.addEventListener('abort', () => rejeter(new TypeError('abandon'))),
        );
      }
      return recuperer(url, init);
    }) as typeof fetch;
    const session = new SessionSecondaire({ recuperer: enSuspens, stockage: memoire() });
    await session.reprendre('jeton');
    vi.useFakeTimers();
    try {
      const premier = session.rafraichir();
      await vi.advanceTimersByTimeAsync(30000);
      await premier;
      expect(session.lire().connecte).toBe(false);
    } finally {
      vi.useRealTimers();
    }
    await session.rafraichir(); // runs, and fails at once: nothing scripted is left
    expect(appels).toHaveLength(3);
  });

  describe('a change made while older ones wait in the queue', () => {
    const creation = {
      op_uuid: 'o1',
      type: 'upsert',
      table: T1,
      record: f('r', 'créée'),
      cree_le: '',
    };
    const edition = {
      type: 'upsert' as const,
      table: T1,
      record: { ...f('r', 'modifiée'), op_uuid: 'o2' },
      base_version: 1,
    };

    it('is sent after them, so that it does not overtake them', async () => {
      const donnees = { [CLE_FILE_HORS_LIGNE]: JSON.stringify([creation]) };
      const { appels, recuperer } = serveur([
        json(entier),
        json({ ok: true, record: f('r', 'créée'), revision: 11 }),
        json(changements({ [T1]: { maj: [f('r', 'créée')], supprimes: [] } }, { revision: 11 })),
        json({ ok: true, record: f('r', 'modifiée'), revision: 12 }),
        json(changements({ [T1]: { maj: [f('r', 'modifiée')], supprimes: [] } }, { depuis: 11 })),
      ]);
      const session = new SessionSecondaire({ recuperer, stockage: memoire(donnees) });
      await session.reprendre('jeton');
      expect(await session.soumettreChangement(edition)).toMatchObject({ ok: true });
      expect(appels.filter((a) => a.op).map((a) => a.op)).toEqual(['o1', 'o2']);
      expect(ids(session.lire())).toEqual(['a', 'b', 'rmodifiée']);
      expect(session.lire().enAttente).toBe(0);
    });

    it('waits behind them when they cannot be sent', async () => {
      const donnees = { [CLE_FILE_HORS_LIGNE]: JSON.stringify([creation]) };
      const { appels, recuperer } = serveur([json(entier)]);
      const session = new SessionSecondaire({ recuperer, stockage: memoire(donnees) });
      await session.reprendre('jeton');
      expect(await session.soumettreChangement(edition)).toMatchObject({
        ok: true,
        horsLigne: true,
      });
      expect(appels.filter((a) => a.op).map((a) => a.op)).toEqual(['o1']);
      expect(
        JSON.parse(donnees[CLE_FILE_HORS_LIGNE]).map((r: { op_uuid: string }) => r.op_uuid),
      ).toEqual(['o1', 'o2']);
      expect(ids(session.lire())).toEqual(['rmodifiée', 'a', 'b']);
    });
  });
});

describe("a phone's pending conflicts", () => {
  const awa = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Diop' };
  const snapshot = (compte: object) =>
    json({ ok: true, revision: 10, structure: {}, compte, tables: { [T1]: [] }, tombstones: [] });
  const conflit409 = () =>
    new Response(
      JSON.stringify({ ok: false, erreur: 'Conflit de version.', current: f('r', 'maître') }),
      { status: 409, headers: { 'Content-Type': 'application/json' } },
    );
  const enFile = {
    op_uuid: 'o1',
    type: 'upsert',
    table: T1,
    record: f('r', 'téléphone'),
    base_version: 1,
    cree_le: '',
    titulaire: { compte_id: 'c1', nom: 'Awa Diop' },
  };

  /** A session of `compte` on `donnees`, as after a page load, with the server answering `suite`. */
  async function session(
    donnees: Record<string, string>,
    compte: object,
    suite: (() => Response)[] = [],
  ) {
    const s = new SessionSecondaire({
      recuperer: serveur([snapshot(compte), ...suite]).recuperer,
      stockage: memoire(donnees),
    });
    await s.reprendre('ab'.repeat(32));
    return s;
  }
  const vu = (s: SessionSecondaire) => s.lire().conflits.map((c) => `${c.local.n}/${c.distant.n}`);

  it("outlive the page for their account only, keep a failed try's reason, go once settled", async () => {
    const donnees = { [CLE_FILE_HORS_LIGNE]: JSON.stringify([enFile]) };
    const replay = await session(donnees, awa, [conflit409, nonModifie()]);
    await replay.sonder();
    expect(vu(replay)).toEqual(['téléphone/maître']);
    expect(replay.lire().enAttente).toBe(0);

    // Another account signing in on this phone sees a count, not the conflict.
    const autre = await session(donnees, { id: 'c2', identifiant: 'lec', nom_complet: 'Lecteur' });
    expect(autre.lire().conflits).toEqual([]);
    expect(autre.lire().enAttenteAutres).toEqual([{ nom: 'Awa Diop', n: 1 }]);

    // Its author, after a reload: the conflict is back; a try the server cannot take keeps it.
    const retour = await session(donnees, awa);
    expect(vu(retour)).toEqual(['téléphone/maître']);
    const [garde] = retour.lire().conflits;
    await expect(operationsConflitsWifi()!.envoyerVersion(T1, garde.local, 1)).rejects.toThrow(
      MESSAGE_RESOLUTION_HORS_LIGNE,
    );
    const apres = await session(donnees, awa, [json({ ok: true, revision: 11 })]);
    expect(apres.lire().conflits).toMatchObject([{ raison: MESSAGE_RESOLUTION_HORS_LIGNE }]);
    await operationsConflitsWifi()!.envoyerVersion(T1, garde.local, 1);
    expect(apres.lire().conflits).toEqual([]);
    expect((await session(donnees, awa)).lire().conflits).toEqual([]);
  });

  it("follow the page to the server on another port, every account's", async () => {
    const chef = {
      conflit: { table: T1, id: 'x', local: f('x'), distant: f('x'), source: 'wifi' },
    };
    const donnees = {
      [CLE_CONFLITS_WIFI]: JSON.stringify([
        { ...chef, titulaire: { compte_id: 'c2', nom: 'Chef' } },
      ]),
    };
    const ancienne = await session(donnees, awa, [conflit409, nonModifie()]);
    await ancienne.soumettreChangement({
      type: 'upsert',
      table: T1,
      record: f('r', 'téléphone'),
      base_version: 1,
    });
    const adresse = new URL(ancienne.adresseSuivie('http://riviro.local:47821'));
    vi.stubGlobal('location', { hash: adresse.hash, pathname: '/' });
    try {
      recevoirRelais();
    } finally {
      vi.unstubAllGlobals();
    }
    const nouvelle = await session({}, awa);
    expect(vu(nouvelle)).toEqual(['téléphone/maître']);
    expect(nouvelle.lire().enAttenteAutres).toEqual([{ nom: 'Chef', n: 1 }]);
  });

  it('stay in the page, saying they would be lost, when the storage refuses them', async () => {
    const donnees: Record<string, string> = { [CLE_FILE_HORS_LIGNE]: JSON.stringify([enFile]) };
    const plein: StockageCle = {
      getItem: (c) => donnees[c] ?? null,
      setItem: (c, v) => {
        if (c === CLE_CONFLITS_WIFI) throw new DOMException('plein', 'QuotaExceededError');
        donnees[c] = v;
      },
    };
    const s = new SessionSecondaire({
      recuperer: serveur([snapshot(awa), conflit409, nonModifie(), conflit409, nonModifie()])
        .recuperer,
      stockage: plein,
    });
    await s.reprendre('jeton');
    // The change stays queued as well: replayed, it meets the same conflict, listed once.
    for (let i = 0; i < 2; i++) {
      await s.sonder();
      expect(s.lire().conflits).toMatchObject([
        { local: { n: 'téléphone' }, avisStockage: MESSAGE_STOCKAGE_CONFLITS },
      ]);
      expect(JSON.parse(donnees[CLE_FILE_HORS_LIGNE])).toMatchObject([{ op_uuid: 'o1' }]);
    }
  });
});
