import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { enregistrerFiche } from '../magasin/store';
import { configurerMagasin } from '../magasin/store-base';
import { ficheModule1, nouveauMagasin, T1 } from '../magasin/store-test-outils';
import * as meta from '../magasin/store-meta';
import { lireConflitsEnAttente } from '../magasin/store-conflits';
import type { ConflitSync } from '../magasin/conflit-sync';
import { ServeurProprietaire } from './proprietaire';

beforeEach(() => nouveauMagasin());
afterEach(() => {
  vi.unstubAllGlobals();
  configurerMagasin();
});

/** A desktop bridge answering as the host does; `partielle` decides the answer to changes. */
function bridge(partielle: (base: string) => unknown, tirees: unknown[][] = []) {
  const appels: { commande: string; args: Record<string, string> }[] = [];
  let revision = 1;
  const invoke = vi.fn((commande: string, args: Record<string, string>) => {
    appels.push({ commande, args });
    switch (commande) {
      case 'demarrer_serveur_wifi':
        return Promise.resolve(
          JSON.stringify({
            actif: true,
            ip: '127.0.0.1',
            port: 47820,
            url_base: 'http://x',
            sessions: [],
            revision,
          }),
        );
      case 'tirer_mutations_wifi':
        return Promise.resolve(
          JSON.stringify({
            mutations: tirees.shift() ?? [],
            comptes_maj: null,
            invitations_maj: null,
            sessions: [],
            revision,
          }),
        );
      case 'maj_snapshot_wifi':
        revision++;
        return Promise.resolve(JSON.stringify({ ok: true, revision, base: `b${revision}` }));
      case 'maj_partielle_snapshot_wifi': {
        const r = partielle(args.base);
        if (r instanceof Error) return Promise.reject(r.message);
        if (r) return Promise.resolve(JSON.stringify(r));
        revision++;
        return Promise.resolve(JSON.stringify({ ok: true, revision, base: `b${revision}` }));
      }
      default:
        return Promise.resolve('');
    }
  });
  vi.stubGlobal('__RIVIRO__', { invoke });
  return appels;
}

describe('publication du propriétaire', () => {
  it('sends the whole snapshot first, then only changes; whole again when changes fail', async () => {
    let reponse: unknown = null;
    const appels = bridge(() => reponse);
    const serveur = new ServeurProprietaire();
    const fiche = await enregistrerFiche(T1, ficheModule1({ nom_client: 'A' }), 'Patron');
    await serveur.basculer('Patron');
    const publications = () =>
      appels
        .filter((a) => a.commande.startsWith('maj_'))
        .map((a) => `${a.commande}${a.args.base ? ` ${a.args.base}` : ''}`);
    let version = 0;
    const modifier = () =>
      enregistrerFiche(T1, { ...fiche, nom_client: `A${++version}`, op_uuid: undefined }, 'Patron');

    // Nothing changed since the start: nothing sent. The first publish is whole.
    expect(await serveur.cycle()).toEqual({ appliquees: 0, ignorees: 0, publie: false });
    await modifier();
    await serveur.cycle();
    await modifier();
    await serveur.cycle();
    const changements = appels.at(-1)!.args.changementsJson;
    expect(Object.keys(JSON.parse(changements) as object)).toEqual(['tables']);
    expect(changements).toContain(`"nom_client":"A2"`);

    reponse = { ok: false, code: 'base_differente', revision: 9 }; // e.g. the host restarted
    await modifier();
    await serveur.cycle();
    reponse = new Error('Commande inconnue');
    await modifier();
    await serveur.cycle();
    reponse = null;
    await modifier();
    await serveur.cycle();
    expect(publications()).toEqual([
      'maj_snapshot_wifi',
      'maj_partielle_snapshot_wifi b2',
      'maj_partielle_snapshot_wifi b3',
      'maj_snapshot_wifi',
      'maj_partielle_snapshot_wifi b4',
      'maj_snapshot_wifi',
      'maj_partielle_snapshot_wifi b5',
    ]);
    expect(serveur.lire().revision).toBe(6);
  });
});

describe('pulled changes made from an older version', () => {
  it('are kept in the store as conflicts, or said to be lost when it refuses', async () => {
    const v1 = await enregistrerFiche(T1, ficheModule1({ nom_client: 'A' }), 'Patron');
    await enregistrerFiche(T1, { ...v1, nom_client: 'Maître', op_uuid: undefined }, 'Patron');
    const depuisV1 = (op: string, nom: string) => ({
      type: 'upsert',
      table: T1,
      op_uuid: op,
      utilisateur: 'op',
      record: { ...v1, nom_client: nom, op_uuid: op, version_enregistrement: 2 },
    });
    bridge(() => null, [[], [depuisV1('m1', 'Téléphone')], [depuisV1('m2', 'Encore')]]);
    const serveur = new ServeurProprietaire();
    const recus: ConflitSync[][] = [];
    serveur.rappels = { surConflits: (c) => void recus.push(c) };
    await serveur.basculer('Patron');
    await serveur.cycle();
    await serveur.cycle();
    const gardes = await lireConflitsEnAttente();
    expect(gardes.map((c) => [c.local.nom_client, c.distant.nom_client])).toEqual([
      ['Maître', 'Téléphone'],
    ]);
    expect(recus).toEqual([gardes]);

    // The store refusing: the owner is told it would be lost, the kept one stays as it was.
    vi.spyOn(meta, 'ecrireValeurMeta').mockRejectedValueOnce(
      new DOMException('plein', 'QuotaExceededError'),
    );
    await serveur.cycle();
    expect(recus[1][0].avisStockage).toMatch(/^Ce conflit n'a pas pu être conservé.*insuffisant/);
    expect(await lireConflitsEnAttente()).toEqual(gardes);
  });
});
