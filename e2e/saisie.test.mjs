// Data entry as people type and click, in real Chromium against the test host: a number field
// entered with Tab or a click is replaced by what is typed; a double click or a second Enter
// on a saving button saves once; reopening the module from the menu leaves its form; back is
// ignored on the login screen; a database that cannot open ends the boot with a retry.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';
import { journal } from './securite/pages.mjs';
import { EcranModule, lireTableBase } from './module/pages.mjs';

const PIN = '482913';
const TABLE = 'contrats_gardiennage';

describe('saisie et enregistrement', () => {
  let session;
  let hote;
  let page;
  let app;
  let ecran;

  before(async () => {
    session = await ouvrirSession({ largeur: 1440, hauteur: 900 });
    ({ hote, page } = session);
    app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: PIN, pays: 'CG' });
    ecran = new EcranModule(page, 'module1');
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
  });

  after(async () => {
    await session?.fermer();
  });

  it('un montant atteint par Tab ou par un clic est remplacé par la frappe', async () => {
    const f = await ecran.ajouter();
    await f.taper('quantite', '2');
    await f.taper('prix_unitaire', '185000');
    await f.champ('nom_client').focus();
    assert.equal(await f.valeur('prix_unitaire'), '185\u202f000');

    for (const entrer of [
      () =>
        f
          .champ('quantite')
          .focus()
          .then(() => page.keyboard.press('Tab')),
      () =>
        f
          .champ('nom_client')
          .focus()
          .then(() => f.champ('prix_unitaire').click()),
    ]) {
      await entrer();
      // Focused, the field shows the number it will store, wholly selected.
      assert.equal(await f.valeur('prix_unitaire'), '185000');
      await f.champ('prix_unitaire').evaluate(
        (el) =>
          new Promise((ok, ko) => {
            const fin = Date.now() + 2000;
            const voir = () =>
              el.selectionStart === 0 && el.selectionEnd === el.value.length
                ? ok()
                : Date.now() > fin
                  ? ko(new Error(`sélection ${el.selectionStart}-${el.selectionEnd}`))
                  : setTimeout(voir, 20);
            voir();
          }),
      );
    }
    await page.keyboard.type('200 000');
    assert.equal(await f.valeur('prix_unitaire'), '200000');
    assert.equal(await f.valeur('montant_total'), '400\u202f000\u00a0FCFA');
    await page.keyboard.press('Tab');
    assert.equal(await f.valeur('prix_unitaire'), '200\u202f000');
    await f.annulerEtAbandonner();
  });

  it('un double clic ou un double Entrée enregistre une seule fiche', async () => {
    const creations = async () =>
      (await journal(page)).filter(([, action]) => action === 'CREATION').length;
    const avant = (await lireTableBase(page, TABLE)).length;
    const journalAvant = await creations();

    let f = await ecran.ajouter();
    await f.taper('nom_client', 'Double Clic');
    await f.taper('montant_verse', '0');
    await f.enregistrer.dblclick();
    await f.enregistrer.waitFor({ state: 'detached' });
    await ecran.attendreMessage('Enregistrement créé avec succès.');

    f = await ecran.ajouter();
    await f.taper('nom_client', 'Double Entrée');
    await f.taper('quantite', '1');
    await f.taper('prix_unitaire', '90000');
    await f.taper('montant_verse', '0');
    await f.champ('nom_client').press('Enter');
    await page.keyboard.press('Enter').catch(() => undefined);
    await f.enregistrer.waitFor({ state: 'detached' });

    const fiches = await lireTableBase(page, TABLE);
    assert.equal(fiches.length, avant + 2);
    assert.deepEqual(fiches.map((x) => x.nom_client).sort(), ['Double Clic', 'Double Entrée']);
    assert.equal(await creations(), journalAvant + 2);

    await ecran.ouvrirLigne('Double Clic');
    await page.getByTestId('supprimer-fiche-module1').click();
    await page.getByTestId('confirmer-suppression').dblclick();
    await ecran.attendreMessage('1 élément(s) supprimé(s) définitivement.');
    const suppressions = (await journal(page)).filter(([, a]) => a === 'SUPPRESSION_GROUPEE');
    assert.equal(suppressions.length, 1);
  });

  it('rouvrir le module depuis le menu quitte sa fiche et son formulaire', async () => {
    await ecran.ouvrirLigne('Double Entrée');
    await app.choisirDansBarreLaterale('module1');
    await ecran.liste.waitFor();
    assert.equal(await ecran.fiche().count(), 0);

    await ecran.ajouter();
    await app.choisirDansBarreLaterale('module1');
    await ecran.liste.waitFor();
    assert.equal(await ecran.formulaire.enregistrer.count(), 0);
  });

  it('le retour ne fait rien sur l’écran de connexion', async () => {
    await app.choisirDansBarreLaterale('aide');
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    await app.verrouiller();
    await app.retour();
    await app.retour();
    await app.deverrouiller('Patron', PIN);
    await app.testid('tableau-de-bord').waitFor();
    // The history kept across the lock is intact: back walks it as before (the help screen,
    // then the module opened before it).
    await app.retour();
    assert.equal(await app.ecran(), 'aide');
    await app.retour();
    assert.equal(await app.ecran(), 'module');
  });
});

describe('démarrage sans base de données', () => {
  let session;
  let hote;
  let navigateur;

  before(async () => {
    session = await ouvrirSession({ largeur: 390, hauteur: 844 });
    ({ hote, navigateur } = session);
  });

  after(async () => {
    await session?.fermer();
  });

  it('dit pourquoi en français et réessaie', async () => {
    const { page } = navigateur;
    // The page's database refuses to open, as a damaged or full profile does, until the test
    // lifts the fault.
    await page.addInitScript(() => {
      const ouvrir = window.indexedDB.open.bind(window.indexedDB);
      window.__panneBase = true;
      window.indexedDB.open = (...args) => {
        if (!window.__panneBase) return ouvrir(...args);
        const requete = new window.EventTarget();
        const panne = new window.DOMException(
          'Internal error opening backing store for indexedDB.open.',
          'UnknownError',
        );
        Object.assign(requete, { error: panne, result: undefined, readyState: 'done' });
        setTimeout(() => {
          if (requete.onerror) requete.addEventListener('error', requete.onerror);
          requete.dispatchEvent(new window.Event('error', { cancelable: true }));
        }, 10);
        return requete;
      };
    });
    const app = await Application.ouvrir(page, hote.url);
    const echec = app.testid('echec-demarrage');
    await echec.waitFor();
    const texte = await echec.innerText();
    assert.match(texte, /base de données locale ne peut pas être ouverte/);
    assert.doesNotMatch(texte, /Internal error|backing store|UnknownError/);

    await page.evaluate(() => {
      window.__panneBase = false;
    });
    await page.getByRole('button', { name: 'Réessayer' }).click();
    await app.testid('ecran-initialisation').waitFor();
  });

  it('une base qui ne répond jamais finit sur le même écran, au lieu du chargement sans fin', async () => {
    const page = await navigateur.contexte.newPage();
    // The open request never answers, as when another window holds the database, until the
    // test lifts the fault; the page's clock is moved past the boot's delay.
    await page.clock.install();
    await page.addInitScript(() => {
      const ouvrir = window.indexedDB.open.bind(window.indexedDB);
      window.__baseMuette = true;
      window.indexedDB.open = (...args) =>
        window.__baseMuette ? new window.EventTarget() : ouvrir(...args);
    });
    await page.goto(hote.url);
    const app = new Application(page);
    await page.getByText('Chargement de RIVIRO Sécurité Privée Pro...').waitFor();
    await page.clock.fastForward('00:30');
    const echec = app.testid('echec-demarrage');
    await echec.waitFor();
    assert.match(await echec.innerText(), /n'a pas répondu à temps/);

    await page.evaluate(() => {
      window.__baseMuette = false;
    });
    await page.getByRole('button', { name: 'Réessayer' }).click();
    await app.testid('ecran-initialisation').waitFor();
    await page.close();
  });
});
