// Page side of the owner-cycle benchmark: the real `ServeurProprietaire` over a store holding
// N records per module, in a page of the test host (its desktop bridge present). The commands
// that carry the snapshot (start, whole publish, publish by changes) are answered in the page
// as the host answers them, because the test host's framing refuses bodies above 4 MiB; the
// launcher times the host's side of them in process on texts the page built. Every other
// command (the pull) goes to the test host. Exposed as window.riviroBenchCycle.

import { MODULES } from '../../interface/domaine/catalogue';
import {
  configurerMagasin,
  enregistrerFiche,
  lireTable,
  remplacerTable,
} from '../../interface/magasin/store';
import { magasin } from '../../interface/magasin/store-base';
import { ServeurProprietaire } from '../../interface/serveur-wifi/proprietaire';
import { fichesGenerees } from '../magasin/donnees';

const BASE = 'bench_cycle';
const COMMANDES_SNAPSHOT = [
  'demarrer_serveur_wifi',
  'maj_snapshot_wifi',
  'maj_partielle_snapshot_wifi',
];

/** The last two bodies of each stood-in command, as the bridge sent them (no copy is made). */
const corpsRetenus = new Map<string, string[]>();
let revision = 0;
const appels = new Map<string, number>();

function commandeDe(corps: string): string | undefined {
  // The bridge writes {"commande":"…","arguments":…}: the name is read without parsing the body.
  return /^\{"commande":"([a-z_]+)"/.exec(corps.slice(0, 60))?.[1];
}

function reponseHote(valeur: unknown): Response {
  return new Response(JSON.stringify({ ok: true, valeur: JSON.stringify(valeur) }), {
    headers: { 'Content-Type': 'application/json' },
  });
}

const fetchPage = window.fetch.bind(window);
window.fetch = (entree: RequestInfo | URL, init?: RequestInit) => {
  const corps = typeof init?.body === 'string' ? init.body : '';
  const commande = corps ? commandeDe(corps) : undefined;
  if (commande) appels.set(commande, (appels.get(commande) ?? 0) + 1);
  if (commande && COMMANDES_SNAPSHOT.includes(commande)) {
    corpsRetenus.set(commande, [corps, ...(corpsRetenus.get(commande) ?? []).slice(0, 1)]);
    revision++;
    const valeur =
      commande !== 'demarrer_serveur_wifi'
        ? { ok: true, revision, base: `banc-${revision}` }
        : {
            actif: true,
            ip: '127.0.0.1',
            port: 47820,
            url_base: 'http://127.0.0.1:47820',
            sessions: [],
            revision,
          };
    return Promise.resolve(reponseHote(valeur));
  }
  return fetchPage(entree, init);
};

const serveur = new ServeurProprietaire();
const TABLE = MODULES[0].table;
let changements = 0;
let texteRetenu = '';

const longues: number[] = [];
new PerformanceObserver((liste) => {
  for (const e of liste.getEntries()) longues.push(e.duration);
}).observe({ type: 'longtask' });

const bench = {
  /** Fills every module table with `nombre` generated records; returns the count per table. */
  async remplir(nombre: number) {
    configurerMagasin({ nom: BASE });
    await magasin().open();
    for (const m of MODULES) await remplacerTable(m.table, fichesGenerees(m, nombre));
    return (await Promise.all(MODULES.map((m) => lireTable(m.table)))).map((t) => t.length);
  },

  /** Starts sharing as the team screen does (first whole snapshot built and handed over). */
  async demarrer() {
    const debut = performance.now();
    const r = await serveur.basculer('bench');
    return { message: r.message, duree: performance.now() - debut };
  },

  /** One cycle; wall time in the page and what it did. */
  async cycle() {
    const debut = performance.now();
    const bilan = await serveur.cycle();
    return { duree: performance.now() - debut, bilan };
  },

  /** Changes one record of the first module the way a save does (not timed here). */
  async changer() {
    const table = await lireTable(TABLE);
    const fiche = table[changements++ % table.length];
    await enregistrerFiche(
      TABLE,
      { ...fiche, op_uuid: undefined, nom_client: `Client modifié ${changements}` },
      'bench',
    );
  },

  /** The whole snapshot's build alone (wall time), right after a change. */
  async construire() {
    const debut = performance.now();
    const texte = await serveur.snapshot.construire();
    return { duree: performance.now() - debut, taille: texte.length };
  },

  /**
   * Two states one changed record apart, as texts for the host's side: both whole snapshots
   * and the changes from each to the other (not timed).
   */
  async paireDeSnapshots() {
    const avant = await serveur.snapshot.etat();
    await bench.changer();
    const apres = await serveur.snapshot.etat();
    return {
      avant: serveur.snapshot.texteEntier(avant),
      apres: serveur.snapshot.texteEntier(apres),
      aller: serveur.snapshot.changements(avant, apres) ?? '',
      retour: serveur.snapshot.changements(apres, avant) ?? '',
    };
  },

  /** Builds the snapshot and keeps it for `pontSeul` (not timed). */
  async preparerPont() {
    texteRetenu = await serveur.snapshot.construire();
  },

  /**
   * The test host's bridge alone handing that snapshot over (its JSON body and HTTP request;
   * the answer is stood in as above): the share of a publishing cycle that the window's
   * bridge does in its own way.
   */
  async pontSeul() {
    const pont = (window as unknown as { __RIVIRO__: { invoke(c: string, a: unknown): unknown } })
      .__RIVIRO__;
    await pont.invoke('maj_snapshot_wifi', { snapshotJson: texteRetenu });
  },

  /** The snapshot text of the last (rang 0) or the one before (rang 1) command of that name. */
  snapshotRetenu(commande: string, rang = 0): string {
    const corps = corpsRetenus.get(commande)?.[rang];
    if (!corps) return '';
    const args = (JSON.parse(corps) as { arguments: Record<string, string> }).arguments;
    return args.snapshotJson ?? args.changementsJson ?? '';
  },

  appels: () => Object.fromEntries(appels),
  longues: () => longues.splice(0),
};

(window as unknown as { riviroBenchCycle: typeof bench }).riviroBenchCycle = bench;
