// A phone keeps in step with the owner through 100 random changes in real Chromium: the owner's
// window on the test host shares its data through the real collaboration server; the phone
// (a ".local" name, not a secure context) asks only for what changed since the revision it
// holds. Creates, edits and deletes are made by the owner (its store, as another window of the
// application would write) and by the phone (its session's submit path, as its form does), some
// while the phone's network is cut and some while the server is stopped. The phone's tables must
// then equal a fresh whole snapshot, the owner's store and the test's own account of the changes.
// The seed below replays a failure: RIVIRO_GRAINE=n node --test e2e/collaboration-suivi.test.mjs
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { isDeepStrictEqual } from 'node:util';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { Application } from './shell/application.mjs';
import { EcranModule, ecrireFiches, lireTableBase } from './module/pages.mjs';
import {
  Banniere,
  CarteReseau,
  EcranRejoindre,
  brancherMagasinProprietaire,
  collaborateur,
  ecrireBase,
  exposerSessionTelephone,
  generateur,
  soumettreSurTelephone,
} from './collaboration/pages.mjs';

const GRAINE = Number(process.env.RIVIRO_GRAINE ?? 1515);
const NOM_HOTE = 'riviro-suivi.local';
const CHANGEMENTS = 100;
// Steps during which the phone's network is cut, and during which the server is stopped.
const RESEAU_COUPE = [30, 45];
const SERVEUR_ARRETE = [65, 80];

/** Polls a condition checked from the test (a page function's promise is not awaited). */
async function attendreQue(condition, delaiMs, quoi) {
  const fin = Date.now() + delaiMs;
  while (!(await condition())) {
    if (Date.now() > fin) throw new Error(`${quoi} : condition non remplie à temps`);
    await new Promise((r) => setTimeout(r, 400));
  }
}

const parId = (fiches) => Object.fromEntries(fiches.map((f) => [f.id, f]));

describe('un téléphone suit le propriétaire en ne recevant que les changements', () => {
  let hote;
  let maitre;
  let telephone;
  let page;
  let tel;
  let carte;
  let port;
  let tables;
  const erreurs = [];
  const alea = generateur(GRAINE);
  /** What the test expects: table → id → {valeur, auteur}. */
  const attendu = new Map();
  const chef = collaborateur({
    identifiant: 'chef',
    nom: 'Chef de poste',
    role: 'gestionnaire',
    pin: '246810',
    premierAcces: false,
  });

  before(async () => {
    hote = await demarrerHote();
    maitre = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
    page = maitre.page;
    page.on('pageerror', (e) => erreurs.push(`maître : ${e.message}`));
    const app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'SN' });
    tables = await page.evaluate(
      () =>
        // The module tables, as the owner's database declares them.
        new Promise((resolve, reject) => {
          const r = window.indexedDB.open('riviro_com_riviro_zurovaro_zeriro');
          r.onerror = () => reject(r.error);
          r.onsuccess = () => {
            const noms = Array.from(r.result.objectStoreNames);
            r.result.close();
            resolve(noms);
          };
        }),
    );
    tables = tables.filter(
      (t) => !['comptes', 'parametres', 'journal', 'meta', 'formation'].includes(t),
    );
    assert.equal(tables.length, 5);
    for (const table of tables) {
      attendu.set(table, new Map());
      const fiches = [0, 1, 2].map((i) => {
        const id = alea.uuid();
        attendu.get(table).set(id, { valeur: `initiale ${i}`, auteur: 'maitre' });
        return {
          id,
          op_uuid: alea.uuid(),
          version_enregistrement: 1,
          cree_le: '2026-01-01T00:00:00.000Z',
          modifie_le: '2026-01-01T00:00:00.000Z',
          est_exemple: false,
          est_formation: false,
          essai_valeur: `initiale ${i}`,
        };
      });
      await ecrireFiches(page, table, fiches);
    }
    await ecrireBase(page, 'comptes', [chef]);
    await app.recharger();
    await app.choisirDansBarreLaterale('equipe');
    carte = new CarteReseau(page);
    port = await carte.activer();
    await brancherMagasinProprietaire(page);

    telephone = await lancerNavigateur({
      largeur: 390,
      hauteur: 844,
      arguments: [`--host-resolver-rules=MAP ${NOM_HOTE} 127.0.0.1`],
    });
    tel = telephone.page;
    tel.on('pageerror', (e) => erreurs.push(`téléphone : ${e.message}`));
    await tel.goto(`http://${NOM_HOTE}:${port}/`);
    await new EcranRejoindre(tel).connexionDirecte('chef', '246810');
    await tel.getByTestId('tableau-de-bord').waitFor({ timeout: 90000 });
    await tel.getByTestId('acces-module1').click();
    await new EcranModule(tel, 'module1').attendre();
    await exposerSessionTelephone(tel);
  });

  after(async () => {
    await telephone?.fermer();
    await maitre?.fermer();
    await hote?.arreter();
    assert.deepEqual(erreurs, []);
  });

  /** The phone's tables as it shows them, the queue laid on top. */
  const tablesTelephone = () =>
    tel.evaluate(() => {
      const etat = window.riviroSessionTelephone.lire();
      return { tables: etat.tables, enAttente: etat.enAttente, connecte: etat.connecte };
    });

  /** A whole snapshot, asked the way an older page asks: no header, no parameter. */
  async function snapshotEntier() {
    const token = await tel.evaluate(() =>
      window.sessionStorage.getItem('riviro-wifi-secondary-token'),
    );
    const r = await fetch(`http://127.0.0.1:${port}/api/wifi/snapshot`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    assert.equal(r.status, 200);
    const corps = await r.json();
    assert.equal(corps.complet, undefined);
    return corps;
  }

  /** The phone, the server and the owner's store hold the same records, those expected. */
  async function enPhase() {
    const t = await tablesTelephone();
    if (t.enAttente > 0 || !t.connecte) return false;
    const entier = await snapshotEntier();
    for (const table of tables) {
      const serveur = parId(entier.tables[table] ?? []);
      if (!isDeepStrictEqual(parId(t.tables[table]), serveur)) return false;
      const proprietaire = parId(await lireTableBase(page, table));
      if (!isDeepStrictEqual(Object.keys(proprietaire).sort(), Object.keys(serveur).sort()))
        return false;
      for (const [id, f] of Object.entries(serveur)) {
        if (f.version_enregistrement !== proprietaire[id].version_enregistrement) return false;
      }
      const valeurs = Object.fromEntries(Object.values(serveur).map((f) => [f.id, f.essai_valeur]));
      const attendues = Object.fromEntries(
        [...attendu.get(table)].map(([id, { valeur }]) => [id, valeur]),
      );
      if (!isDeepStrictEqual(valeurs, attendues)) return false;
    }
    return true;
  }

  async function changementMaitre(table, type, id, valeur) {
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
  }

  /** Through the phone's submit path, with the record completed as its form completes it. */
  function changementTelephone(table, type, id, valeur, opUuid) {
    return soumettreSurTelephone(tel, {
      table,
      type,
      id,
      valeurs: { essai_valeur: valeur },
      opUuid,
    });
  }

  it('stays in step through 100 random changes, offline ones included', async () => {
    // Whether each answer to a request for changes was changes or whole ("complet").
    const completes = [];
    tel.on('response', (r) => {
      if (r.url().includes('/api/wifi/snapshot?depuis=') && r.status() === 200)
        completes.push(
          r.json().then(
            (c) => c.complet,
            () => null,
          ),
        );
    });
    // How the owner's cycle hands its data to the host: whole, or only what changed.
    const publications = { maj_snapshot_wifi: 0, maj_partielle_snapshot_wifi: 0 };
    page.on('request', (r) => {
      const nom = /^\{"commande":"(maj_[a-z_]+)"/.exec(r.postData()?.slice(0, 60) ?? '')?.[1];
      if (nom in publications) publications[nom] += 1;
    });
    const compte = { maitre: 0, telephone: 0, horsLigne: 0 };
    for (let pas = 0; pas < CHANGEMENTS; pas++) {
      if (pas === RESEAU_COUPE[0]) await telephone.contexte.setOffline(true);
      if (pas === RESEAU_COUPE[1]) await telephone.contexte.setOffline(false);
      if (pas === SERVEUR_ARRETE[0]) await carte.arreter();
      if (pas === SERVEUR_ARRETE[1]) assert.equal(await carte.activer(), port);
      const coupe =
        (pas >= RESEAU_COUPE[0] && pas < RESEAU_COUPE[1]) ||
        (pas >= SERVEUR_ARRETE[0] && pas < SERVEUR_ARRETE[1]);

      const auteur = alea.suivant() < 0.45 ? 'telephone' : 'maitre';
      const table = alea.choisir(tables);
      const siens = [...attendu.get(table)].filter(([, e]) => e.auteur === auteur);
      const tirage = alea.suivant();
      const type = siens.length === 0 || tirage < 0.4 ? 'create' : tirage < 0.8 ? 'edit' : 'delete';
      const id = type === 'create' ? alea.uuid() : alea.choisir(siens)[0];
      const valeur = `${auteur} ${pas}`;
      const opUuid = alea.uuid();
      if (auteur === 'maitre') {
        await changementMaitre(table, type, id, valeur);
      } else {
        const r = await changementTelephone(table, type, id, valeur, opUuid);
        assert.equal(r.ok, true, `pas ${pas} : ${r.message}`);
        assert.equal(r.horsLigne, coupe, `pas ${pas} : ${r.message}`);
        if (r.horsLigne) compte.horsLigne += 1;
      }
      compte[auteur] += 1;
      if (type === 'delete') attendu.get(table).delete(id);
      else attendu.get(table).set(id, { valeur, auteur });

      // Changes arrive between polls, several at once or one at a time.
      await new Promise((r) => setTimeout(r, alea.entier(300)));
      if (pas === 55) await attendreQue(enPhase, 40000, `pas ${pas}`);
    }
    await attendreQue(enPhase, 40000, 'fin');
    assert.ok(compte.horsLigne >= 5, JSON.stringify(compte));
    assert.ok(compte.maitre >= 30 && compte.telephone >= 30, JSON.stringify(compte));
    // Whole only for the first publish after each of the two starts (the start names no base);
    // only the changes the rest of the time, none of them refused.
    assert.ok(
      publications.maj_snapshot_wifi <= 2 && publications.maj_partielle_snapshot_wifi >= 3,
      JSON.stringify(publications),
    );

    // The phone's tables equal a fresh whole snapshot, record for record.
    const t = await tablesTelephone();
    const entier = await snapshotEntier();
    for (const table of tables)
      assert.deepStrictEqual(parId(t.tables[table]), parId(entier.tables[table] ?? []), table);
    // The list on the phone's screen counts the same records.
    const n = attendu.get('contrats_gardiennage').size;
    assert.match(await new EcranModule(tel, 'module1').compteur(), new RegExp(`^${n} élément`));
    assert.match(await new Banniere(tel).statut.innerText(), /^Connecté au Wi-Fi équipe/);

    // Polls got the changes since the revision the phone held.
    const issues = await Promise.all(completes);
    assert.ok(issues.includes(false), JSON.stringify(issues));
  });

  it('an idle phone gets only 304 answers', async () => {
    const statuts = [];
    const surReponse = (r) => {
      if (r.url().includes('/api/wifi/snapshot')) statuts.push(r.status());
    };
    tel.on('response', surReponse);
    await tel.waitForTimeout(9000);
    tel.off('response', surReponse);
    assert.ok(statuts.length >= 2, `${statuts.length} sondages`);
    assert.deepEqual(new Set(statuts), new Set([304]));
  });

  it('holds after changes-only publishes the very text a whole snapshot gives', async () => {
    // The server's data as the owner's changes built it since the last start…
    const avant = await snapshotEntier();
    // …then after a restart, which hands it the owner's whole snapshot of the same store.
    await carte.arreter();
    assert.equal(await carte.activer(), port);
    const apres = await snapshotEntier();
    assert.ok(apres.revision > avant.revision);
    for (const cle of ['structure', 'tables', 'tombstones'])
      assert.equal(JSON.stringify(apres[cle]), JSON.stringify(avant[cle]), cle);
  });
});
