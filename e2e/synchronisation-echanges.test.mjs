// Synchronisation packages as agencies exchange them, in real Chromium against the test host:
// packages touching any combination of the five tables, and two profiles exchanging packages
// both ways for several rounds (deletions, concurrent and one-sided edits, equal content, a
// package of the older format).
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { EcranModule, lireTableBase, tombstones } from './module/pages.mjs';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { Application } from './shell/application.mjs';
import { EcranEquipePaquets, ModaleConflits, deuxProfils } from './synchronisation/pages.mjs';

// Table, module, the column that finds a row, a text field to edit.
const MODULES = [
  ['contrats_gardiennage', 'module1', 'numero_contrat', 'nom_client'],
  ['agents_plannings', 'module2', 'matricule_agent', 'nom_agent'],
  ['stocks_equipements', 'module3', 'code_equipement', 'designation'],
  ['clients_sites', 'module4', 'code_site', 'nom_complet'],
  ['caisse_zurovaro', 'module5', 'numero_piece', 'libelle_operation'],
];

function message(ajoutes, misAJour, supprimes, conflits) {
  return (
    `Synchronisation : ${ajoutes} ajouté(s), ${misAJour} mis à jour, ` +
    `${supprimes} supprimé(s), ${conflits} conflit(s) à arbitrer.`
  );
}

async function fiche(page, table, id) {
  return (await lireTableBase(page, table)).find((f) => f.id === id);
}

/** Edits one field of a record through its module screen and form. */
async function modifier(app, [table, module, colonne, champ], id, valeur) {
  const actuelle = await fiche(app.page, table, id);
  await app.choisirDansBarreLaterale(module);
  const ecran = new EcranModule(app.page, module);
  await ecran.attendre();
  await ecran.ouvrirLigne(actuelle[colonne]);
  const f = await ecran.modifierFiche();
  await f.taper(champ, valeur);
  await f.valider();
}

async function supprimer(app, [table, module, colonne], id) {
  const actuelle = await fiche(app.page, table, id);
  await app.choisirDansBarreLaterale(module);
  const ecran = new EcranModule(app.page, module);
  await ecran.attendre();
  await ecran.ouvrirLigne(actuelle[colonne]);
  await ecran.supprimerFiche();
  for (let essai = 0; (await fiche(app.page, table, id)) !== undefined; essai++) {
    assert.ok(essai < 50, `${id} toujours présente`);
    await app.page.waitForTimeout(100);
  }
}

describe('paquets touchant toute combinaison des cinq tables', () => {
  let hote;
  let navigateur;
  let app;
  let equipe;

  before(async () => {
    hote = await demarrerHote();
    navigateur = await lancerNavigateur({ largeur: 1440, hauteur: 900 });
    app = await Application.ouvrir(navigateur.page, hote.url);
    await app.initialiser({ identifiant: 'Antenne' });
    await app.tableauDeBord.chargerExemples();
    equipe = new EcranEquipePaquets(navigateur.page);
    await equipe.ouvrir();
  });

  after(async () => {
    await navigateur?.fermer();
    await hote?.arreter();
  });

  it('writes every change of the package in one go and shows its conflict', async () => {
    const page = app.page;
    const modale = new ModaleConflits(page);
    const maintenant = new Date().toISOString();
    const echecs = [];
    for (let masque = 1; masque < 32; masque++) {
      const choisis = MODULES.filter((_, i) => masque & (1 << i));
      for (const avecConflit of [false, true]) {
        const cas = `${masque}-${avecConflit ? 'c' : 's'}`;
        // A whole package, as a device exports it: every table, changed in the chosen ones.
        const tables = {};
        for (const [table] of MODULES) tables[table] = await lireTableBase(page, table);
        for (const [table, , colonne] of choisis) {
          tables[table].push({
            id: `combi-${cas}-${table}`,
            op_uuid: `op-${cas}-${table}`,
            version_enregistrement: 1,
            cree_le: maintenant,
            modifie_le: maintenant,
            est_exemple: false,
            est_formation: false,
            [colonne]: `COMBI-${cas}`,
          });
        }
        if (avecConflit) {
          // The same version of an example, changed on the other side.
          const liste = tables[choisis.at(-1)[0]];
          const i = liste.findIndex((f) => f.id.endsWith('-2'));
          liste[i] = { ...liste[i], observations_conflit: cas };
        }
        const chemin = path.join(hote.maison, `combi-${cas}.json`);
        await writeFile(
          chemin,
          JSON.stringify({
            version_format: 1,
            appareil_emetteur: `SEC-${String(masque).padStart(6, '0')}${avecConflit ? 'C1' : 'S0'}`,
            genere_le: maintenant,
            tables,
            tombstones: [],
          }),
        );
        const recu = await equipe.importer(chemin);
        const attendu = message(choisis.length, 0, 0, avecConflit ? 1 : 0);
        if (recu !== attendu) echecs.push(`${cas} : ${recu}`);
        for (const [table] of choisis) {
          if (!(await fiche(page, table, `combi-${cas}-${table}`))) {
            echecs.push(`${cas} : ${table} non écrite`);
          }
        }
        if (avecConflit) {
          await modale.racine.waitFor({ timeout: 10000 });
          assert.equal(await modale.titre(), 'Conflit de synchronisation (1 restant)');
          await page.getByTestId('btn-reporter-conflits').click();
          await modale.racine.waitFor({ state: 'detached' });
        } else {
          assert.equal(await modale.racine.count(), 0, cas);
        }
      }
    }
    assert.deepEqual(echecs, []);
  });
});

describe('deux appareils échangeant leurs paquets dans les deux sens', () => {
  let hote;
  const profils = {};

  before(async () => {
    hote = await demarrerHote();
    Object.assign(profils, await deuxProfils(hote));
  });

  after(async () => {
    for (const p of Object.values(profils)) await p.navigateur.fermer();
    await hote?.arreter();
  });

  /** Both export, then each imports the other's package; returns both messages. */
  async function echanger() {
    const { a, b } = profils;
    await a.equipe.ouvrir();
    const pa = await a.equipe.exporter();
    await b.equipe.ouvrir();
    const pb = await b.equipe.exporter();
    return { pa, pb, a: await a.equipe.importer(pb), b: await b.equipe.importer(pa) };
  }

  it('keeps deletions, raises concurrent edits, passes one-sided and equal ones', async () => {
    const { a, b } = profils;
    const [m1, m2, m3, m4, m5] = MODULES;
    await a.app.tableauDeBord.chargerExemples();
    await a.equipe.ouvrir();
    const initial = await a.equipe.exporter();
    await b.equipe.ouvrir();
    assert.equal(
      await b.equipe.importer(initial),
      `${message(15, 0, 0, 0)} 15 fiche(s) d'exemple reçue(s) : elles restent des exemples` +
        ' et partiront avec « Effacer les exemples ».',
    );

    // Round 1. B deletes a record; A saves one record twice while B saves it once; A alone
    // edits another; both make the same edit to a third.
    await supprimer(b.app, m2, 'ex-module2-1');
    await modifier(a.app, m1, 'ex-module1-1', 'Palmiers siège');
    await modifier(a.app, m1, 'ex-module1-1', 'Palmiers siège bis');
    await modifier(b.app, m1, 'ex-module1-1', 'Palmiers antenne');
    await modifier(a.app, m3, 'ex-module3-1', 'Uniforme siège');
    await modifier(a.app, m4, 'ex-module4-1', 'Résidence commune');
    await modifier(b.app, m4, 'ex-module4-1', 'Résidence commune');
    const r1 = await echanger();
    assert.equal(r1.a, message(0, 0, 1, 1));
    assert.equal(r1.b, message(0, 1, 0, 1));
    for (const [p, choix] of [
      [a, 'garderLocale'],
      [b, 'prendreDistante'],
    ]) {
      const modale = new ModaleConflits(p.app.page);
      await modale.racine.waitFor();
      const differentes = (await modale.lignes()).filter((l) => l[3]).map((l) => l[0]);
      assert.deepEqual(differentes, ['Client / Site gardé']);
      await modale[choix]();
      await modale.racine.waitFor({ state: 'detached' });
    }
    for (const p of [a, b]) {
      assert.equal(await fiche(p.app.page, m2[0], 'ex-module2-1'), undefined);
      assert.equal(
        (await fiche(p.app.page, m1[0], 'ex-module1-1')).nom_client,
        'Palmiers siège bis',
      );
      assert.equal((await fiche(p.app.page, m3[0], 'ex-module3-1')).designation, 'Uniforme siège');
    }

    // Round 2: nothing left to exchange, the deleted record stays deleted.
    const r2 = await echanger();
    assert.deepEqual([r2.a, r2.b], [message(0, 0, 0, 0), message(0, 0, 0, 0)]);
    for (const p of [a, b]) {
      assert.equal(await fiche(p.app.page, m2[0], 'ex-module2-1'), undefined);
      assert.ok((await tombstones(p.app.page)).some((t) => t.id === 'ex-module2-1'));
    }

    // Round 3: B alone edits; A takes it, B keeps it.
    await modifier(b.app, m5, 'ex-module5-1', 'Encaissement antenne');
    const r3 = await echanger();
    assert.deepEqual([r3.a, r3.b], [message(0, 1, 0, 0), message(0, 0, 0, 0)]);
    assert.equal(
      (await fiche(a.app.page, m5[0], 'ex-module5-1')).libelle_operation,
      'Encaissement antenne',
    );

    // A package of the older format (no exchange bases) still imports.
    const ancien = JSON.parse(await readFile(r3.pa, 'utf8'));
    assert.ok(ancien.bases_echange);
    delete ancien.bases_echange;
    const cheminAncien = path.join(hote.maison, 'ancien-format.json');
    await writeFile(cheminAncien, JSON.stringify(ancien, null, 2));
    assert.equal(await b.equipe.importer(cheminAncien), message(0, 0, 0, 0));
  });

  it('asks before bringing back a record deleted here and changed there after', async () => {
    const { a, b } = profils;
    const m4 = MODULES[3];
    await supprimer(b.app, m4, 'ex-module4-2');
    await modifier(a.app, m4, 'ex-module4-2', 'Site revu au siège');
    await a.equipe.ouvrir();
    const pa = await a.equipe.exporter();
    await b.equipe.ouvrir();
    assert.equal(await b.equipe.importer(pa), message(0, 0, 0, 1));
    const modale = new ModaleConflits(b.app.page);
    await modale.racine.waitFor();
    assert.match(
      await b.app.page.getByTestId('texte-conflit-suppression').innerText(),
      /^Cette fiche a été supprimée ici, modifiée sur l'autre appareil après la suppression\./,
    );
    assert.match(
      await modale.racine.locator('thead').innerText(),
      /Ma version locale \(supprimée\)/,
    );
    assert.equal(await b.app.page.getByTestId('btn-garder-locale').innerText(), 'Garder supprimée');
    // Postponed: still deleted; the same package asks again; brought back, its marker goes.
    await b.app.page.getByTestId('btn-reporter-conflits').click();
    await modale.racine.waitFor({ state: 'detached' });
    assert.equal(await fiche(b.app.page, m4[0], 'ex-module4-2'), undefined);
    assert.equal(await b.equipe.importer(pa), message(0, 0, 0, 1));
    await modale.racine.waitFor();
    await b.app.page.getByRole('button', { name: 'Rétablir la fiche' }).click();
    await modale.racine.waitFor({ state: 'detached' });
    assert.equal(
      await b.equipe.message.innerText(),
      'Conflit résolu sur ex-module4 (fiche rétablie).',
    );
    assert.equal(
      (await fiche(b.app.page, m4[0], 'ex-module4-2')).nom_complet,
      'Site revu au siège',
    );
    assert.ok(!(await tombstones(b.app.page)).some((t) => t.id === 'ex-module4-2'));
    // The next exchange leaves the record on both sides and asks nothing more.
    const r = await echanger();
    assert.doesNotMatch(`${r.a} ${r.b}`, /[1-9] conflit/);
    for (const p of [a, b]) {
      assert.equal(
        (await fiche(p.app.page, m4[0], 'ex-module4-2')).nom_complet,
        'Site revu au siège',
      );
    }
  });
});
