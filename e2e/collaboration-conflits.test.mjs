// A version conflict still to settle outlives a reload, in real Chromium against the test host
// and its real collaboration server: on a phone reached through a ".local" name (not a secure
// context), where the conflict of a replayed offline change is the only copy of what its author
// typed, kept for that account only; and on the owner's computer, for a pulled phone change
// made from an older version than the one stored there.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { Application } from './shell/application.mjs';
import { ecrireFiches, lireTableBase } from './module/pages.mjs';
import {
  CarteReseau,
  attendreQue,
  contratStocke,
  EcranRejoindre,
  brancherMagasinProprietaire,
  collaborateur,
  ecrireBase,
  exposerSessionTelephone,
  lancerTelephone,
  soumettreSurTelephone,
} from './collaboration/pages.mjs';

const TABLE = 'contrats_gardiennage';
const NOM_HOTE = 'riviro-conflits.local';
const LONG = { timeout: 90000 };

describe('un conflit à arbitrer survit au rechargement de la page', () => {
  let hote;
  let page;
  let app;
  let carte;
  let port;
  const navigateurs = [];
  const erreurs = [];
  const comptes = {
    op: collaborateur({
      identifiant: 'op',
      nom: 'Opérateur Sall',
      role: 'operateur',
      pin: '135791',
      premierAcces: false,
    }),
    chef: collaborateur({
      identifiant: 'chef',
      nom: 'Chef de poste',
      role: 'gestionnaire',
      pin: '246810',
      premierAcces: false,
    }),
    lect: collaborateur({
      identifiant: 'lect',
      nom: 'Lecteur Ba',
      role: 'lecteur',
      pin: '975310',
      premierAcces: false,
    }),
  };
  const poste = '00000000-0000-4000-8000-000000000001';
  const agence = '00000000-0000-4000-8000-000000000002';
  const ficheMaitre = async (id) => (await lireTableBase(page, TABLE)).find((f) => f.id === id);
  const enregistrerChezMaitre = (id, nom_client) =>
    page.evaluate(
      ({ table, id, nom_client }) =>
        window.riviroProprietaire.enregistrer(table, { id, nom_client }),
      { table: TABLE, id, nom_client },
    );

  before(async () => {
    hote = await demarrerHote();
    const maitre = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
    navigateurs.push(maitre);
    page = maitre.page;
    page.on('pageerror', (e) => erreurs.push(`maître : ${e.message}`));
    app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'SN' });
    await ecrireFiches(page, TABLE, [
      contratStocke(poste, 'Poste Nord'),
      contratStocke(agence, 'Agence'),
    ]);
    await ecrireBase(page, 'comptes', Object.values(comptes));
    await app.recharger();
    await app.choisirDansBarreLaterale('equipe');
    carte = new CarteReseau(page);
    port = await carte.activer();
    await brancherMagasinProprietaire(page);
  });

  after(async () => {
    for (const n of navigateurs.reverse()) await n.fermer();
    await hote?.arreter();
    assert.deepEqual(erreurs, []);
  });

  it("on a phone: kept across reloads for its author only, until the server takes the phone's version", async () => {
    const telephone = await lancerTelephone(NOM_HOTE);
    navigateurs.push(telephone);
    const tel = telephone.page;
    tel.on('pageerror', (e) => erreurs.push(`téléphone : ${e.message}`));
    const rejoindre = new EcranRejoindre(tel);
    const connecter = async (identifiant, pin) => {
      await rejoindre.connexionDirecte(identifiant, pin);
      await tel.getByTestId('banniere-wifi-secondaire').waitFor(LONG);
    };
    await tel.goto(`http://${NOM_HOTE}:${port}/`);
    await connecter('op', '135791');
    await exposerSessionTelephone(tel);

    // Offline, the operator edits the record; meanwhile the owner edits it too.
    await carte.arreter();
    const hors = await soumettreSurTelephone(tel, {
      table: TABLE,
      id: poste,
      valeurs: { nom_client: 'Version du téléphone' },
    });
    assert.deepEqual([hors.ok, hors.horsLigne], [true, true], hors.message);
    await enregistrerChezMaitre(poste, 'Version du maître');
    assert.equal(await carte.activer(), port);

    // The replay meets the owner's version: the dialog; a reload keeps it, both versions shown.
    const dialogue = tel.getByTestId('modal-conflits-sync');
    const ligne = dialogue.getByTestId('ligne-conflit-nom_client');
    const erreur = dialogue.getByTestId('erreur-conflit');
    await dialogue.waitFor({ timeout: 30000 });
    await tel.reload();
    await ligne.waitFor(LONG);
    assert.match(await ligne.innerText(), /Version du téléphone\s+Version du maître/);
    assert.equal(await erreur.count(), 0);

    // Keeping the phone's version while the route fails: still first, with its reason, after
    // a reload too; the owner keeps his version meanwhile.
    const raison = 'Résolution impossible : Erreur interne du serveur Wi-Fi local.';
    await tel.route('**/api/wifi/mutate', (r) =>
      r.fulfill({
        status: 500,
        contentType: 'application/json',
        body: JSON.stringify({ ok: false, erreur: 'Erreur interne du serveur Wi-Fi local.' }),
      }),
    );
    await dialogue.getByTestId('btn-garder-locale').click();
    await erreur.getByText(raison).waitFor();
    await tel.reload();
    await erreur.getByText(raison).waitFor(LONG);
    assert.match(await ligne.innerText(), /Version du téléphone\s+Version du maître/);
    assert.equal((await ficheMaitre(poste)).nom_client, 'Version du maître');
    await tel.unroute('**/api/wifi/mutate');

    // Another account on this phone sees that something waits, not the conflict itself.
    await dialogue.getByTestId('btn-reporter-conflits').click();
    await tel.getByTestId('conflits-reportes-wifi').waitFor();
    await tel.getByTestId('btn-deconnexion-wifi').click();
    await connecter('chef', '246810');
    await tel
      .getByTestId('attente-autre-compte-wifi')
      .getByText('1 modification(s) de Opérateur Sall en attente sur cet appareil')
      .waitFor();
    assert.equal(await dialogue.count(), 0);
    assert.equal(await tel.getByTestId('conflits-reportes-wifi').count(), 0);
    await tel.getByTestId('btn-deconnexion-wifi').click();

    // Its author signs in again: the conflict is back, first, with its reason; now it goes.
    await connecter('op', '135791');
    await erreur.getByText(raison).waitFor();
    await dialogue.getByTestId('btn-garder-locale').click();
    await dialogue.waitFor({ state: 'detached' });
    await attendreQue(
      async () => (await ficheMaitre(poste)).nom_client === 'Version du téléphone',
      20000,
      'la version du téléphone chez le maître',
    );
    await tel.reload();
    await tel.getByTestId('banniere-wifi-secondaire').waitFor(LONG);
    await tel
      .getByTestId('statut-wifi-secondaire')
      .getByText(/^Connecté/)
      .waitFor();
    assert.equal(await dialogue.count(), 0);
    assert.equal(await tel.getByTestId('conflits-reportes-wifi').count(), 0);
    assert.equal(
      await tel.evaluate(() => window.localStorage.getItem('riviro-wifi-pending-conflicts')),
      '[]',
    );
  });

  it("on the owner's computer: a pulled change older than the stored version, kept until settled", async () => {
    const telephone = await lancerTelephone(NOM_HOTE);
    navigateurs.push(telephone);
    const tel = telephone.page;
    tel.on('pageerror', (e) => erreurs.push(`téléphone : ${e.message}`));
    await tel.goto(`http://${NOM_HOTE}:${port}/`);
    await new EcranRejoindre(tel).connexionDirecte('chef', '246810');
    await tel.getByTestId('banniere-wifi-secondaire').waitFor(LONG);
    await exposerSessionTelephone(tel);

    // The owner's new version has not reached the server yet (its publishing fails) when the
    // phone's change, made from the version before, is accepted there and then pulled.
    const publication = (r) =>
      /"commande":"maj_/.test(r.request().postData() ?? '')
        ? r.fulfill({ json: { ok: false, erreur: 'Publication suspendue.' } })
        : r.continue();
    await page.route('**/__riviro/invoke', publication);
    await enregistrerChezMaitre(agence, 'Agence du maître');
    const envoi = await soumettreSurTelephone(tel, {
      table: TABLE,
      id: agence,
      valeurs: { nom_client: 'Agence du téléphone' },
      base: 1,
    });
    assert.equal(envoi.ok, true, envoi.message);
    const dialogue = page.getByTestId('modal-conflits-sync');
    const ligne = dialogue.getByTestId('ligne-conflit-nom_client');
    await ligne.waitFor({ timeout: 20000 });
    assert.match(await ligne.innerText(), /Agence du maître\s+Agence du téléphone/);

    // Reloaded, the owner's window shows it again; once settled it is gone for good. A reader
    // signed in on that computer may not write records: it is not offered to him, and waits.
    await app.recharger();
    await ligne.waitFor({ timeout: 20000 });
    assert.match(await ligne.innerText(), /Agence du maître\s+Agence du téléphone/);
    await dialogue.getByTestId('btn-reporter-conflits').click();
    await app.verrouiller();
    await app.deverrouiller('lect', '975310');
    await page.waitForTimeout(1500);
    assert.equal(await dialogue.count(), 0);
    await app.verrouiller();
    await app.deverrouiller('Patron', '482913');
    await ligne.waitFor({ timeout: 20000 });
    await page.unroute('**/__riviro/invoke', publication);
    await dialogue.getByTestId('btn-prendre-distante').click();
    await dialogue.waitFor({ state: 'detached' });
    assert.equal((await ficheMaitre(agence)).nom_client, 'Agence du téléphone');
    await app.recharger();
    await page.waitForTimeout(2500); // a cycle, and the stored conflicts read back
    assert.equal(await dialogue.count(), 0);
  });
});
