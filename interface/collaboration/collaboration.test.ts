import { describe, expect, it } from 'vitest';
import { TABLES_MODULES } from '../domaine/catalogue';
import type { Fiche } from '../domaine/types';
import { decider, libelleAppareil, type PageDetectee, type ReponseInfo } from './detection';
import {
  CLE_FILE_HORS_LIGNE,
  ajouterAFileHorsLigne,
  enAttenteDesAutres,
  estDuCompte,
  lireFileHorsLigne,
  retirerDeFile,
  type StockageCle,
} from './file-hors-ligne';
import { adresseRelais, lireRelais, originesVoisines } from './serveur-deplace';
import { lireReponseMutation } from './mutation';
import { rejouerFile } from './rejeu';
import { tablesAvecFile } from './tables-secondaire';
import type { ReponseMutation, RequeteChangement } from './types';

function memoire(
  initial: Record<string, string> = {},
): StockageCle & { donnees: Record<string, string> } {
  const donnees = { ...initial };
  return {
    donnees,
    getItem: (c) => donnees[c] ?? null,
    setItem: (c, v) => void (donnees[c] = v),
  };
}

const T = TABLES_MODULES[0];

function upsert(op: string, id: string, extra: Record<string, unknown> = {}): RequeteChangement {
  return {
    op_uuid: op,
    type: 'upsert',
    table: T,
    record: { id, ...extra },
    cree_le: '2026-01-01T00:00:00.000Z',
  };
}

function suppression(op: string, id: string): RequeteChangement {
  return { op_uuid: op, type: 'delete', table: T, id, cree_le: '2026-01-01T00:00:00.000Z' };
}

describe('offline queue', () => {
  it.each([['pas du json'], ['{"a":1}'], ['null'], ['[1,"x",{"op_uuid":""}]']])(
    'reads %s as an empty queue',
    (texte) => {
      expect(lireFileHorsLigne(memoire({ [CLE_FILE_HORS_LIGNE]: texte }))).toEqual([]);
    },
  );

  it('keeps one entry per op_uuid, the newest appended at the end', () => {
    const s = memoire();
    ajouterAFileHorsLigne(upsert('a', '1', { v: 1 }), s);
    ajouterAFileHorsLigne(upsert('b', '2'), s);
    ajouterAFileHorsLigne(upsert('a', '1', { v: 2 }), s);
    const file = lireFileHorsLigne(s);
    expect(file.map((r) => r.op_uuid)).toEqual(['b', 'a']);
    expect(file[1].record?.v).toBe(2);
  });

  it('drops every change of one record of one table when a conflict is settled', () => {
    const s = memoire();
    for (const r of [
      upsert('a', '1'),
      suppression('b', '1'),
      upsert('c', '2'),
      { ...upsert('d', '1'), table: 'autre' },
    ])
      ajouterAFileHorsLigne(r, s);
    expect(retirerDeFile(T, '1', s).map((r) => r.op_uuid)).toEqual(['c', 'd']);
  });

  it('survives a storage that refuses writes', () => {
    const s: StockageCle = {
      getItem: () => null,
      setItem: () => {
        throw new Error('quota');
      },
    };
    expect(ajouterAFileHorsLigne(upsert('a', '1'), s)).toHaveLength(1);
  });
});

describe('tables of a secondary device', () => {
  it('gives every module table, lays the queue on top in order, new upserts at the front', () => {
    const snapshot = {
      [T]: [
        { id: '1', n: 'a' },
        { id: '2', n: 'b' },
      ],
      inconnue: [{ id: 'x' }],
    };
    const tables = tablesAvecFile(snapshot, [
      upsert('o1', '3', { n: 'nouveau' }),
      upsert('o2', '1', { n: 'modifié' }),
      suppression('o3', '2'),
    ]);
    expect(Object.keys(tables).sort()).toEqual([...TABLES_MODULES].sort());
    expect(tables[T].map((f) => [f.id, f.n])).toEqual([
      ['3', 'nouveau'],
      ['1', 'modifié'],
    ]);
    expect(tables[TABLES_MODULES[1]]).toEqual([]);
    expect(snapshot[T]).toHaveLength(2);
  });

  it('treats a missing or odd snapshot as empty tables', () => {
    expect(tablesAvecFile(null, [upsert('o', '1')])[T].map((f) => f.id)).toEqual(['1']);
    expect(tablesAvecFile({ [T]: 'x' }, [])[T]).toEqual([]);
  });
});

describe('answer to a submitted change', () => {
  it.each<[number | null, unknown, Partial<ReponseMutation>]>([
    [
      null,
      undefined,
      {
        ok: false,
        horsLigne: true,
        erreur: 'Hors ligne : opération mise en attente de synchronisation.',
      },
    ],
    [
      401,
      { erreur: 'Session révoquée par le Propriétaire.' },
      { ok: false, revoque: true, erreur: 'Session révoquée par le Propriétaire.' },
    ],
    [401, 'pas un objet', { ok: false, revoque: true, erreur: 'Session révoquée ou expirée.' }],
    [403, {}, { ok: false, erreur: 'Action refusée pour votre rôle.' }],
    [
      409,
      { current: { id: '1', version_enregistrement: 5 }, revision: 9 },
      {
        ok: false,
        conflit: true,
        current: { id: '1', version_enregistrement: 5 },
        revision: 9,
        erreur: 'Conflit de version.',
      },
    ],
    [
      200,
      { ok: true, record: { id: '1' }, revision: 4 },
      { ok: true, record: { id: '1' }, revision: 4 },
    ],
    [200, { ok: true, idempotent: true }, { ok: true, idempotent: true }],
    [
      400,
      { ok: false, erreur: 'Type de mutation inconnu.' },
      { ok: false, erreur: 'Type de mutation inconnu.' },
    ],
  ])('status %s', (statut, corps, attendu) => {
    expect(lireReponseMutation(statut, corps)).toEqual(attendu);
  });
});

describe('replaying the offline queue', () => {
  const file = [upsert('a', '1'), upsert('b', '2'), upsert('c', '3')];

  async function rejouer(reponses: ReponseMutation[]) {
    const envoyees: string[] = [];
    const issue = await rejouerFile(file, async (r) => {
      envoyees.push(r.op_uuid);
      return reponses[envoyees.length - 1];
    });
    return { envoyees, issue };
  }

  it('sends in order and empties the queue when everything is answered', async () => {
    const { envoyees, issue } = await rejouer([
      { ok: true },
      { ok: false, erreur: 'Rôle Lecteur' },
      { ok: true, idempotent: true },
    ]);
    expect(envoyees).toEqual(['a', 'b', 'c']);
    expect(issue).toMatchObject({ restante: [], horsLigne: false, revoque: false });
    // The refused one leaves the queue with the server's reason, to be shown.
    expect(issue.refusees).toEqual([{ requete: file[1], erreur: 'Rôle Lecteur' }]);
  });

  it('stops when the network drops again: the failed change and the later ones stay, in order', async () => {
    const { envoyees, issue } = await rejouer([{ ok: true }, { ok: false, horsLigne: true }]);
    expect(envoyees).toEqual(['a', 'b']);
    expect(issue.restante.map((r) => r.op_uuid)).toEqual(['b', 'c']);
    expect(issue.horsLigne).toBe(true);
  });

  it('stops on a revoked session and keeps the whole queue', async () => {
    const { issue } = await rejouer([
      { ok: true },
      { ok: false, revoque: true, erreur: 'Session révoquée par le Propriétaire.' },
    ]);
    expect(issue.restante).toHaveLength(3);
    expect(issue).toMatchObject({ revoque: true, erreur: 'Session révoquée par le Propriétaire.' });
  });

  it('hands a conflict to the conflict list and takes it out of the queue', async () => {
    const current = { id: '2', version_enregistrement: 4 };
    const { issue } = await rejouer([
      { ok: true },
      { ok: false, conflit: true, current },
      { ok: true },
    ]);
    expect(issue.restante).toEqual([]);
    expect(issue.conflits).toEqual([{ requete: file[1], current }]);
  });
});

describe('detection of a secondary device', () => {
  const page = (p: Partial<PageDetectee>): PageDetectee => ({
    hotePresent: false,
    chemin: '/',
    invitation: '',
    marquee: true,
    ...p,
  });
  const json = (corps: unknown, ok = true): ReponseInfo => ({
    reseau: true,
    ok,
    typeContenu: 'application/json; charset=utf-8',
    corps,
  });
  const info = {
    mode_principal: true,
    app_nom: 'A',
    app_version: '1',
    structure_nom: 'S',
    revision: 3,
  };

  it.each<[string, Partial<PageDetectee>, ReponseInfo | null, boolean]>([
    ['owner window (host, no join path)', { hotePresent: true }, json(info), false],
    ['page not marked, no join path', { marquee: false }, json(info), false],
    ['marked page, server answers', {}, json(info), true],
    [
      'join path in a host window, server answers',
      { hotePresent: true, chemin: '/rejoindre-equipe' },
      json(info),
      true,
    ],
    [
      'network failure with an invitation',
      { marquee: false, invitation: '123456' },
      { reseau: false },
      true,
    ],
    ['network failure on a marked page without join', {}, { reseau: false }, false],
    ['error status on the join path', { chemin: '/rejoindre-equipe' }, json({}, false), true],
    [
      'not JSON',
      { chemin: '/rejoindre-equipe' },
      { reseau: true, ok: true, typeContenu: 'text/html', corps: null },
      false,
    ],
    ['JSON without mode_principal, with invitation', { invitation: '1' }, json({}), true],
    ['JSON without mode_principal, marked only', {}, json({ mode_principal: false }), false],
  ])('%s', (_nom, p, reponse, attendu) => {
    expect(decider(page(p), reponse).estSecondaire).toBe(attendu);
  });

  it('keeps what the server announced and the invitation code', () => {
    expect(decider(page({ invitation: '042917' }), json(info))).toEqual({
      estSecondaire: true,
      inviteParam: '042917',
      app_nom: 'A',
      app_version: '1',
      structure_nom: 'S',
      revision: 3,
    });
  });

  it.each([
    ['Mozilla/5.0 (Linux; ANDROID 13) Mobile', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Ordinateur Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Ordinateur Mac'],
    ['curl/8.0', 'Navigateur collaborateur'],
  ])('labels %s as %s', (ua, libelle) => {
    expect(libelleAppareil(ua)).toBe(libelle);
  });
});

describe('queued changes and their account', () => {
  const de = (op: string, compte_id: string, nom: string) => ({
    ...upsert(op, op),
    titulaire: { compte_id, nom },
  });
  const file = [de('a', 'op', 'Opérateur Sall'), upsert('b', 'b'), de('c', 'op', 'Opérateur Sall')];

  it("are sent and shown only in their account's session; others are counted by author", () => {
    expect(file.filter((r) => estDuCompte(r, 'op')).map((r) => r.op_uuid)).toEqual(['a', 'b', 'c']);
    expect(file.filter((r) => estDuCompte(r, 'lec')).map((r) => r.op_uuid)).toEqual(['b']);
    expect(file.filter((r) => estDuCompte(r, null)).map((r) => r.op_uuid)).toEqual(['b']);
    expect(enAttenteDesAutres(file, 'lec')).toEqual([{ nom: 'Opérateur Sall', n: 2 }]);
    expect(enAttenteDesAutres(file, 'op')).toEqual([]);
  });
});

describe('the server on another port of its range', () => {
  it('is looked for on the nine other ports of the same host name', () => {
    expect(originesVoisines('http://riviro.local:47821')).toEqual(
      [47820, 47822, 47823, 47824, 47825, 47826, 47827, 47828, 47829].map(
        (p) => `http://riviro.local:${p}`,
      ),
    );
    expect(originesVoisines('http://192.168.1.20:51000')).toHaveLength(10);
    expect(originesVoisines('https://riviro.local:47821')).toEqual([]);
    expect(originesVoisines('pas une adresse')).toEqual([]);
  });

  it('is followed with the session handed over in the fragment, read back only when well formed', () => {
    const token = 'ab'.repeat(32);
    const conserve = { requete: upsert('a', '1'), erreur: 'refusée', refuse_le: 'x' };
    // Pending conflicts travel too, each with its account; a malformed one is dropped.
    const fiche = { id: 'a', nom_client: 'Téléphone' } as unknown as Fiche;
    const conflit = {
      conflit: { table: T, id: 'a', local: fiche, distant: fiche, source: 'wifi' as const },
      titulaire: { compte_id: 'c1', nom: 'Awa' },
    };
    const adresse = adresseRelais('http://riviro.local:47820', {
      token,
      conserves: [conserve],
      conflits: [conflit, { conflit: { table: T } } as never],
    });
    const url = new URL(adresse);
    expect(url.origin).toBe('http://riviro.local:47820');
    expect(lireRelais(url.hash)).toEqual({ token, conserves: [conserve], conflits: [conflit] });
    for (const fragment of [
      '',
      '#autre=1',
      '#relais-wifi=%7B',
      '#relais-wifi=' + encodeURIComponent('{"token":"court"}'),
    ])
      expect(lireRelais(fragment)).toBeNull();
  });
});
