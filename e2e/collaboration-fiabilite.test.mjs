// Team work over the office Wi-Fi never loses a change, in real Chromium against the test host
// and its real collaboration server; phones reach the owner's computer through a ".local" name
// (not a secure context). The server comes back on another port while phones hold queued
// changes; a conflict resolution that cannot be sent, or meets a newer version; the owner's save
// and a phone's save racing; phones joining while the owner invites; an offline change left by
// one account when another signs in; a collaborator's first access seen on the team screen.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { Application } from './shell/application.mjs';
import { journal } from './securite/pages.mjs';
import { EcranModule, ecrireFiches, lireTableBase } from './module/pages.mjs';
import { invitationsStockees } from './equipe/pages.mjs';
import {
  Banniere,
  CarteReseau,
  attendreQue,
  contratStocke,
  EcranRejoindre,
  PREMIER_ACCES,
  brancherMagasinProprietaire,
  champsContrat,
  collaborateur,
  ecrireBase,
  exposerSessionTelephone,
  lancerTelephone,
  occuperPort,
  soumettreSurTelephone,
} from './collaboration/pages.mjs';

const TABLE = 'contrats_gardiennage';
const NOM_HOTE = 'riviro-fiable.local';
const LONG = { timeout: 90000 };
const PREMIER_PORT = 47820;

let numero = 0;
/** A fresh record id, readable in failures. */
function nouvelId() {
  numero += 1;
  return `00000000-0000-4000-8000-${String(numero).padStart(12, '0')}`;
}

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

/** The record as the phone shows it (queue on top), or undefined. */
function vueTelephone(tel, id) {
  return tel.evaluate(
    ({ table, id }) => window.riviroSessionTelephone.lire().tables[table].find((f) => f.id === id),
    { table: TABLE, id },
  );
}

async function ficheMaitre(page, id) {
  return (await lireTableBase(page, TABLE)).find((f) => f.id === id);
}

describe('le travail en équipe sur le Wi-Fi ne perd aucune modification', () => {
  let hote;
  let maitre;
  let page;
  let carte;
  let port;
  const navigateurs = [];
  const erreurs = [];
  const comptes = {
    chef: collaborateur({
      identifiant: 'chef',
      nom: 'Chef de poste',
      role: 'gestionnaire',
      pin: '246810',
      premierAcces: false,
    }),
    op: collaborateur({
      identifiant: 'op',
      nom: 'Opérateur Sall',
      role: 'operateur',
      pin: '135791',
      premierAcces: false,
    }),
    lec: collaborateur({
      identifiant: 'lec',
      nom: 'Lecteur Ba',
      role: 'lecteur',
      pin: '975310',
      premierAcces: false,
    }),
  };
  for (const [identifiant, nom] of [
    ['awa', 'Awa Diop'],
    ['binta', 'Binta Fall'],
    ['codou', 'Codou Ndiaye'],
  ]) {
    comptes[identifiant] = collaborateur({
      identifiant,
      nom,
      role: 'operateur',
      pin: '111111',
      motDePasse: 'Initial1',
      premierAcces: true,
    });
  }
  const banque = nouvelId();

  async function telephone() {
    const t = await lancerTelephone(NOM_HOTE);
    navigateurs.push(t);
    t.page.on('pageerror', (e) => erreurs.push(`téléphone : ${e.message}`));
    return t;
  }

  /** A phone signed in with "Connexion directe", on the contracts list, its session exposed. */
  async function telephoneConnecte(identifiant, pin) {
    const t = await telephone();
    await t.page.goto(`http://${NOM_HOTE}:${port}/`);
    await new EcranRejoindre(t.page).connexionDirecte(identifiant, pin);
    await t.page.getByTestId('tableau-de-bord').waitFor(LONG);
    await exposerSessionTelephone(t.page);
    return t;
  }

  before(async () => {
    hote = await demarrerHote();
    maitre = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
    navigateurs.push(maitre);
    page = maitre.page;
    page.on('pageerror', (e) => erreurs.push(`maître : ${e.message}`));
    const app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'SN' });
    await ecrireFiches(page, TABLE, [contratStocke(banque, 'Banque Centrale')]);
    await ecrireBase(page, 'comptes', Object.values(comptes));
    await app.recharger();
    await app.choisirDansBarreLaterale('equipe');
    carte = new CarteReseau(page);
    // Another program holds the first port when sharing starts: the server takes the next one.
    const liberer = await occuperPort(PREMIER_PORT);
    port = await carte.activer();
    await liberer();
    assert.equal(port, PREMIER_PORT + 1);
    await brancherMagasinProprietaire(page);
  });

  after(async () => {
    for (const n of navigateurs.reverse()) await n.fermer();
    await hote?.arreter();
    assert.deepEqual(erreurs, []);
  });

  it('queued changes reach the server back on another port, once each, and the phone follows it', async () => {
    // Stopped and started again, the server comes back on the port it used last, now free.
    await carte.arreter();
    assert.equal(await carte.activer(), PREMIER_PORT + 1);

    const { page: tel } = await telephoneConnecte('chef', '246810');
    await carte.arreter();
    const ids = [nouvelId(), nouvelId(), nouvelId()];
    for (const [i, id] of ids.entries()) {
      const r = await soumettreSurTelephone(tel, {
        table: TABLE,
        id,
        valeurs: { nom_client: `Poste hors ligne ${i}` },
      });
      assert.deepEqual([r.ok, r.horsLigne], [true, true], r.message);
    }
    const banniere = new Banniere(tel);
    assert.equal(await banniere.compteur.innerText(), '· 3 opération(s) en attente');

    // Its port is taken meanwhile: the server comes back on the first port of the range.
    const liberer = await occuperPort(PREMIER_PORT + 1);
    port = await carte.activer();
    await liberer(); // the old port now refuses connections, as after a restart
    assert.equal(port, PREMIER_PORT);
    await tel.waitForURL((u) => u.port === String(PREMIER_PORT), { timeout: 60000 });
    await attendreQue(async () => new URL(tel.url()).hash === '', 20000, 'adresse sans relais');
    await tel.getByTestId('banniere-wifi-secondaire').waitFor(LONG);
    await tel
      .getByTestId('statut-wifi-secondaire')
      .getByText(/^Connecté au Wi-Fi équipe/)
      .waitFor();
    assert.equal(await banniere.compteur.count(), 0);
    assert.equal(
      await tel.evaluate(() => window.sessionStorage.getItem('riviro-wifi-secondary-token').length),
      64,
    );

    await attendreQue(async () => {
      const presentes = await lireTableBase(page, TABLE);
      return ids.every((id) => presentes.some((f) => f.id === id));
    });
    const fiches = await lireTableBase(page, TABLE);
    const creations = (await journal(page)).filter(([u, a]) => u === 'chef' && a === 'CREATION');
    for (const [i, id] of ids.entries()) {
      assert.equal(fiches.filter((f) => f.id === id).length, 1);
      assert.equal((await ficheMaitre(page, id)).nom_client, `Poste hors ligne ${i}`);
      assert.equal(creations.filter(([, , cible]) => cible === `${TABLE}:${id}`).length, 1);
    }
  });

  it('with no server in reach the phone says so plainly and keeps its change', async () => {
    const tel = navigateurs.at(-1).page;
    await exposerSessionTelephone(tel);
    await carte.arreter();
    const id = nouvelId();
    const r = await soumettreSurTelephone(tel, {
      table: TABLE,
      id,
      valeurs: { nom_client: 'Pendant la coupure' },
    });
    assert.equal(r.horsLigne, true);
    const avis = tel.getByTestId('avis-adresse-wifi');
    await avis
      .getByText(
        `L'appareil maître ne répond plus à l'adresse http://${NOM_HOTE}:${PREMIER_PORT} ni sur les ports voisins`,
        { exact: false },
      )
      .waitFor({ timeout: 60000 });
    assert.match(
      await avis.innerText(),
      /Vos 1 modification\(s\) en attente restent sur ce téléphone/,
    );
    assert.equal(await new Banniere(tel).compteur.innerText(), '· 1 opération(s) en attente');

    assert.equal(await carte.activer(), PREMIER_PORT);
    await attendreQue(
      async () => (await ficheMaitre(page, id))?.nom_client === 'Pendant la coupure',
    );
    await avis.waitFor({ state: 'detached', timeout: 20000 });
  });

  it('"Garder ma version locale" keeps the conflict when it cannot be sent, and meets a newer version', async () => {
    const tel = navigateurs.at(-1).page;
    const vue = await vueTelephone(tel, banque);
    await page.evaluate(
      ({ table, id }) =>
        window.riviroProprietaire.enregistrer(table, { id, nom_client: 'Maître 1' }),
      { table: TABLE, id: banque },
    );
    await attendreQue(async () => (await vueTelephone(tel, banque))?.nom_client === 'Maître 1');
    // The phone's form was opened on the version before the owner's edit.
    const envoi = await soumettreSurTelephone(tel, {
      table: TABLE,
      id: banque,
      valeurs: { nom_client: 'Téléphone' },
      base: vue.version_enregistrement,
    });
    assert.equal(envoi.conflit, true);
    const dialogue = tel.getByTestId('modal-conflits-sync');
    await dialogue.waitFor();
    const garder = dialogue.getByTestId('btn-garder-locale');
    const erreur = dialogue.getByTestId('erreur-conflit');

    // The route failing, the network cut, the server stopped: the conflict stays with the reason.
    await tel.route('**/api/wifi/mutate', (r) =>
      r.fulfill({
        status: 500,
        contentType: 'application/json',
        body: JSON.stringify({ ok: false, erreur: 'Erreur interne du serveur Wi-Fi local.' }),
      }),
    );
    await garder.click();
    await erreur
      .getByText('Résolution impossible : Erreur interne du serveur Wi-Fi local.')
      .waitFor();
    await tel.unroute('**/api/wifi/mutate');
    await tel.route('**/api/wifi/mutate', (r) => r.abort('internetdisconnected'));
    await garder.click();
    await erreur.getByText(/^Résolution impossible\u00a0: Appareil maître injoignable/).waitFor();
    await tel.unroute('**/api/wifi/mutate');
    await carte.arreter();
    await garder.click();
    await erreur.getByText(/^Résolution impossible\u00a0: Appareil maître injoignable/).waitFor();
    assert.equal(await dialogue.isVisible(), true);
    assert.equal((await ficheMaitre(page, banque)).nom_client, 'Maître 1');
    assert.equal(await carte.activer(), PREMIER_PORT);

    // The owner saves again while the dialog is open: keeping the phone's version is a new
    // conflict, shown with the newest values, never an overwrite.
    await page.evaluate(
      ({ table, id }) =>
        window.riviroProprietaire.enregistrer(table, { id, nom_client: 'Maître 2' }),
      { table: TABLE, id: banque },
    );
    await attendreQue(async () => (await vueTelephone(tel, banque))?.nom_client === 'Maître 2');
    await garder.click();
    await erreur
      .getByText(/a encore été modifiée sur l'appareil maître pendant votre choix/)
      .waitFor();
    assert.match(
      await dialogue.getByTestId('ligne-conflit-nom_client').innerText(),
      /Téléphone\s+Maître 2/,
    );
    assert.equal((await ficheMaitre(page, banque)).nom_client, 'Maître 2');

    await garder.click();
    await dialogue.waitFor({ state: 'detached' });
    await attendreQue(async () => (await ficheMaitre(page, banque)).nom_client === 'Téléphone');
  });

  it("the owner's save and a phone's save 0 to 2 s apart: 20 times, never a silent loss", async () => {
    const tel = navigateurs.at(-1).page;
    await page.getByTestId('laterale-module1').click();
    const liste = new EcranModule(page, 'module1');
    await liste.attendre();
    const vus = { formulaire: 0, maitre: 0, telephone: 0 };
    for (let i = 0; i < 20; i++) {
      const id = nouvelId();
      const nom = `Base ${String(i).padStart(2, '0')}`;
      const cree = await soumettreSurTelephone(tel, {
        table: TABLE,
        id,
        valeurs: champsContrat(nom),
      });
      assert.equal(cree.ok, true, cree.message);
      await liste.liste.getByText(nom).waitFor({ timeout: 15000 });
      // Both open the record: the phone's form holds the version it shows now.
      await attendreQue(async () => (await vueTelephone(tel, id)) !== undefined);
      const ouverte = (await vueTelephone(tel, id)).version_enregistrement;
      await liste.ouvrirLigne(nom);
      const formulaire = await liste.modifierFiche();
      await formulaire.taper('nom_client', `Maître ${i}`);

      const ecart = Math.floor(Math.random() * 2000);
      const telephoneDabord = i % 2 === 0;
      const envoiTelephone = () =>
        soumettreSurTelephone(tel, {
          table: TABLE,
          id,
          valeurs: { nom_client: `Téléphone ${i}` },
          base: ouverte,
        });
      let envoi;
      if (telephoneDabord) {
        envoi = await envoiTelephone();
        await attendre(ecart);
        await formulaire.enregistrer.click();
      } else {
        await formulaire.enregistrer.click();
        await attendre(ecart);
        envoi = await envoiTelephone();
      }

      // Whichever save lost the race is shown in a dialog; its answer decides the outcome.
      let attendu = null;
      const fin = Date.now() + 20000;
      while (attendu === null) {
        assert.ok(Date.now() < fin, `essai ${i} (${ecart} ms) : aucune boîte de dialogue`);
        if (await page.getByTestId('modal-conflit-formulaire').isVisible()) {
          await page.getByTestId('btn-garder-ma-saisie').click();
          attendu = `Maître ${i}`;
          vus.formulaire += 1;
        } else if (await page.getByTestId('modal-conflits-sync').isVisible()) {
          const garderMaitre = i % 4 < 2;
          await page
            .getByTestId(garderMaitre ? 'btn-garder-locale' : 'btn-prendre-distante')
            .click();
          await page.getByTestId('modal-conflits-sync').waitFor({ state: 'detached' });
          attendu = garderMaitre ? `Maître ${i}` : `Téléphone ${i}`;
          vus.maitre += 1;
        } else if (envoi.conflit && (await tel.getByTestId('modal-conflits-sync').isVisible())) {
          await tel.getByTestId('btn-prendre-distante').click();
          await tel.getByTestId('modal-conflits-sync').waitFor({ state: 'detached' });
          attendu = `Maître ${i}`;
          vus.telephone += 1;
        } else {
          await attendre(200);
        }
      }
      await formulaire.enregistrer.waitFor({ state: 'detached' });
      await attendreQue(
        async () => {
          if ((await ficheMaitre(page, id)).nom_client !== attendu) return false;
          if ((await vueTelephone(tel, id))?.nom_client === attendu) return true;
          await tel.evaluate(() => window.riviroSessionTelephone.sonder()); // the next poll now
          return false;
        },
        20000,
        `essai ${i} (${ecart} ms, ${telephoneDabord ? 'téléphone' : 'maître'} d'abord)`,
      );
      const retour = page.getByRole('button', { name: 'Retour à la liste' });
      if (await retour.isVisible()) await liste.retourListe();
    }
    // Both orders were met, and at least two of the three dialogs.
    assert.ok(Object.values(vus).filter((n) => n > 0).length >= 2, JSON.stringify(vus));
  });

  it('two phones joining while the owner invites a third: no invitation is lost', async () => {
    await page.getByTestId('laterale-equipe').click();
    const inviter = async (identifiant) => {
      const avant = await page.getByTestId('ecran-equipe').getAttribute('data-messages');
      await page.getByTestId(`inviter-${identifiant}`).click();
      await page.waitForFunction(
        (n) => document.querySelector('[data-testid="ecran-equipe"]')?.dataset.messages !== n,
        avant,
      );
      return /code (\d{6})\.$/.exec(await carte.message.innerText())[1];
    };
    const codeAwa = await inviter('awa');
    const codeBinta = await inviter('binta');
    const [a, b] = [await telephone(), await telephone()];
    for (const [t, code] of [
      [a, codeAwa],
      [b, codeBinta],
    ]) {
      await t.page.goto(`http://${NOM_HOTE}:${port}/rejoindre-equipe?invite=${code}`);
      await new EcranRejoindre(t.page).racine.waitFor();
    }
    // Both codes checked, and the third invitation made, at the same moment.
    const [codeCodou] = await Promise.all([
      inviter('codou'),
      new EcranRejoindre(a.page).validerCode(),
      new EcranRejoindre(b.page).validerCode(),
    ]);
    await attendre(2500); // a cycle pulls the two reservations
    const c = await telephone();
    await c.page.goto(`http://${NOM_HOTE}:${port}/rejoindre-equipe?invite=${codeCodou}`);
    const rejoindre = new EcranRejoindre(c.page);
    await rejoindre.validerCode();
    assert.match(await rejoindre.info.innerText(), /^Invitation validée pour Codou Ndiaye\./);
    await attendreQue(async () => {
      const statuts = Object.fromEntries(
        (await invitationsStockees(page)).map((i) => [i.code, i.statut]),
      );
      return [codeAwa, codeBinta, codeCodou].every((code) => statuts[code] === 'reservee');
    });
  });

  it("a collaborator's first access shows on the open team screen within one cycle", async () => {
    const ligne = page.getByTestId('compte-awa');
    assert.match(await ligne.innerText(), /À personnaliser/);
    const t = navigateurs.find((n) => n.page.url().includes('invite='));
    const rejoindre = new EcranRejoindre(t.page);
    await rejoindre.remplir(PREMIER_ACCES);
    await rejoindre.connecter();
    await t.page.getByTestId('tableau-de-bord').waitFor(LONG);
    await ligne.getByText('Personnalisé').waitFor({ timeout: 10000 });
  });

  it("an operator's offline changes wait for that operator: a reader signing in sees them, sends nothing", async () => {
    const t = await telephoneConnecte('op', '135791');
    const tel = t.page;
    const banniere = new Banniere(tel);
    await carte.arreter();
    const id = nouvelId();
    const cree = await soumettreSurTelephone(tel, {
      table: TABLE,
      id,
      valeurs: { nom_client: "Ronde de l'opérateur" },
    });
    assert.equal(cree.horsLigne, true);
    // An operator may not delete: the server will refuse this one at the replay.
    const suppression = await soumettreSurTelephone(tel, {
      table: TABLE,
      type: 'delete',
      id: banque,
    });
    assert.equal(suppression.horsLigne, true);
    await tel.getByTestId('btn-deconnexion-wifi').click();
    const rejoindre = new EcranRejoindre(tel);
    await rejoindre.racine.waitFor();

    // Without the network, signing in says so (not "account not found").
    await t.contexte.setOffline(true);
    await rejoindre.connexionDirecte('lec', '975310');
    await rejoindre.erreur
      .getByText("Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.")
      .waitFor();
    await t.contexte.setOffline(false);

    assert.equal(await carte.activer(), PREMIER_PORT);
    await rejoindre.connecter();
    await tel.getByTestId('tableau-de-bord').waitFor(LONG);
    await tel
      .getByTestId('attente-autre-compte-wifi')
      .getByText('2 modification(s) de Opérateur Sall en attente sur cet appareil')
      .waitFor();
    assert.equal(await banniere.compteur.count(), 0);
    await attendre(9000); // two polls
    assert.equal(await ficheMaitre(page, id), undefined);
    assert.ok((await ficheMaitre(page, banque)) !== undefined);
    assert.equal((await journal(page)).filter(([u]) => u === 'lec').length, 0);

    await tel.getByTestId('btn-deconnexion-wifi').click();
    await rejoindre.connexionDirecte('op', '135791');
    await tel.getByTestId('tableau-de-bord').waitFor(LONG);
    await attendreQue(
      async () => (await ficheMaitre(page, id))?.nom_client === "Ronde de l'opérateur",
    );
    assert.deepEqual(
      (await journal(page))
        .filter(([, , cible]) => cible === `${TABLE}:${id}`)
        .map(([u, a]) => [u, a]),
      [['op', 'CREATION']],
    );
    // The refused deletion stays in sight with the server's reason until it is discarded.
    const refus = tel.getByTestId('refus-wifi');
    await refus.waitFor();
    await tel.getByTestId('resume-refus-wifi').click();
    assert.equal(
      await tel.getByTestId('raison-refus-wifi').innerText(),
      'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.',
    );
    await tel.getByTestId('btn-ecarter-refus-wifi').click();
    await refus.waitFor({ state: 'detached' });
    assert.ok((await ficheMaitre(page, banque)) !== undefined);
  });
});
