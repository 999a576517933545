// Restoring an encrypted backup over data made since, in real Chromium against the test host:
// what cannot be a backup is refused unread, the restore asks first with the backup's date and
// counts beside today's, keeps a copy of the current data, leaves deletion markers that say what
// it removed, and stops the Wi-Fi sharing instead of publishing the restored data.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readdir, readFile, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { CarteReseau } from './collaboration/pages.mjs';
import { EcranModule, ecrireFiches, lireTableBase, tombstones } from './module/pages.mjs';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { journal } from './securite/pages.mjs';
import { Application } from './shell/application.mjs';
import {
  CarteSauvegardesAuto,
  DialogueSauvegarde,
  cheminDuMessage,
} from './synchronisation/pages.mjs';

const PHRASE = 'phrase du siège';

describe('restauration d’une sauvegarde chiffrée', () => {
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

  it('refuses a file of random bytes at once, without opening the dialog', async () => {
    const page = app.page;
    await app.ouvrirParametres();
    const faux = path.join(hote.maison, 'aleatoire.riviro.json');
    await writeFile(faux, randomBytes(4 << 20));
    await page.getByTestId('fichier-sauvegarde').setInputFiles(faux);
    const dialogue = new DialogueSauvegarde(page);
    await dialogue.messageParametres
      .getByText('Phrase secrète incorrecte ou fichier de sauvegarde invalide.')
      .waitFor();
    assert.equal(await dialogue.racine.count(), 0);
  });

  let sauvegarde;

  it('asks with counts, keeps a copy, marks what it removes and publishes nothing', async () => {
    const page = app.page;
    await app.choisirDansBarreLaterale('accueil');
    await app.tableauDeBord.chargerExemples();
    await app.ouvrirParametres();
    const dialogue = new DialogueSauvegarde(page);
    await dialogue.ouvrirExport();
    await dialogue.valider(PHRASE);
    sauvegarde = cheminDuMessage(await dialogue.attendreFermeture());
    const avant = await lireTableBase(page, 'contrats_gardiennage');

    // Since the backup: a record made, one deleted, the Wi-Fi sharing started.
    const nouvelle = { ...avant[0], id: 'faite-depuis', op_uuid: 'op-depuis', est_exemple: false };
    await ecrireFiches(page, 'contrats_gardiennage', [nouvelle]);
    await app.recharger();
    await app.choisirDansBarreLaterale('module3');
    const ecran = new EcranModule(page, 'module3');
    await ecran.attendre();
    await ecran.ouvrirLigne('EQP-SEC-001');
    await ecran.supprimerFiche();
    await page.getByTestId('laterale-equipe').click();
    const reseau = new CarteReseau(page);
    await reseau.activer();

    // Cancelling the confirmation changes nothing.
    await app.ouvrirParametres();
    await dialogue.ouvrirRestauration(sauvegarde);
    await dialogue.valider(PHRASE);
    const { date, lignes } = await dialogue.confirmation();
    assert.match(date, /^Sauvegarde du \d\d\/\d\d\/\d{4} à \d\dh\d\d\.$/);
    assert.deepEqual(lignes.slice(0, 3), [
      ['Contrats & Factures', '3', '4'],
      ['Agents & Plannings', '3', '3'],
      ['Équipements & Tenues', '3', '2'],
    ]);
    assert.equal(await page.getByTestId('partage-restauration').count(), 1);
    await page.getByTestId('btn-annuler-sauvegarde').click();
    await dialogue.racine.waitFor({ state: 'detached' });
    assert.equal((await lireTableBase(page, 'contrats_gardiennage')).length, 4);

    // Confirmed: the current data exported first with the same passphrase, then restored.
    await dialogue.ouvrirRestauration(sauvegarde);
    await dialogue.valider(PHRASE);
    assert.ok(await page.getByTestId('exporter-copie-restauration').isChecked());
    await dialogue.confirmer();
    const message = await dialogue.attendreFermeture();
    assert.match(
      message,
      /^Sauvegarde restaurée\u00a0: 5 module\(s\), 15 fiche\(s\)\. Données d'avant la restauration\u00a0: Sauvegarde chiffrée AES-256-GCM créée\. Fichier enregistré dans\u00a0: /,
    );
    const copie = cheminDuMessage(message);
    assert.notEqual(copie, sauvegarde);
    assert.ok((await stat(copie)).size > 1000);
    assert.match(await readFile(copie, 'utf8'), /^\{\n {2}"version": 1,/);

    const ids = (await lireTableBase(page, 'contrats_gardiennage')).map((f) => f.id).sort();
    assert.deepEqual(ids, avant.map((f) => f.id).sort());
    assert.ok(await lireTableBase(page, 'stocks_equipements').then((l) => l.length === 3));
    // The record made since is marked deleted; the one brought back is not.
    const marques = (await tombstones(page)).map((t) => `${t.table}|${t.id}`);
    assert.ok(marques.includes('contrats_gardiennage|faite-depuis'));
    assert.ok(!marques.some((m) => m.startsWith('stocks_equipements|')));

    // The sharing was stopped before the restore, so nothing restored was published.
    const actions = (await journal(page)).map((e) => e[1]);
    assert.deepEqual(actions.slice(-2), ['ARRET_WIFI_LOCAL', 'RESTAURATION_SAUVEGARDE']);
    await page.getByTestId('laterale-equipe').click();
    await reseau.badge.getByText('Serveur Wi-Fi arrêté').waitFor();
  });

  it('keeps a fresh automatic backup of the current data when its passphrase is set', async () => {
    const page = app.page;
    await app.ouvrirParametres();
    const carte = new CarteSauvegardesAuto(page);
    await carte.choisirPhrase('phrase des rondes');
    await page.getByTestId('sauvegarder-maintenant').waitFor({ timeout: 30000 });
    const dialogue = new DialogueSauvegarde(page);
    await dialogue.ouvrirRestauration(sauvegarde);
    await dialogue.valider(PHRASE);
    await dialogue.confirmation();
    assert.match(
      await page.getByTestId('copie-restauration').innerText(),
      /^Une sauvegarde automatique des données actuelles sera d'abord enregistrée/,
    );
    await dialogue.confirmer();
    const message = await dialogue.attendreFermeture();
    const nom = /gardées dans «\u202f(sauvegarde-auto-[^»]+\.riviro\.json)\u202f»\.$/.exec(
      message,
    )?.[1];
    assert.ok(nom, message);
    const dossier = path.join(
      hote.maison,
      'Documents',
      'RIVIRO Securite Privee Pro',
      'Sauvegardes automatiques',
    );
    assert.ok((await readdir(dossier)).includes(nom));
  });
});
