// Synchronisation packages between two profiles and encrypted backups, in real Chromium against
// the test host: the files go through the host's save command into its Documents folder and
// come back through the file choosers.
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { EcranModule, lireTableBase } from './module/pages.mjs';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { journal } from './securite/pages.mjs';
import { Application } from './shell/application.mjs';
import {
  DialogueSauvegarde,
  ModaleConflits,
  deuxProfils,
  cheminDuMessage,
} from './synchronisation/pages.mjs';

const TABLES = [
  'contrats_gardiennage',
  'agents_plannings',
  'stocks_equipements',
  'clients_sites',
  'caisse_zurovaro',
];
const PALMIERS = 'Résidence Les Palmiers — Centre-Ville (4 villas)';

async function tablesTriees(page) {
  const tables = {};
  for (const t of TABLES) {
    tables[t] = (await lireTableBase(page, t)).sort((a, b) => (a.id < b.id ? -1 : 1));
  }
  return tables;
}

async function renommerClient(app, ancien, nouveau) {
  await app.choisirDansBarreLaterale('module1');
  const ecran = new EcranModule(app.page);
  await ecran.attendre();
  await ecran.ouvrirLigne(ancien);
  const f = await ecran.modifierFiche();
  await f.taper('nom_client', nouveau);
  await f.valider();
}

async function fiche(page, id) {
  return (await lireTableBase(page, 'contrats_gardiennage')).find((f) => f.id === id);
}

describe('paquets de synchronisation entre deux profils', () => {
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

  it('adds, then sets same-version edits aside as conflicts settled either way', async () => {
    const { a, b } = profils;
    await a.app.tableauDeBord.chargerExemples();
    await a.equipe.ouvrir();
    const p1 = await a.equipe.exporter();
    assert.match(p1, /sync-sec-\d+\.json$/);
    const paquet = JSON.parse(await readFile(p1, 'utf8'));
    assert.match(paquet.appareil_emetteur, /^SEC-[0-9A-F]{8}$/);
    assert.equal(paquet.tables.contrats_gardiennage.length, 3);

    await b.equipe.ouvrir();
    assert.equal(
      await b.equipe.importer(p1),
      'Synchronisation : 15 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.' +
        " 15 fiche(s) d'exemple reçue(s) : elles restent des exemples et partiront avec" +
        ' « Effacer les exemples ».',
    );
    assert.deepEqual(await tablesTriees(b.app.page), await tablesTriees(a.app.page));

    // Both sides edit the same record from version 1 to version 2.
    await renommerClient(a.app, PALMIERS, 'Palmiers côté siège');
    await a.equipe.ouvrir();
    const p2 = await a.equipe.exporter();
    await renommerClient(b.app, PALMIERS, 'Palmiers côté antenne');
    await b.equipe.ouvrir();
    assert.equal(
      await b.equipe.importer(p2),
      'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.',
    );

    const modale = new ModaleConflits(b.app.page);
    await modale.racine.waitFor();
    // The back action drops the pending conflicts; the same package brings them back.
    await b.app.retour();
    await modale.racine.waitFor({ state: 'detached' });
    assert.equal((await fiche(b.app.page, 'ex-module1-1')).nom_client, 'Palmiers côté antenne');
    assert.match(await b.equipe.importer(p2), /1 conflit\(s\) à arbitrer\.$/);
    await modale.racine.waitFor();
    assert.equal(await modale.titre(), 'Conflit de synchronisation (1 restant)');
    assert.equal(await modale.badge(), 'Conflit paquet local (.json)');
    const lignes = await modale.lignes();
    const surlignees = lignes.filter((l) => l[3]);
    assert.deepEqual(surlignees, [
      ['Client / Site gardé', 'Palmiers côté antenne', 'Palmiers côté siège', true],
    ]);
    assert.ok(lignes.length > 5);
    assert.ok(!lignes.some(([libelle]) => /op_uuid|modifie_le|version/.test(libelle)));
    assert.match(
      await modale.racine.locator('thead').innerText(),
      /Ma version locale \(v2\)\s+Version distante \/ Maître \(v2\)/,
    );

    await modale.garderLocale();
    await modale.racine.waitFor({ state: 'detached' });
    assert.equal(
      await b.equipe.message.innerText(),
      'Conflit résolu sur ex-module1 (version locale conservée).',
    );
    const gardee = await fiche(b.app.page, 'ex-module1-1');
    assert.equal(gardee.nom_client, 'Palmiers côté antenne');
    assert.equal(gardee.version_enregistrement, 3);
    assert.deepEqual((await journal(b.app.page)).at(-1), [
      'Antenne',
      'CONFLIT_RESOLU_LOCAL',
      'contrats_gardiennage:ex-module1-1',
      'version=3',
    ]);

    // The other way: the head office reaches version 3 too; the branch takes its version.
    await renommerClient(a.app, 'Palmiers côté siège', 'Palmiers siège bis');
    await a.equipe.ouvrir();
    const p3 = await a.equipe.exporter();
    assert.match(await b.equipe.importer(p3), /1 conflit\(s\) à arbitrer\.$/);
    await modale.racine.waitFor();
    await modale.prendreDistante();
    await modale.racine.waitFor({ state: 'detached' });
    assert.equal(
      await b.equipe.message.innerText(),
      'Conflit résolu sur ex-module1 (version distante appliquée).',
    );
    const prise = await fiche(b.app.page, 'ex-module1-1');
    assert.equal(prise.nom_client, 'Palmiers siège bis');
    assert.equal(prise.version_enregistrement, 4);
    assert.equal((await journal(b.app.page)).at(-1)[1], 'CONFLIT_RESOLU_DISTANT');
  });

  it('refuses a file that is not a package and changes nothing', async () => {
    const { b } = profils;
    await b.equipe.ouvrir();
    const avant = await tablesTriees(b.app.page);
    const faux = path.join(hote.maison, 'faux-paquet.json');
    await writeFile(faux, '{"tables": {"contrats_gardiennage": [');
    assert.equal(await b.equipe.importer(faux), 'Fichier de synchronisation invalide.');
    assert.deepEqual(await tablesTriees(b.app.page), avant);
  });
});

describe('sauvegarde chiffrée', () => {
  let hote;
  let navigateur;
  let app;

  before(async () => {
    hote = await demarrerHote();
    navigateur = await lancerNavigateur({ largeur: 1440, hauteur: 900 });
    app = await Application.ouvrir(navigateur.page, hote.url);
    await app.initialiser({ identifiant: 'Patron', structure: 'Garde Plus' });
  });

  after(async () => {
    await navigateur?.fermer();
    await hote?.arreter();
  });

  it('exports, and after a wipe restores every record and the settings', async () => {
    const page = app.page;
    await app.tableauDeBord.chargerExemples();
    await renommerClient(app, PALMIERS, 'Palmiers réels');
    const avant = await tablesTriees(page);

    await app.ouvrirParametres();
    const dialogue = new DialogueSauvegarde(page);
    await dialogue.ouvrirExport();
    await dialogue.valider('12345');
    assert.equal(
      await dialogue.erreur.innerText(),
      'La phrase secrète doit contenir au moins 6 caractères.',
    );
    await dialogue.phrase.pressSequentially('6');
    assert.equal(await dialogue.erreur.count(), 0);
    await dialogue.valider('phrase du siège');
    const message = await dialogue.attendreFermeture();
    assert.match(
      message,
      /^Sauvegarde chiffrée AES-256-GCM créée\. Fichier enregistré dans\u00a0: /,
    );
    const chemin = cheminDuMessage(message);
    assert.match(chemin, /sec-sauvegarde-\d+\.riviro\.json$/);
    const texte = await readFile(chemin, 'utf8');
    const enveloppe = JSON.parse(texte);
    // Two-space indentation, each byte array on one line.
    assert.equal(
      texte,
      JSON.stringify(enveloppe, null, 2).replace(/\[[\d,\s]*\]/g, (t) => t.replace(/\s/g, '')),
    );
    assert.deepEqual(
      [enveloppe.version, enveloppe.algorithme, enveloppe.kdf, enveloppe.iterations],
      [1, 'AES-256-GCM', 'PBKDF2-SHA-256', 600000],
    );
    assert.deepEqual([enveloppe.sel.length, enveloppe.iv.length], [16, 12]);
    assert.ok(!texte.includes('Palmiers'));

    // Wipe the records and change the settings.
    await page.getByTestId('parametres-entreprise').fill('Autre nom');
    await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
    await page.getByTestId('effacer-exemples').click();
    await page.getByTestId('btn-confirmer-effacer-exemples').click();
    await dialogue.messageParametres.getByText(/exemples supprimés/).waitFor();
    await page.evaluate(
      (tables) =>
        new Promise((resolve, reject) => {
          const o = window.indexedDB.open('riviro_com_riviro_zurovaro_zeriro');
          o.onsuccess = () => {
            const tx = o.result.transaction(tables, 'readwrite');
            for (const t of tables) tx.objectStore(t).clear();
            tx.oncomplete = () => {
              o.result.close();
              resolve();
            };
            tx.onerror = () => reject(tx.error);
          };
        }),
      TABLES,
    );
    await app.recharger();
    const vide = await tablesTriees(page);
    assert.ok(Object.values(vide).every((l) => l.length === 0));
    const journalAvant = await journal(page);

    // A wrong passphrase: the single message, nothing changed.
    await app.ouvrirParametres();
    await dialogue.ouvrirRestauration(chemin);
    assert.equal(await dialogue.racine.getAttribute('data-mode'), 'import');
    await dialogue.valider('phrase du siègE');
    await dialogue.erreur.waitFor({ timeout: 30000 });
    assert.equal(
      await dialogue.erreur.innerText(),
      'Phrase secrète incorrecte ou fichier de sauvegarde invalide.',
    );
    assert.deepEqual(await tablesTriees(page), vide);
    assert.deepEqual(await journal(page), journalAvant);

    await dialogue.valider('phrase du siège');
    const { lignes } = await dialogue.confirmation();
    assert.ok(
      lignes.every(([, sauvegarde, aujourdhui]) => sauvegarde === '3' && aujourdhui === '0'),
    );
    // No automatic backup here: the export of the current (empty) data is left unticked.
    await page.getByTestId('exporter-copie-restauration').uncheck();
    await dialogue.confirmer();
    assert.equal(
      await dialogue.attendreFermeture(),
      'Sauvegarde restaurée : 5 module(s), 15 fiche(s).',
    );
    assert.deepEqual(await tablesTriees(page), avant);
    assert.equal(await page.getByTestId('parametres-entreprise').inputValue(), 'Garde Plus');
    assert.deepEqual((await journal(page)).at(-1), [
      'Patron',
      'RESTAURATION_SAUVEGARDE',
      'base_locale',
      'tables=5;lignes=15',
    ]);
    await app.choisirDansBarreLaterale('accueil');
    assert.equal(await app.tableauDeBord.total(), 15);
    assert.equal(await app.tableauDeBord.titre(), 'Tableau de bord — Garde Plus');
  });

  it('closes the dialog with the back action and drops the passphrase', async () => {
    await app.ouvrirParametres();
    const dialogue = new DialogueSauvegarde(app.page);
    await dialogue.ouvrirExport();
    await dialogue.phrase.fill('secret typed');
    await app.retour();
    await dialogue.racine.waitFor({ state: 'detached' });
    assert.equal(await app.ecran(), 'parametres');
    await dialogue.ouvrirExport();
    assert.equal(await dialogue.phrase.inputValue(), '');
  });
});
