import { describe, expect, it } from 'vitest';
import type { Fiche } from '../domaine/types';
import { baseDe, type BaseFiche } from './sync-bases';
import {
  comparerTable,
  construirePaquet,
  ficheResolue,
  lignesComparaison,
  lirePaquet,
  messageConflitResolu,
  messageSynchronisation,
  texteValeur,
  titreConflits,
} from './sync-paquet';
import type { ConflitSync } from '../magasin/conflit-sync';

const T1 = 'contrats_gardiennage';

function fiche(valeurs: Partial<Fiche> & Record<string, unknown> = {}): Fiche {
  return {
    id: 'f-1',
    op_uuid: 'op-1',
    version_enregistrement: 3,
    cree_le: '2026-01-01T08:00:00.000Z',
    modifie_le: '2026-01-02T08:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    numero_contrat: 'CTR-0001',
    nom_client: 'Résidence Les Palmiers',
    ...valeurs,
  };
}

describe('comparerTable', () => {
  it.each([
    ['incoming version above local: replaced', 3, 4, 'remplacees'],
    ['incoming version below local: ignored', 4, 3, null],
    ['same version, same content: ignored', 3, 3, null],
  ])('%s', (_nom, vLocale, vDistante, attendu) => {
    const c = comparerTable(
      [fiche({ version_enregistrement: vLocale })],
      [fiche({ version_enregistrement: vDistante, nom_client: 'Autre' })].map((f) =>
        vLocale === vDistante ? { ...f, nom_client: 'Résidence Les Palmiers' } : f,
      ),
      T1,
    );
    const tailles = {
      ajoutees: c.ajoutees.length,
      remplacees: c.remplacees.length,
      conflits: c.conflits.length,
    };
    expect(tailles).toEqual({
      ajoutees: 0,
      remplacees: attendu === 'remplacees' ? 1 : 0,
      conflits: 0,
    });
  });

  it('adds unknown ids and ignores the own package of the device', () => {
    const locales = [fiche(), fiche({ id: 'f-2' })];
    expect(comparerTable(locales, locales, T1)).toMatchObject({
      ajoutees: [],
      remplacees: [],
      conflits: [],
    });
    const c = comparerTable(locales, [fiche({ id: 'f-3' })], T1);
    expect(c.ajoutees.map((f) => f.id)).toEqual(['f-3']);
  });

  it('sees no conflict when only modifie_le and op_uuid differ', () => {
    const distante = fiche({ modifie_le: '2027-01-01T00:00:00.000Z', op_uuid: 'op-autre' });
    expect(comparerTable([fiche()], [distante], T1).conflits).toEqual([]);
  });

  it('raises a conflict on a differing value, a field on one side only, or cree_le alone', () => {
    const { nom_client: _retire, ...sansNom } = fiche();
    const cas = [
      fiche({ nom_client: 'Autre client' }),
      sansNom as Fiche,
      fiche({ observations: '' }),
      fiche({ cree_le: '2025-12-31T08:00:00.000Z' }),
      fiche({ est_exemple: true }),
    ];
    for (const distante of cas) {
      const [conflit] = comparerTable([fiche()], [distante], T1).conflits;
      expect(conflit).toMatchObject({ table: T1, id: 'f-1', source: 'paquet' });
      expect(conflit.distant).toBe(distante);
    }
  });

  it('treats a missing version as 1', () => {
    const { version_enregistrement: _v, ...sansVersion } = fiche();
    const c = comparerTable([fiche({ version_enregistrement: 1 })], [sansVersion as Fiche], T1);
    expect(c.remplacees).toEqual([]);
  });
});

describe('comparerTable with what was last exchanged', () => {
  const v1 = fiche({ version_enregistrement: 1, nom_client: 'Base' });
  const ici = fiche({ version_enregistrement: 2, nom_client: 'Ici' });
  const la = fiche({ version_enregistrement: 3, nom_client: 'Là-bas' });
  const base = (f: Fiche) => new Map([[`${T1}|f-1`, baseDe(f)]]);
  const issue = (c: ReturnType<typeof comparerTable>) =>
    c.conflits.length ? 'conflit' : c.remplacees.length ? 'prise' : 'gardee';

  it.each([
    // [case, local, incoming, base known here, base the other side declares, outcome]
    ['changed on both sides, the other side more often', ici, la, base(v1), undefined, 'conflit'],
    ['the same, known only from the other side', la, ici, undefined, base(v1), 'conflit'],
    ['changed only there', v1, la, base(v1), undefined, 'prise'],
    ['changed only there, built on our version', ici, la, undefined, base(ici), 'prise'],
    ['changed only here, lower version there', la, v1, base(v1), undefined, 'gardee'],
    [
      'changed only here, higher version there',
      ici,
      { ...v1, version_enregistrement: 5 },
      base(v1),
      undefined,
      'gardee',
    ],
    [
      'equal content at other versions',
      ici,
      { ...ici, version_enregistrement: 1, op_uuid: 'x' },
      base(v1),
      undefined,
      'gardee',
    ],
    ['no base: the higher version', ici, la, undefined, undefined, 'prise'],
  ])('%s', (_cas, local, distant, basesIci, basesLa, attendu) => {
    const c = comparerTable([local], [distant], T1, 'paquet', {
      basesIci,
      basesLa,
      appareil: 'SEC-B',
    });
    expect(issue(c)).toBe(attendu);
    // What was accounted for: every incoming record but one left in conflict.
    expect(c.vues.has(`${T1}|f-1`)).toBe(attendu !== 'conflit');
    if (attendu === 'conflit') expect(c.conflits[0].appareil).toBe('SEC-B');
  });

  it('keeps a record deleted here unless it changed there after the deletion', () => {
    const marque = {
      table: T1,
      id: 'f-1',
      deleted_at: '2026-03-01T00:00:00.000Z',
      deleted_by: 'b',
    };
    const avant = fiche({ modifie_le: '2026-02-01T00:00:00.000Z' });
    const apres = fiche({ modifie_le: '2026-04-01T00:00:00.000Z', nom_client: 'Revue' });
    const marques = new Map([['f-1', marque]]);
    const cas: [Fiche, Map<string, BaseFiche> | undefined, boolean][] = [
      [avant, undefined, false],
      [apres, undefined, true],
      // The bases, when known, say whether it changed (clocks may disagree).
      [apres, base(apres), false],
      [avant, base(apres), true],
    ];
    for (const [distant, basesIci, conflit] of cas) {
      const c = comparerTable([], [distant], T1, 'paquet', { marques, basesIci });
      expect(c.ajoutees).toEqual([]);
      expect(c.conflits.length).toBe(conflit ? 1 : 0);
      if (conflit) expect(c.conflits[0]).toMatchObject({ supprimee: marque, local: { id: 'f-1' } });
    }
    expect(comparerTable([], [avant], T1).ajoutees).toEqual([avant]);
  });
});

describe('comparison rows', () => {
  const conflit = (local: Fiche, distant: Fiche): ConflitSync => ({
    table: T1,
    id: local.id,
    local,
    distant,
    source: 'paquet',
  });

  it('labels from the catalogue, hides the metadata and highlights differing values', () => {
    const lignes = lignesComparaison(
      conflit(
        fiche({ quantite: 4, inconnu: null }),
        fiche({ quantite: 5, nom_client: '', champ_libre: ['a', 1] }),
      ),
    );
    expect(lignes.map((l) => [l.libelle, l.local, l.distant, l.differente])).toEqual([
      ['N° contrat / facture', 'CTR-0001', 'CTR-0001', false],
      ['Client / Site gardé', 'Résidence Les Palmiers', '', true],
      ['Nb postes / agents', '4', '5', true],
      ['inconnu', '—', '—', false],
      ['champ_libre', '—', '["a",1]', true],
    ]);
  });

  it.each([
    [185000, '185\u202f000'],
    [-1500, '-1\u202f500'],
    [2.5, '2.5'],
    ['185000', '185000'],
    [true, 'Oui'],
    [null, '—'],
    ['', ''],
  ])('writes %j as %j', (valeur, texte) => expect(texteValeur(valeur)).toBe(texte));

  it('writes amounts with the currency; values stored differently stay highlighted', () => {
    const lignes = lignesComparaison(
      conflit(
        fiche({ prix_unitaire: 185000, montant_verse: '90000', quantite: 2 }),
        fiche({ prix_unitaire: '185000', montant_verse: 95000.4, quantite: 2 }),
      ),
      'FCFA',
    );
    const ligne = (cle: string) => lignes.find((l) => l.cle === cle);
    expect(ligne('prix_unitaire')).toMatchObject({
      local: '185\u202f000\u00a0FCFA',
      distant: '185\u202f000\u00a0FCFA',
      differente: true,
    });
    expect(ligne('montant_verse')).toMatchObject({
      local: '90\u202f000\u00a0FCFA',
      distant: '95\u202f000\u00a0FCFA',
    });
    expect(ligne('quantite')).toMatchObject({ local: '2', distant: '2' });
  });

  it('shows no highlighted row when only cree_le differs', () => {
    const lignes = lignesComparaison(
      conflit(fiche(), fiche({ cree_le: '2025-12-31T08:00:00.000Z' })),
    );
    expect(lignes.length).toBeGreaterThan(0);
    expect(lignes.some((l) => l.differente)).toBe(false);
  });
});

describe('resolution and texts', () => {
  it('stores the chosen side one version above the higher of the two', () => {
    const c: ConflitSync = {
      table: T1,
      id: 'f-1',
      local: fiche({ version_enregistrement: 2, nom_client: 'Local' }),
      distant: fiche({ version_enregistrement: 2, nom_client: 'Distant' }),
      source: 'paquet',
    };
    const r = ficheResolue(c, 'distant', 'op-neuf', '2026-05-05T05:05:05.005Z');
    expect(r).toMatchObject({
      id: 'f-1',
      nom_client: 'Distant',
      version_enregistrement: 3,
      op_uuid: 'op-neuf',
      modifie_le: '2026-05-05T05:05:05.005Z',
      cree_le: '2026-01-01T08:00:00.000Z',
    });
  });

  it.each([
    [1, 'Conflit de synchronisation (1 restant)'],
    [3, 'Conflit de synchronisation (3 restants)'],
  ])('heading for %i pending', (n, titre) => expect(titreConflits(n)).toBe(titre));

  it('writes the fixed messages', () => {
    expect(messageSynchronisation({ ajoutes: 2, misAJour: 1, supprimes: 0, conflits: 3 })).toBe(
      'Synchronisation : 2 ajouté(s), 1 mis à jour, 0 supprimé(s), 3 conflit(s) à arbitrer.',
    );
    expect(messageConflitResolu('0123456789abcdef', 'local')).toBe(
      'Conflit résolu sur 0123456789 (version locale conservée).',
    );
    expect(messageConflitResolu('0123456789abcdef', 'distant')).toBe(
      'Conflit résolu sur 0123456789 (version distante appliquée).',
    );
  });
});

describe('package file', () => {
  it('leaves training records out and keeps examples', () => {
    const paquet = construirePaquet(
      'SEC-0A1B2C3D',
      '2026-01-01T00:00:00.000Z',
      new Map([
        [
          T1,
          [
            fiche({ id: 'a' }),
            fiche({ id: 'b', est_formation: true }),
            fiche({ id: 'c', est_exemple: true }),
          ],
        ],
      ]),
      [],
    );
    expect(paquet.tables[T1].map((f) => f.id)).toEqual(['a', 'c']);
    expect(paquet.appareil_emetteur).toBe('SEC-0A1B2C3D');
  });

  it.each([
    ['not JSON', '{"tables": {'],
    ['truncated', JSON.stringify({ tables: { [T1]: [fiche()] } }).slice(0, 40)],
    ['an array', '[]'],
    ['another file', JSON.stringify({ version: 1, algorithme: 'AES-256-GCM', donnees: [1] })],
    ['a table that is not an array', JSON.stringify({ tables: { [T1]: { id: 'x' } } })],
    ['markers that are not a list', JSON.stringify({ tables: {}, tombstones: 'x' })],
    ['garbage', 'é'.repeat(3_000_000)],
  ])('refuses %s', (_nom, texte) => expect(lirePaquet(texte)).toBeNull());

  it('skips records without a text id and members that are not module tables', () => {
    const lu = lirePaquet(
      JSON.stringify({
        tables: {
          [T1]: [fiche(), { nom_client: 'sans id' }, { id: 12 }, { id: '' }, 'x'],
          autre: 5,
        },
        tombstones: [{ table: T1, id: 'z' }, 3],
      }),
    );
    expect(lu?.tables.get(T1)?.map((f) => f.id)).toEqual(['f-1']);
    expect(lu?.ignorees).toBe(4);
    expect([...(lu?.tables.keys() ?? [])]).toEqual([T1]);
    expect(lu?.tombstones).toEqual([{ table: T1, id: 'z' }]);
  });
});
