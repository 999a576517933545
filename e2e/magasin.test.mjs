// The record store and the audit journal in real Chromium (the engine users run), in a page of
// the test host: http://127.0.0.1 is a secure context with IndexedDB and Web Crypto.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { construirePaquet, injecterPaquet } from './magasin/paquet.mjs';

const ISO_MS = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

describe('magasin local dans Chromium', () => {
  let hote;
  let navigateur;
  let page;
  let code;
  let numero = 0;
  const nouvelleBase = () => `riviro_e2e_${++numero}`;

  /** Runs a scenario of e2e/magasin/scenarios.ts in a page. */
  const jouer = (nom, args = [], p = page) =>
    p.evaluate(([n, a]) => window.riviroMagasin[n](...a), [nom, args]);

  async function ouvrirPage(p) {
    await p.goto(hote.url, { waitUntil: 'load' });
    await injecterPaquet(p, code);
  }

  before(async () => {
    code = await construirePaquet();
    hote = await demarrerHote();
    navigateur = await lancerNavigateur();
    page = navigateur.page;
    await ouvrirPage(page);
  });

  after(async () => {
    await navigateur?.fermer();
    await hote?.arreter();
  });

  it('ouvre la base de l’application, durabilité stricte, tables et index tirés du catalogue', async () => {
    const { nom, durabilite, reel, attendu } = await jouer('baseApplication');
    assert.equal(nom, 'riviro_com_riviro_zurovaro_zeriro');
    assert.equal(durabilite, 'strict');
    // Schema version 1 as the database layer declares it; IndexedDB stores it times ten.
    assert.equal(reel.version, 10);
    assert.deepEqual(reel.tables, attendu);
  });

  it('enregistre, rejoue, supprime et gère exemples et marqueurs', async () => {
    const r = await jouer('enregistrementsEtSuppressions', [nouvelleBase()]);
    assert.equal(r.creee.version_enregistrement, 1);
    assert.match(r.creee.cree_le, ISO_MS);
    assert.equal(r.modifiee.version_enregistrement, 2);
    assert.equal(r.modifiee.cree_le, r.creee.cree_le);
    assert.deepEqual(r.rejouee, r.modifiee);
    assert.equal(r.formation.est_formation, true);
    assert.equal(r.nbSupprimes, 2);
    assert.deepEqual(
      r.marques.map((t) => t.id),
      [r.creee.id, 'absent'],
    );
    assert.deepEqual(
      r.marquesApres.map((t) => t.id),
      [r.creee.id],
    );
    assert.deepEqual(r.exemples, [15, 0]);
    assert.equal(r.effaces, 14);
    assert.deepEqual(r.restantes, ['absent', 'ex-module1-1']);
    assert.deepEqual(r.actions, [
      'CREATION version=1',
      'MODIFICATION version=2',
      'SUPPRESSION_GROUPEE nb=2',
      'CREATION version=1',
      'GENERATION_EXEMPLES nb=15',
      'GENERATION_EXEMPLES nb=0',
      'MODIFICATION version=2',
      'EFFACEMENT_EXEMPLES nb=14',
    ]);
    assert.deepEqual(r.verification, { intact: true, total: 8 });
  });

  it('garde la chaîne intacte sous 100 ajouts lancés ensemble', async () => {
    assert.deepEqual(await jouer('concurrence', [nouvelleBase()]), { intact: true, total: 100 });
  });

  it('n’écrit ni fiche, ni entrée, ni marqueur quand l’ajout au journal échoue', async () => {
    const r = await jouer('atomicite', [nouvelleBase()]);
    assert.match(r.erreur, /ajout refusé/);
    assert.deepEqual(r.apres, r.avant);
    assert.equal(r.fichesStockees, 0);
    assert.equal(r.fichesLues, 0);
  });

  it('sert une table inchangée depuis la mémoire et la tient exacte', async () => {
    const r = await jouer('copies', [nouvelleBase()]);
    assert.equal(r.memeTableau, true);
    assert.equal(r.gele, true);
    assert.equal(r.compteurAvance, true);
    assert.deepEqual(r.apres, ['a', 'b']);
  });

  it('oublie la copie quand une autre fenêtre écrit dans la même base', async () => {
    const base = nouvelleBase();
    const autre = await navigateur.contexte.newPage();
    try {
      await ouvrirPage(autre);
      assert.deepEqual(await jouer('lire', [base]), []);
      await jouer('ecrire', [base, 'venue-d-ailleurs'], autre);
      let vues = [];
      for (let essai = 0; essai < 50 && vues.length === 0; essai++) {
        vues = await jouer('relire');
        if (vues.length === 0) await new Promise((r) => setTimeout(r, 20));
      }
      assert.deepEqual(vues, ['venue-d-ailleurs']);
    } finally {
      await autre.close();
    }
  });

  it('calcule les mêmes empreintes par Web Crypto et dans les transactions', async () => {
    const paires = await jouer('empreintes', [
      ['', 'abc', 'Sécurité | 185\u202f000\u00a0FCFA', '😀'.repeat(50)],
    ]);
    for (const [web, sync] of paires) assert.equal(web, sync);
    assert.equal(paires[1][0], 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
  });
});
