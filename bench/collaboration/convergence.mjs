// Convergence run in real Chromium on the test host and its collaboration server: the owner and
// three phones (a gestionnaire and two operators, CPU slowed 4 times, reached through a
// ".local" name) make random creations, edits and deletions; phones are cut off the network at
// random; halfway the owner stops sharing and starts it again on another port of the range.
// Every version conflict shown in a dialog is answered (at random) by whoever sees it. At the
// end every copy (owner's store, a whole snapshot of the server, each phone) must hold the same
// records; every change confirmed on a screen must be in the final data, or superseded by a
// later change of the same record, or have been shown in a conflict dialog that was answered, or
// its record deleted; and the owner's journal chain must be intact. Prints the figures and
// exits non-zero on any failure.
//   node bench/collaboration/convergence.mjs [--changements 300] [--graine 2027]
import assert from 'node:assert/strict';
import { parseArgs, isDeepStrictEqual } from 'node:util';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { Application } from '../../e2e/shell/application.mjs';
import { ecrireFiches, lireTableBase } from '../../e2e/module/pages.mjs';
import {
  CarteReseau,
  EcranRejoindre,
  brancherMagasinProprietaire,
  collaborateur,
  ecrireBase,
  exposerSessionTelephone,
  generateur,
  lancerTelephone,
  occuperPort,
  soumettreSurTelephone,
} from '../../e2e/collaboration/pages.mjs';

const { values } = parseArgs({
  options: {
    changements: { type: 'string', default: '300' },
    graine: { type: 'string', default: '2027' },
  },
});
const CHANGEMENTS = Number(values.changements);
const NOM_HOTE = 'riviro-convergence.local';
const TABLES = ['contrats_gardiennage', 'agents_plannings', 'clients_sites'];

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

async function attendreQue(condition, delaiMs, quoi) {
  const fin = Date.now() + delaiMs;
  while (!(await condition())) {
    if (Date.now() > fin) throw new Error(`${quoi} : non atteint à temps`);
    await attendre(500);
  }
}

const parId = (fiches) => Object.fromEntries(fiches.map((f) => [f.id, f]));
/** What a copy says of a record: its version and its value. */
const resume = (f) => f && { v: f.version_enregistrement, valeur: f.essai_valeur };

const alea = generateur(Number(values.graine));
const debut = Date.now();
const erreurs = [];
const hote = await demarrerHote();
const navigateurs = [];
try {
  const maitre = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
  navigateurs.push(maitre);
  const page = maitre.page;
  page.on('pageerror', (e) => erreurs.push(`maître : ${e.message}`));
  const app = await Application.ouvrir(page, hote.url);
  await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'SN' });
  const comptes = [
    ['chef', 'Chef de poste', 'gestionnaire', '246810'],
    ['op1', 'Opérateur Un', 'operateur', '135791'],
    ['op2', 'Opérateur Deux', 'operateur', '975310'],
  ];
  await ecrireBase(
    page,
    'comptes',
    comptes.map(([identifiant, nom, role, pin]) =>
      collaborateur({ identifiant, nom, role, pin, premierAcces: false }),
    ),
  );
  for (const table of TABLES) {
    await ecrireFiches(
      page,
      table,
      [0, 1, 2, 3].map((i) => ({
        id: alea.uuid(),
        op_uuid: alea.uuid(),
        version_enregistrement: 1,
        cree_le: '2026-01-01T00:00:00.000Z',
        modifie_le: '2026-01-01T00:00:00.000Z',
        est_exemple: false,
        est_formation: false,
        essai_valeur: `initiale ${i}`,
      })),
    );
  }
  await app.recharger();
  await app.choisirDansBarreLaterale('equipe');
  const carte = new CarteReseau(page);
  let port = await carte.activer();
  await brancherMagasinProprietaire(page);

  // The three phones, signed in, CPU slowed 4 times.
  const telephones = [];
  for (const [identifiant, , role, pin] of comptes) {
    const t = await lancerTelephone(NOM_HOTE);
    navigateurs.push(t);
    t.page.on('pageerror', (e) => erreurs.push(`${identifiant} : ${e.message}`));
    const cdp = await t.contexte.newCDPSession(t.page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await t.page.goto(`http://${NOM_HOTE}:${port}/`);
    await new EcranRejoindre(t.page).connexionDirecte(identifiant, pin);
    await t.page.getByTestId('tableau-de-bord').waitFor({ timeout: 120000 });
    await exposerSessionTelephone(t.page);
    telephones.push({ identifiant, role, t, horsLigne: false, coupeJusqua: -1 });
  }

  // Every confirmed change: {pas, auteur, table, id, type, valeur}. Dialog answers by record.
  const confirmes = [];
  const dialogues = new Set();
  const supprimes = new Set();
  const compte = { maitre: 0, telephone: 0, horsLigne: 0, conflitsTelephone: 0, conflitsMaitre: 0 };
  const cle = (table, id) => `${table}|${id}`;

  /** Answers the conflict dialogs shown now, on the owner and on the online phones. */
  async function repondreAuxDialogues() {
    for (const [p, qui] of [
      [page, 'maitre'],
      ...telephones.filter((x) => !x.horsLigne).map((x) => [x.t.page, x.identifiant]),
    ]) {
      for (let n = 0; n < 10; n++) {
        const dialogue = p.getByTestId('modal-conflits-sync');
        if (!(await dialogue.isVisible().catch(() => false))) break;
        const ligne = await p.evaluate(
          () => document.querySelector('.riviro-conflits-module')?.textContent ?? '',
        );
        const id = /Fiche ([0-9a-f-]{12})/.exec(ligne)?.[1] ?? '';
        for (const c of confirmes) if (c.id.startsWith(id)) dialogues.add(cle(c.table, c.id));
        if (qui === 'maitre') compte.conflitsMaitre += 1;
        else compte.conflitsTelephone += 1;
        const bouton = alea.suivant() < 0.5 ? 'btn-garder-locale' : 'btn-prendre-distante';
        await p.getByTestId(bouton).click();
        await attendre(400);
      }
    }
  }

  const connus = () => {
    const vus = new Map();
    for (const table of TABLES) vus.set(table, new Set());
    return vus;
  };
  const existants = connus();
  for (const table of TABLES) {
    for (const f of await lireTableBase(page, table)) existants.get(table).add(f.id);
  }

  const MILIEU = Math.floor(CHANGEMENTS / 2);
  for (let pas = 0; pas < CHANGEMENTS; pas++) {
    if (pas === MILIEU) {
      // Sharing stopped, then started again while its port is taken: another port of the range.
      for (const x of telephones) {
        if (x.horsLigne) await x.t.contexte.setOffline(false);
        x.horsLigne = false;
      }
      await carte.arreter();
      await attendre(3000);
      const liberer = await occuperPort(port);
      const ancien = port;
      port = await carte.activer();
      await liberer();
      assert.notEqual(port, ancien, 'le serveur devait changer de port');
      console.log(
        `pas ${pas} : partage arrêté puis repris sur le port ${port} (au lieu de ${ancien})`,
      );
      for (const x of telephones) {
        await attendreQue(
          async () => {
            await repondreAuxDialogues();
            return new URL(x.t.page.url()).port === String(port);
          },
          120000,
          `${x.identifiant} suit le serveur`,
        ).catch(async (erreur) => {
          const etat = await x.t.page.evaluate(() => {
            const e = window.riviroSessionTelephone?.lire();
            return e && { ...e, tables: undefined };
          });
          console.log(JSON.stringify({ url: x.t.page.url(), etat }));
          await x.t.page.screenshot({ path: `/tmp/convergence-${x.identifiant}.png` });
          throw erreur;
        });
        await x.t.page.getByTestId('banniere-wifi-secondaire').waitFor({ timeout: 120000 });
        await exposerSessionTelephone(x.t.page);
      }
    }
    // Phones leave and come back at random (never two steps in a row on a fresh cut).
    for (const x of telephones) {
      if (!x.horsLigne && alea.suivant() < 0.04) {
        x.horsLigne = true;
        x.coupeJusqua = pas + 5 + alea.entier(20);
        await x.t.contexte.setOffline(true);
      } else if (x.horsLigne && pas >= x.coupeJusqua) {
        x.horsLigne = false;
        await x.t.contexte.setOffline(false);
      }
    }

    const qui = alea.suivant() < 0.35 ? null : alea.choisir(telephones);
    const auteur = qui ? qui.identifiant : 'maitre';
    const table = alea.choisir(TABLES);
    // Each edits or deletes what it can see: the owner its store, a phone its copy.
    const visibles = qui
      ? await qui.t.page.evaluate(
          (table) => window.riviroSessionTelephone.lire().tables[table].map((f) => f.id),
          table,
        )
      : (await lireTableBase(page, table)).map((f) => f.id);
    const ids = visibles.filter((id) => existants.get(table).has(id));
    const tirage = alea.suivant();
    const peutSupprimer = !qui || (qui.role === 'gestionnaire' && !qui.horsLigne);
    const type =
      ids.length === 0 || tirage < 0.3
        ? 'create'
        : tirage < 0.88 || !peutSupprimer
          ? 'edit'
          : 'delete';
    const id = type === 'create' ? alea.uuid() : alea.choisir(ids);
    const valeur = `${auteur} ${pas}`;
    let ok = true;
    if (!qui) {
      if (type === 'delete') {
        await page.evaluate(({ table, id }) => window.riviroProprietaire.supprimer(table, [id]), {
          table,
          id,
        });
      } else {
        await page.evaluate(
          ({ table, id, valeur }) =>
            window.riviroProprietaire.enregistrer(table, { id, essai_valeur: valeur }),
          { table, id, valeur },
        );
      }
      compte.maitre += 1;
    } else {
      const r = await soumettreSurTelephone(qui.t.page, {
        table,
        type: type === 'delete' ? 'delete' : 'upsert',
        id,
        valeurs: { essai_valeur: valeur },
      });
      ok = r.ok;
      if (r.conflit) dialogues.add(cle(table, id));
      if (r.horsLigne) compte.horsLigne += 1;
      compte.telephone += 1;
    }
    if (ok) {
      confirmes.push({ pas, auteur, table, id, type, valeur });
      if (type === 'delete') {
        existants.get(table).delete(id);
        supprimes.add(cle(table, id));
      } else existants.get(table).add(id);
    }
    await repondreAuxDialogues();
    await attendre(alea.entier(600));
  }

  // Everyone back online; the queues drain and the dialogs they raise are answered.
  for (const x of telephones) {
    if (x.horsLigne) await x.t.contexte.setOffline(false);
    x.horsLigne = false;
  }
  const token = (p) =>
    p.evaluate(() => window.sessionStorage.getItem('riviro-wifi-secondary-token'));
  async function snapshotEntier() {
    const r = await fetch(`http://127.0.0.1:${port}/api/wifi/snapshot`, {
      headers: { Authorization: `Bearer ${await token(telephones[0].t.page)}` },
    });
    return (await r.json()).tables;
  }
  async function enPhase() {
    await repondreAuxDialogues();
    const serveur = await snapshotEntier();
    for (const x of telephones) {
      const etat = await x.t.page.evaluate(() => {
        const e = window.riviroSessionTelephone.lire();
        return { tables: e.tables, enAttente: e.enAttente, connecte: e.connecte };
      });
      if (etat.enAttente > 0 || !etat.connecte) return false;
      for (const table of TABLES) {
        if (!isDeepStrictEqual(parId(etat.tables[table] ?? []), parId(serveur[table] ?? [])))
          return false;
      }
    }
    for (const table of TABLES) {
      const proprietaire = parId(await lireTableBase(page, table));
      const distant = parId(serveur[table] ?? []);
      const a = Object.fromEntries(Object.entries(proprietaire).map(([k, f]) => [k, resume(f)]));
      const b = Object.fromEntries(Object.entries(distant).map(([k, f]) => [k, resume(f)]));
      if (!isDeepStrictEqual(a, b)) return false;
    }
    return true;
  }
  await attendreQue(enPhase, 180000, 'copies identiques');

  // Every confirmed change is in the final data, or superseded, or answered in a dialog.
  const final = {};
  for (const table of TABLES) final[table] = parId(await lireTableBase(page, table));
  const pertes = [];
  for (const c of confirmes) {
    if (c.type === 'delete') continue;
    const k = cle(c.table, c.id);
    const plusTard = confirmes.some((d) => d.pas > c.pas && d.table === c.table && d.id === c.id);
    if (plusTard || dialogues.has(k) || supprimes.has(k)) continue;
    if (final[c.table][c.id]?.essai_valeur !== c.valeur) {
      pertes.push(
        `${c.auteur} pas ${c.pas} ${k} : ${final[c.table][c.id]?.essai_valeur ?? 'absente'}`,
      );
    }
  }
  const chaine = await page.evaluate(() => window.riviroProprietaire.verifierJournal());
  const duree = Math.round((Date.now() - debut) / 1000);
  console.log(
    JSON.stringify({
      changements: CHANGEMENTS,
      graine: Number(values.graine),
      duree_s: duree,
      ...compte,
      fiches_finales: TABLES.reduce((n, t) => n + Object.keys(final[t]).length, 0),
      pertes,
      journal_intact: chaine.intact,
      erreurs_pages: erreurs,
    }),
  );
  assert.deepEqual(pertes, []);
  assert.equal(chaine.intact, true);
  assert.deepEqual(erreurs, []);
  console.log('convergence : toutes les copies identiques, aucune modification perdue');
} finally {
  for (const n of navigateurs.reverse()) await n.fermer().catch(() => undefined);
  await hote.arreter();
}
