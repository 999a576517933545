// The module screen and the record form in real Chromium against the test host, as a user
// works: create, find, sort, open, edit and delete a contract; drafts; rights per role; the
// remembered list context; the phone table.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';
import { journal } from './securite/pages.mjs';
import {
  ajouterCompte,
  ecrireFiches,
  EcranModule,
  lireTableBase,
  tombstones,
} from './module/pages.mjs';

const PIN = '482913';
const TABLE = 'contrats_gardiennage';

function aujourdhui() {
  const d = new Date();
  const deux = (n) => String(n).padStart(2, '0');
  return `${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${d.getFullYear()}`;
}

function contrat(i) {
  const jour = String((i % 28) + 1).padStart(2, '0');
  return {
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    op_uuid: `10000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    version_enregistrement: 1,
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: `2026-01-01T00:00:${String(i % 60).padStart(2, '0')}.${String(i).padStart(3, '0')}Z`,
    est_exemple: false,
    est_formation: false,
    numero_contrat: `LOT-${String(i).padStart(3, '0')}`,
    date_facture: `${jour}/10/2026`,
    date_echeance: `${jour}/11/2026`,
    nom_client: `Client lot ${i}`,
    type_prestation: 'Poste de nuit (18h–06h)',
    categorie_site: 'Bureaux / Entreprise / ONG',
    quantite: 1,
    prix_unitaire: 1000 * i,
    montant_total: 1000 * i,
    montant_verse: 0,
    reste_a_payer: 1000 * i,
    mode_paiement: 'Espèces',
    statut: i % 2 ? 'Actif — Facture payée' : 'Actif — Solde en attente',
  };
}

describe('écran de module et formulaire', () => {
  let session;
  let hote;
  let page;
  let app;
  let ecran;

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 800 });
    ({ hote, page } = session);
    app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: PIN, pays: 'SN' });
    ecran = new EcranModule(page, 'module1');
  });

  after(async () => {
    await session?.fermer();
  });

  it('crée, trouve, trie, ouvre, modifie puis supprime un contrat', async () => {
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    assert.equal(await ecran.compteur(), '0 élément');
    const f = await ecran.ajouter();
    assert.match(await f.valeur('numero_contrat'), /^SEC-CTR-\d{4}$/);
    assert.equal(await f.valeur('date_facture'), aujourdhui());
    assert.equal(await f.valeur('date_echeance'), aujourdhui());
    assert.equal(await f.valeur('type_prestation'), 'Gardiennage 24h/24 (Jour + Nuit)');
    assert.equal(await f.valeur('categorie_site'), 'Résidence / Villa privée');
    assert.equal(await f.valeur('mode_paiement'), 'Espèces');
    assert.equal(await f.valeur('statut'), 'Actif — Facture payée');
    assert.equal(await f.valeur('montant_total'), '0\u00a0FCFA');
    assert.equal(await f.valeur('reste_a_payer'), '0\u00a0FCFA');
    await f.taper('quantite', '2');
    await f.taper('prix_unitaire', '185 000');
    assert.equal(await f.valeur('montant_total'), '370\u202f000\u00a0FCFA');
    await f.taper('nom_client', 'Résidence Échéance Nord');
    await f.taper('montant_verse', '0');
    await f.valider();
    await ecran.attendreMessage('Enregistrement créé avec succès.');
    assert.equal(await ecran.compteur(), '1 élément');

    const second = await ecran.ajouter();
    await second.taper('numero_contrat', 'AAA-001');
    await second.taper('date_facture', '01/01/2025');
    await second.taper('nom_client', 'Autre client');
    await second.taper('quantite', '1');
    await second.taper('prix_unitaire', '1000');
    await second.taper('montant_verse', '0');
    await second.valider();

    await ecran.chercher('echeance');
    assert.equal(await ecran.compteur(), '1 élément');
    await ecran.chercher('');
    assert.equal(await ecran.entete('Date émission'), 'Date émission [Z-A]');
    await ecran.trierPar('Date émission');
    assert.equal(await ecran.entete('Date émission'), 'Date émission [A-Z]');
    assert.equal((await ecran.premieresCellules())[0], 'AAA-001');

    await ecran.ouvrirLigne('Résidence Échéance Nord');
    assert.match(await ecran.fiche().innerText(), /Version 1/);
    const edition = await ecran.modifierFiche();
    await edition.taper('nom_client', 'Résidence Échéance Sud');
    await edition.valider();
    await ecran.attendreMessage('Modifications enregistrées.');
    await ecran.ouvrirLigne('Résidence Échéance Sud');
    assert.match(await ecran.fiche().innerText(), /Version 2/);

    const [fiche] = (await lireTableBase(page, TABLE)).filter((x) => x.nom_client.endsWith('Sud'));
    await ecran.supprimerFiche();
    await ecran.attendreMessage('1 élément(s) supprimé(s) définitivement.');
    assert.equal(await ecran.compteur(), '1 élément');
    assert.ok((await tombstones(page)).some((t) => t.id === fiche.id && t.table === TABLE));
    const actions = (await journal(page)).map(([, action]) => action);
    assert.deepEqual(actions.slice(-4), [
      'CREATION',
      'CREATION',
      'MODIFICATION',
      'SUPPRESSION_GROUPEE',
    ]);
  });

  it('un brouillon abandonné revient au prochain « + »', async () => {
    let f = await ecran.ajouter();
    await f.taper('nom_client', 'Brouillon Plateau');
    await f.taper('quantite', '3');
    await f.annulerEtAbandonner();
    f = await ecran.ajouter();
    assert.equal(await f.valeur('nom_client'), 'Brouillon Plateau');
    assert.equal(await f.valeur('quantite'), '3');
    await f.annuler();
  });

  it('retrouve recherche, filtre, tri et défilement en revenant au module', async () => {
    await ecrireFiches(
      page,
      TABLE,
      Array.from({ length: 80 }, (_, i) => contrat(i + 1)),
    );
    await app.recharger();
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    await ecran.chercher('lot');
    await ecran.filtre.selectOption('Actif — Facture payée');
    await ecran.trierPar('Client / Site gardé');
    assert.equal(await ecran.compteur(), '40 éléments');
    await page.mouse.wheel(0, 900);
    await page.waitForFunction(() => window.scrollY > 500);
    const defilement = await page.evaluate(() => window.scrollY);

    await app.choisirDansBarreLaterale('module2');
    await page.getByTestId('module-module2').waitFor();
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    assert.equal(await ecran.recherche.inputValue(), 'lot');
    assert.equal(await ecran.filtre.inputValue(), 'Actif — Facture payée');
    assert.equal(await ecran.entete('Client / Site gardé'), 'Client / Site gardé [A-Z]');
    await page.waitForFunction((y) => Math.abs(window.scrollY - y) < 2, defilement);

    const avantFiche = await ecran.ouvrirLigne(/^Client lot 1$/);
    await ecran.retourListe();
    await page.waitForFunction((y) => Math.abs(window.scrollY - y) < 2, avantFiche);
  });

  it('sur un téléphone : colonnes courtes, ligne des totaux et feuille d’actions', async () => {
    await page.setViewportSize({ width: 390, height: 800 });
    await page.evaluate(() => window.scrollTo(0, 0));
    const entetes = await ecran.liste.locator('thead th').allInnerTexts();
    assert.deepEqual(entetes.slice(1, 4), ['Réf.', 'Date', 'Total facture']);
    const totaux = page.getByTestId('ligne-totaux-module1');
    assert.match(await totaux.innerText(), /Total \(40\)/);
    assert.match(await totaux.innerText(), /1\u202f600\u202f000\u00a0FCFA/);
    const feuille = await ecran.actionsLigne('LOT-001');
    assert.match(await feuille.innerText(), /Ouvrir la fiche détaillée/);
    await page.getByTestId('btn-fermer-actions-ligne').click();
    await feuille.waitFor({ state: 'detached' });
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it('un lecteur ne voit aucune commande d’écriture, un opérateur ne supprime pas', async () => {
    await ajouterCompte(page, { identifiant: 'lea', role: 'lecteur', pin: '111111' });
    await ajouterCompte(page, { identifiant: 'omar', role: 'operateur', pin: '222222' });
    for (const [identifiant, pin, lecteur] of [
      ['lea', '111111', true],
      ['omar', '222222', false],
    ]) {
      await app.verrouiller();
      await page.reload();
      await app.attendreDemarrage();
      await page.getByTestId('connexion-compte').selectOption(identifiant);
      await page.getByTestId('connexion-pin').fill(pin);
      await page.getByTestId('connexion-deverrouiller').click();
      await app.testid('tableau-de-bord').waitFor();
      await app.choisirDansBarreLaterale('module1');
      await ecran.attendre();
      await ecran.chercher('');
      const c = ecran.commandesEcriture();
      assert.equal(await c.ajouter.count(), lecteur ? 0 : 1);
      assert.equal(await c.importer.count(), lecteur ? 0 : 1);
      assert.equal((await c.crayon.count()) > 0, !lecteur);
      assert.equal((await ecran.compteur()).endsWith(' · Lecture seule'), lecteur);
      await ecran.lignes().first().getByRole('checkbox').check();
      await ecran.ouvrirLigne('LOT-');
      assert.equal(await c.supprimer.count(), 0);
      assert.equal(await page.getByTestId('modifier-fiche-module1').count(), lecteur ? 0 : 1);
      await ecran.retourListe();
    }
  });
});
