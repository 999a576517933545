// Automatic backups in real Chromium against the test host: a passphrase chosen once, the
// close-time backup the window asks for written through the host into the temporary HOME's
// Documents, checked from the settings, and restored into a wiped profile with the passphrase.
import assert from 'node:assert/strict';
import { readdir, readFile, symlink, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { lireTableBase } from './module/pages.mjs';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { Application } from './shell/application.mjs';
import { CarteSauvegardesAuto, DialogueSauvegarde } from './synchronisation/pages.mjs';

const TABLES = [
  'contrats_gardiennage',
  'agents_plannings',
  'stocks_equipements',
  'clients_sites',
  'caisse_zurovaro',
];
const PHRASE = 'phrase des rondes';

async function tablesTriees(page) {
  const tables = {};
  for (const t of TABLES) {
    tables[t] = (await lireTableBase(page, t)).sort((a, b) => (a.id < b.id ? -1 : 1));
  }
  return tables;
}

describe('sauvegardes automatiques', () => {
  let hote;
  const navigateurs = [];

  before(async () => {
    hote = await demarrerHote();
  });
  after(async () => {
    for (const n of navigateurs) await n.fermer();
    await hote?.arreter();
  });

  it('makes the close-time backup, checks it, and restores it into a wiped profile', async () => {
    const navigateur = await lancerNavigateur({ largeur: 1440, hauteur: 900 });
    navigateurs.push(navigateur);
    const page = navigateur.page;
    const app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', structure: 'Garde Plus' });

    // Until a passphrase is chosen the dashboard invites the owner to choose one.
    const bandeau = page.getByTestId('bandeau-sauvegarde-auto');
    assert.equal(await bandeau.getAttribute('data-etat'), 'a-configurer');
    assert.deepEqual(await page.evaluate(() => window.riviroAvantFermeture()), {
      etat: 'sans-phrase',
    });
    await app.tableauDeBord.chargerExemples();

    await bandeau.getByRole('button', { name: 'Choisir une phrase secrète' }).click();
    const carte = new CarteSauvegardesAuto(page);
    await carte.racine.waitFor();
    await carte.choisirPhrase('12345');
    assert.equal(
      await page.getByTestId('erreur-phrase-auto').innerText(),
      'La phrase secrète doit contenir au moins 6 caractères.',
    );
    await carte.choisirPhrase(PHRASE, 'phrase des ronde');
    assert.equal(
      await page.getByTestId('erreur-phrase-auto').innerText(),
      'Les deux phrases ne correspondent pas.',
    );
    await carte.choisirPhrase(PHRASE);
    await page.getByTestId('sauvegarder-maintenant').waitFor({ timeout: 30000 });
    // Only the derived key is kept: no trace of the phrase in the store.
    const meta = await lireTableBase(page, 'meta');
    assert.ok(!JSON.stringify(meta).includes(PHRASE));

    // What the window runs before closing.
    const resultat = await page.evaluate(() => window.riviroAvantFermeture());
    assert.equal(resultat.etat, 'faite');
    assert.equal(resultat.fiches, 15);
    const dossier = path.join(
      hote.maison,
      'Documents',
      'RIVIRO Securite Privee Pro',
      'Sauvegardes automatiques',
    );
    assert.deepEqual(await readdir(dossier), [resultat.nom]);
    assert.match(resultat.nom, /^sauvegarde-auto-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.riviro\.json$/);
    const fichier = path.join(dossier, resultat.nom);
    const texte = await readFile(fichier, 'utf8');
    assert.ok(!texte.includes('Palmiers'));
    // Within the hour, closing again writes nothing more.
    assert.equal((await page.evaluate(() => window.riviroAvantFermeture())).etat, 'inutile');

    await app.choisirDansBarreLaterale('accueil');
    assert.match(
      await bandeau.innerText(),
      /^Dernière sauvegarde\u00a0: \d\d\/\d\d\/\d{4} à \d\dh\d\d \(15 fiches\)$/,
    );
    assert.equal(await bandeau.getAttribute('data-etat'), 'ok');

    // "Vérifier": the intact file, then a truncated copy reported as damaged.
    const tronque = 'sauvegarde-auto-2026-01-05_09-00-00.riviro.json';
    await writeFile(path.join(dossier, tronque), texte.slice(0, Math.floor(texte.length / 2)));
    // A link named like a backup is neither listed nor read.
    const lien = 'sauvegarde-auto-2026-01-06_09-00-00.riviro.json';
    await symlink('/etc/passwd', path.join(dossier, lien));
    await app.ouvrirParametres();
    await carte.racine.waitFor();
    await carte.fichiers.nth(1).waitFor();
    assert.equal(await carte.fichiers.count(), 2);
    assert.equal(
      await carte.racine
        .locator(`[data-nom="${tronque}"]`)
        .getByTestId('verification-sauvegarde-auto')
        .innerText(),
      'Sauvegarde illisible : fichier endommagé ou incomplet.',
    );
    assert.equal(
      await carte.verifier(resultat.nom),
      'Sauvegarde intacte : 15 fiches, comme dans la base.',
    );
    assert.equal(
      await carte.verifier(tronque),
      'Sauvegarde illisible : fichier endommagé ou incomplet.',
    );
    const avant = await tablesTriees(page);

    // A new profile on a wiped computer: the manual restore with the passphrase.
    const autre = await lancerNavigateur({ largeur: 1440, hauteur: 900 });
    navigateurs.push(autre);
    const app2 = await Application.ouvrir(autre.page, hote.url);
    await app2.initialiser({ identifiant: 'Patron', structure: 'Nouveau poste' });
    await app2.ouvrirParametres();
    const dialogue = new DialogueSauvegarde(autre.page);
    await dialogue.ouvrirRestauration(fichier);
    await dialogue.valider(PHRASE);
    await autre.page.getByTestId('exporter-copie-restauration').uncheck();
    await dialogue.confirmer();
    assert.equal(
      await dialogue.attendreFermeture(),
      'Sauvegarde restaurée : 5 module(s), 15 fiche(s).',
    );
    assert.deepEqual(await tablesTriees(autre.page), avant);
    assert.equal(await autre.page.getByTestId('parametres-entreprise').inputValue(), 'Garde Plus');
  });
});
