// Team work over the office Wi-Fi in real Chromium: the owner's window on the test host shares
// its data through the real collaboration server; phones open it through a ".local" name, so
// that their page is not a secure context (no Web Crypto), join, log in, read and write.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { Application } from './shell/application.mjs';
import { journal } from './securite/pages.mjs';
import { EcranModule, ecrireFiches, lireTableBase } from './module/pages.mjs';
import {
  Banniere,
  CarteReseau,
  EcranRejoindre,
  champsContrat,
  collaborateur,
  ecrireBase,
  invitation,
} from './collaboration/pages.mjs';

const TABLE = 'contrats_gardiennage';
const NOM_HOTE = 'riviro-maitre.local';
const LONG = { timeout: 90000 };

function contrat(i, nom) {
  return {
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    op_uuid: `10000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    version_enregistrement: 1,
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: '2026-01-01T00:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    ...champsContrat(nom, i),
  };
}

// A second device on the office network, wide enough for the desktop table the page objects drive
// (the phone layout is covered by the module's own tests).
async function lancerTelephone() {
  return lancerNavigateur({
    largeur: 1280,
    hauteur: 800,
    arguments: [`--host-resolver-rules=MAP ${NOM_HOTE} 127.0.0.1`],
  });
}

/** Polls a condition checked from the test (a page function returning a promise is not awaited). */
async function attendreQue(condition, delaiMs = 15000) {
  const fin = Date.now() + delaiMs;
  while (!(await condition())) {
    if (Date.now() > fin) throw new Error('condition non remplie à temps');
    await new Promise((r) => setTimeout(r, 300));
  }
}

async function attendreDans(page, testid, texte, options = LONG) {
  await page.getByTestId(testid).getByText(texte).first().waitFor(options);
}

describe('travail en équipe sur le Wi-Fi local', () => {
  let hote;
  let maitre;
  let telephone;
  let lecteur;
  let page;
  let tel;
  let port;
  let carte;
  const erreurs = [];
  const agent = collaborateur({
    identifiant: 'agent.dupont',
    nom: 'Agent Dupont',
    role: 'operateur',
    pin: '111111',
    motDePasse: 'Initial1',
    premierAcces: true,
  });
  const mia = collaborateur({
    identifiant: 'mia',
    nom: 'Mia Lecteur',
    role: 'lecteur',
    pin: '222222',
    premierAcces: false,
  });

  before(async () => {
    hote = await demarrerHote();
    maitre = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
    page = maitre.page;
    page.on('pageerror', (e) => erreurs.push(`maître : ${e.message}`));
    const app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'SN' });
    await ecrireFiches(page, TABLE, [contrat(1, 'Banque Centrale'), contrat(2, 'Clinique Sud')]);
    await ecrireBase(page, 'comptes', [agent, mia]);
    await ecrireBase(page, 'meta', [
      { cle: 'invitations_equipe', valeur: [invitation(agent, '482917')] },
    ]);
    await app.recharger();
    await app.choisirDansBarreLaterale('equipe');
    carte = new CarteReseau(page);
    port = await carte.activer();
    telephone = await lancerTelephone();
    tel = telephone.page;
    tel.on('pageerror', (e) => erreurs.push(`téléphone : ${e.message}`));
  });

  after(async () => {
    await telephone?.fermer();
    await lecteur?.fermer();
    await maitre?.fermer();
    await hote?.arreter();
    assert.deepEqual(erreurs, []);
  });

  it('a phone joins with the invitation link, personalises its access and sees the records', async () => {
    assert.match(await carte.message.innerText(), /^Partage Wi-Fi local actif sur http:\/\//);
    await tel.goto(`http://${NOM_HOTE}:${port}/rejoindre-equipe?invite=482917`);
    const rejoindre = new EcranRejoindre(tel);
    await rejoindre.racine.waitFor();
    assert.deepEqual(
      await tel.evaluate(() => [window.isSecureContext, typeof window.crypto.subtle]),
      [false, 'undefined'],
    );
    assert.equal(await rejoindre.champ('wifi-input-code').inputValue(), '482917');
    await rejoindre.validerCode();
    assert.equal(
      await rejoindre.info.innerText(),
      'Invitation validée pour Agent Dupont. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
    );
    await rejoindre.remplir({
      'wifi-login-mdp': 'Initial1',
      'wifi-login-pin': '111111',
      'wifi-new-mdp': 'Perso2026',
      'wifi-new-mdp-confirm': 'Perso2026',
      'wifi-new-pin': '111111',
      'wifi-new-pin-confirm': '111111',
    });
    await rejoindre.connecter();
    assert.equal(
      await rejoindre.erreur.innerText(),
      'Choisissez un PIN personnel différent du PIN initial.',
    );
    await rejoindre.remplir({ 'wifi-new-pin': '935172', 'wifi-new-pin-confirm': '935172' });
    await rejoindre.connecter();
    await tel
      .getByTestId('btn-connexion-collaborateur-wifi')
      .getByText('Authentification sécurisée...')
      .waitFor();
    await tel.getByTestId('tableau-de-bord').waitFor(LONG);

    const banniere = new Banniere(tel);
    assert.equal(
      await banniere.statut.innerText(),
      'Connecté au Wi-Fi équipe · Agent Dupont (Opérateur)',
    );
    await tel.getByTestId('acces-module1').click();
    const ecran = new EcranModule(tel, 'module1');
    await ecran.attendre();
    assert.equal(await ecran.compteur(), '2 éléments');
    assert.equal(
      await tel.evaluate(() => window.sessionStorage.getItem('riviro-wifi-secondary-token').length),
      64,
    );

    // The owner's store receives the personalised account at the next cycle.
    await attendreQue(async () =>
      (await lireTableBase(page, 'comptes')).some(
        (c) => c.identifiant === 'agent.dupont' && c.premier_acces === false,
      ),
    );
    await carte.lignes().first().waitFor(LONG);
    assert.match(await carte.lignes().first().innerText(), /Agent Dupont \(agent\.dupont\)/);
  });

  it('a record created and one edited on the phone reach the open list and the journal of the owner', async () => {
    await page.getByTestId('laterale-module1').click();
    const maitreEcran = new EcranModule(page, 'module1');
    await maitreEcran.attendre();

    const ecran = new EcranModule(tel, 'module1');
    const f = await ecran.ajouter();
    await f.taper('nom_client', 'Site du collaborateur');
    await f.taper('quantite', '2');
    await f.taper('prix_unitaire', '25000');
    await f.taper('montant_verse', '0');
    await f.valider();
    await ecran.attendreMessage('Enregistrement créé avec succès.');

    await ecran.ouvrirLigne('Clinique Sud');
    const edition = await ecran.modifierFiche();
    await edition.taper('nom_client', 'Clinique Sud rénovée');
    await edition.valider();

    await maitreEcran.liste.getByText('Site du collaborateur').waitFor({ timeout: 15000 });
    await maitreEcran.liste.getByText('Clinique Sud rénovée').waitFor({ timeout: 15000 });
    const entrees = (await journal(page)).filter(([u]) => u === 'agent.dupont');
    assert.deepEqual(
      entrees.map(([, action]) => action),
      ['CREATION', 'MODIFICATION'],
    );
  });

  it('the second of two devices editing the same record gets the version conflict', async () => {
    const ecran = new EcranModule(tel, 'module1');
    await ecran.retourListe().catch(() => undefined);
    await ecran.ouvrirLigne('Banque Centrale');
    const surTelephone = await ecran.modifierFiche();

    const maitreEcran = new EcranModule(page, 'module1');
    await maitreEcran.ouvrirLigne('Banque Centrale');
    const surMaitre = await maitreEcran.modifierFiche();
    await surMaitre.taper('nom_client', 'Banque Centrale (maître)');
    await surMaitre.valider();
    // The owner's change is published at once; the phone then saves from the older version.
    await tel.waitForTimeout(1500);
    await surTelephone.taper('nom_client', 'Banque Centrale (téléphone)');
    await surTelephone.enregistrer.click();
    await ecran.attendreMessage(
      'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.',
    );

    // The conflict dialog compares both versions; keeping the phone's forces it on the server.
    const dialogue = tel.getByTestId('modal-conflits-sync');
    await dialogue.waitFor();
    assert.equal(
      await dialogue.getByTestId('ligne-conflit-nom_client').getAttribute('data-difference'),
      'oui',
    );
    await dialogue.getByTestId('btn-garder-locale').click();
    await dialogue.waitFor({ state: 'detached' });
    await maitreEcran.retourListe().catch(() => undefined);
    await maitreEcran.liste.getByText('Banque Centrale (téléphone)').waitFor({ timeout: 15000 });
  });

  it('a reader is refused writing, on the screen and by the server', async () => {
    lecteur = await lancerTelephone();
    const p = lecteur.page;
    p.on('pageerror', (e) => erreurs.push(`lecteur : ${e.message}`));
    await p.goto(`http://${NOM_HOTE}:${port}/`);
    await new EcranRejoindre(p).connexionDirecte('Mia', '222222');
    await p.getByTestId('tableau-de-bord').waitFor(LONG);
    await p.getByTestId('acces-module1').click();
    const ecran = new EcranModule(p, 'module1');
    await ecran.attendre();
    assert.equal(await p.getByTestId('ajouter-module1').count(), 0);
    const refus = await p.evaluate(async () => {
      const token = window.sessionStorage.getItem('riviro-wifi-secondary-token');
      const r = await fetch('/api/wifi/mutate', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
        body: JSON.stringify({
          op_uuid: 'op-lecteur',
          type: 'upsert',
          table: 'contrats_gardiennage',
          record: { id: 'x' },
        }),
      });
      return [r.status, (await r.json()).erreur];
    });
    assert.deepEqual(refus, [403, 'Rôle Lecteur : accès strictement en lecture seule.']);
  });

  it('a change made while the server is stopped waits in the queue and arrives once it is back', async () => {
    await page.getByTestId('laterale-equipe').click();
    await carte.arreter();
    const ecran = new EcranModule(tel, 'module1');
    await ecran.retourListe().catch(() => undefined);
    const f = await ecran.ajouter();
    await f.taper('nom_client', 'Poste hors ligne');
    await f.taper('quantite', '1');
    await f.taper('prix_unitaire', '9000');
    await f.taper('montant_verse', '0');
    await f.valider();
    await ecran.attendreMessage(
      'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.',
    );
    const banniere = new Banniere(tel);
    assert.match(await banniere.statut.innerText(), /^Hors ligne \(brouillons locaux actifs\)/);
    assert.equal(await banniere.compteur.innerText(), '· 1 opération(s) en attente');
    await ecran.liste.getByText('Poste hors ligne').first().waitFor();

    assert.equal(await carte.activer(), port);
    await banniere.compteur.waitFor({ state: 'detached', timeout: 20000 });
    await attendreDans(tel, 'statut-wifi-secondaire', /^Connecté au Wi-Fi équipe/);
    await attendreQue(async () =>
      (await lireTableBase(page, TABLE)).some((f) => f.nom_client === 'Poste hors ligne'),
    );
  });

  it('the owner saving a form over a record a collaborator changed meanwhile gets the choice', async () => {
    await page.getByTestId('laterale-module1').click();
    const maitreEcran = new EcranModule(page, 'module1');
    await maitreEcran.attendre();
    await maitreEcran.ouvrirLigne('Clinique Sud rénovée');
    const surMaitre = await maitreEcran.modifierFiche();

    const ecran = new EcranModule(tel, 'module1');
    await ecran.retourListe().catch(() => undefined);
    await ecran.ouvrirLigne('Clinique Sud rénovée');
    const surTelephone = await ecran.modifierFiche();
    await surTelephone.taper('nom_client', 'Clinique Sud (terrain)');
    await surTelephone.valider();
    // The owner's store holds the phone's version before the owner saves over it.
    await attendreQue(async () =>
      (await lireTableBase(page, TABLE)).some((f) => f.nom_client === 'Clinique Sud (terrain)'),
    );

    await surMaitre.taper('nom_client', 'Clinique Sud (bureau)');
    await surMaitre.enregistrer.click();
    await page.getByTestId('modal-conflit-formulaire').waitFor();
    const comparaison = await page.getByTestId('comparaison-conflit-formulaire').innerText();
    assert.match(comparaison, /Clinique Sud \(terrain\)\s+Clinique Sud \(bureau\)/);
    await page.getByTestId('btn-garder-ma-saisie').click();
    await surMaitre.enregistrer.waitFor({ state: 'detached' });
    const [fiche] = (await lireTableBase(page, TABLE)).filter((f) => f.id === contrat(2).id);
    assert.equal(fiche.nom_client, 'Clinique Sud (bureau)');
    assert.equal(fiche.version_enregistrement, 4);
  });

  it('the owner revokes the phone, which lands on the join screen with the reason', async () => {
    await page.getByTestId('laterale-equipe').click();
    await carte.lignes().filter({ hasText: 'agent.dupont' }).first().waitFor(LONG);
    await carte
      .lignes()
      .filter({ hasText: 'agent.dupont' })
      .getByTestId('btn-revoquer-appareil-wifi')
      .click();
    await carte.message
      .getByText(
        /^Appareil «\u202fagent\.dupont \(.+\)\u202f» déconnecté et révoqué immédiatement\.$/,
      )
      .waitFor();
    const rejoindre = new EcranRejoindre(tel);
    await rejoindre.racine.waitFor({ timeout: 15000 });
    assert.equal(await rejoindre.erreur.innerText(), 'Session révoquée par le Propriétaire.');
    const actions = (await journal(page)).map(([, action]) => action);
    assert.ok(actions.includes('REVOCATION_APPAREIL_WIFI'));
    assert.ok(actions.includes('DEMARRAGE_WIFI_LOCAL') && actions.includes('ARRET_WIFI_LOCAL'));
    assert.ok((await lireTableBase(page, TABLE)).length >= 4);
  });
});
