// Invoicing in real Chromium against the test host, as the accountant works: a month billed
// from the preview, a partial payment with its cash-book entry, a credit note, the receivables
// screen and its A4 PDF read back with pdftotext, the three reminder letters; and a run of 300
// contracts whose page is killed in the middle, then started again.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';
import { journal } from './securite/pages.mjs';
import { EcranModule, ecrireFiches, lireTableBase } from './module/pages.mjs';
import {
  DialogueFacturerMois,
  EcranCreances,
  VoletFacture,
  cheminEnregistre,
  montant,
  textePdf,
} from './facturation/pages.mjs';

const PIN = '482913';
const T1 = 'contrats_gardiennage';
const T5 = 'caisse_zurovaro';

function contrat(i, valeurs = {}) {
  const n = String(i).padStart(12, '0');
  return {
    id: `00000000-0000-4000-8000-${n}`,
    op_uuid: `10000000-0000-4000-8000-${n}`,
    version_enregistrement: 1,
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: '2026-01-01T00:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    numero_contrat: `SEC-CTR-${String(i).padStart(3, '0')}`,
    date_facture: '01/09/2026',
    date_echeance: '01/10/2026',
    nom_client: `Client ${i}`,
    type_prestation: 'Poste de nuit (18h–06h)',
    categorie_site: 'Bureaux / Entreprise / ONG',
    quantite: 1,
    prix_unitaire: 100000,
    montant_total: 100000,
    montant_verse: 0,
    reste_a_payer: 100000,
    mode_paiement: 'Wave',
    statut: 'Actif — Solde en attente',
    ...valeurs,
  };
}

const factures = async (page) =>
  (await lireTableBase(page, T1)).filter((f) => typeof f.facture_numero === 'string');

describe('facturation mensuelle, règlements, avoirs, créances et relances', () => {
  let session;
  let page;
  let app;
  let ecran;
  const dialogue = () => new DialogueFacturerMois(page);

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 900 });
    page = session.page;
    app = await Application.ouvrir(page, session.hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: PIN, pays: 'CG' });
    await ecrireFiches(page, T1, [
      contrat(1, { nom_client: 'Banque Alpha', quantite: 2, prix_unitaire: 150000 }),
      contrat(2, {
        nom_client: 'Clinique Beta',
        prix_unitaire: 200000,
        statut: 'Actif — Facture payée',
      }),
      contrat(3, { nom_client: 'Dépôt Gamma', statut: 'Suspendu / Échu' }),
      contrat(4, { nom_client: 'Villa Delta', statut: 'Devis / Mise en place' }),
    ]);
    await app.recharger();
    ecran = new EcranModule(page, 'module1');
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
  });

  after(async () => {
    await session?.fermer();
  });

  it('facture un mois depuis l’aperçu, une seule fois', async () => {
    const d = dialogue();
    await d.ouvrir();
    await d.choisirMois(2026, 10);
    assert.equal(
      (await d.resume()).replace(/\s/g, ' '),
      '2 facture(s) pour octobre 2026, total 500 000 FCFA.',
    );
    assert.deepEqual(
      (await d.lignes()).map((l) => l.map((t) => t.replace(/\s/g, ' '))),
      [
        ['Banque Alpha', '300 000 FCFA', '01/10/2026', '31/10/2026'],
        ['Clinique Beta', '200 000 FCFA', '01/10/2026', '31/10/2026'],
      ],
    );
    assert.deepEqual(await d.exclusions(), [
      'Dépôt Gamma (SEC-CTR-003) : Contrat suspendu ou échu',
      'Villa Delta (SEC-CTR-004) : Devis ou mise en place : pas encore actif',
    ]);
    assert.equal(await d.creer.innerText(), 'Créer les 2 factures');
    await d.creer.dblclick();
    await d.message
      .getByText('2 facture(s) créée(s) pour octobre 2026 : FAC-2026-0001 à FAC-2026-0002.')
      .waitFor();
    assert.equal(await d.creer.innerText(), 'Créer les 0 factures');
    assert.ok(await d.creer.isDisabled());
    assert.equal(await d.resume(), 'Aucune facture à créer pour octobre 2026.');
    // Two more months, the later one first: numbers follow the runs.
    await d.choisirMois(2026, 12);
    await d.creer.click();
    await d.message.getByText(/FAC-2026-0003 à FAC-2026-0004/).waitFor();
    await d.choisirMois(2026, 11);
    await d.creer.click();
    await d.message.getByText(/FAC-2026-0005 à FAC-2026-0006/).waitFor();
    await d.fermer();
    const fs = await factures(page);
    assert.equal(fs.length, 6);
    assert.deepEqual(
      fs.map((f) => f.numero_contrat).sort(),
      [1, 2, 3, 4, 5, 6].map((n) => `FAC-2026-000${n}`),
    );
    assert.equal(new Set(fs.map((f) => `${f.facture_contrat}|${f.facture_mois}`)).size, 6);
    await ecran.chercher('FAC-2026');
    assert.equal(await ecran.compteur(), '6 éléments');
  });

  it('un règlement partiel écrit son écriture de caisse ; la facture ne se supprime pas', async () => {
    await ecran.ouvrirLigne('FAC-2026-0001');
    const volet = new VoletFacture(page);
    assert.equal(montant(await volet.solde.innerText()), 300000);
    const d = await volet.reglement({
      montant: '400 000',
      mode: 'MTN Mobile Money',
      reference: 'MP-2611-77',
    });
    await page
      .getByTestId('reglement-erreur')
      .getByText('Le montant dépasse le solde restant dû (300 000 FCFA).')
      .waitFor();
    await page.getByTestId('reglement-montant').fill('100000');
    await page.getByTestId('reglement-valider').click();
    await d.waitFor({ state: 'detached' });
    await page
      .getByTestId('volet-solde')
      .getByText(/200.000\sFCFA/)
      .waitFor();
    assert.match(
      await page.getByTestId('liste-reglements').innerText(),
      /100.000\sFCFA · MTN Mobile Money · réf\. MP-2611-77/,
    );
    const caisse = await lireTableBase(page, T5);
    assert.equal(caisse.length, 1);
    assert.equal(caisse[0].montant_entree, 100000);
    assert.equal(caisse[0].type_operation, 'Encaissement contrat gardiennage');
    assert.equal(caisse[0].libelle_operation, 'Règlement facture FAC-2026-0001 — Banque Alpha');
    const actions = (await journal(page)).map((e) => e[1]);
    assert.deepEqual(actions.slice(-3), ['MODIFICATION', 'CREATION', 'REGLEMENT_ENREGISTRE']);
    // Deleting the numbered invoice is refused, and a credit note is offered instead.
    await page.getByTestId('supprimer-fiche-module1').click();
    await ecran.attendreMessage(
      'La facture FAC-2026-0001 est numérotée : elle ne se supprime pas. Établissez un avoir depuis sa fiche.',
    );
    await page.getByTestId('dialogue-avoir').waitFor();
    await page.keyboard.press('Escape');
    await page.getByTestId('dialogue-avoir').waitFor({ state: 'detached' });
    assert.equal((await factures(page)).length, 6);
    await ecran.retourListe();
  });

  it('un avoir partiel est numéroté, réduit le solde et sort en A4', async () => {
    await ecran.ouvrirLigne('FAC-2026-0002');
    const volet = new VoletFacture(page);
    await volet.avoir({ montant: 50000, motif: 'Poste non tenu deux nuits' });
    await page
      .getByTestId('volet-solde')
      .getByText(/150.000\sFCFA/)
      .waitFor();
    const avoirs = page.getByTestId('liste-avoirs');
    assert.match(await avoirs.innerText(), /AV-\d{4}-0001/);
    await avoirs.getByRole('button', { name: 'PDF' }).click();
    const message = page.getByTestId('volet-facture').locator('.riviro-alert-info');
    await message.getByText(/Fichier enregistré/).waitFor();
    const texte = textePdf(cheminEnregistre(await message.innerText(), session.hote.maison));
    assert.match(texte, /AVOIR/);
    assert.match(texte, /FAC-2026-0002/);
    assert.match(texte, /Poste non tenu deux nuits/);
    assert.match(texte, /50.000\sFCFA/);
    await ecran.retourListe();
  });

  it('les créances par client, leur PDF paysage et leur CSV', async () => {
    await page.getByTestId('btn-creances').click();
    const creances = new EcranCreances(page);
    await creances.attendre();
    const attendus = new Map();
    for (const f of await factures(page)) {
      attendus.set(f.nom_client, (attendus.get(f.nom_client) ?? 0) + f.reste_a_payer);
    }
    const lignes = await creances.lignes();
    assert.deepEqual(
      lignes.map(([c, t]) => [c, montant(t)]),
      [...attendus].sort((a, b) => b[1] - a[1]),
    );
    const total = [...attendus.values()].reduce((s, v) => s + v, 0);
    assert.equal(montant(await page.getByTestId('creances-total').innerText()), total);
    const texte = textePdf(
      cheminEnregistre(await creances.sortie('creances-pdf'), session.hote.maison),
    );
    assert.match(texte, /CRÉANCES CLIENTS — BALANCE ÂGÉE/);
    for (const [client, du] of attendus) {
      const occurrences = texte.split(client).length - 1;
      assert.equal(occurrences, 1, `${client} une seule fois`);
      const ligne = texte.split('\n').find((l) => l.includes(client));
      const montants = [...ligne.matchAll(/(\d{1,3}(?:[\s\u202f\u00a0]\d{3})*)\sFCFA/g)].map((m) =>
        montant(m[1]),
      );
      assert.equal(montants.at(-1), du);
      assert.equal(
        montants.slice(0, -1).reduce((s, v) => s + v, 0),
        du,
      );
    }
    const ligneTotal = texte.split('\n').find((l) => /^\s*Total\s/.test(l));
    const totaux = [...ligneTotal.matchAll(/(\d{1,3}(?:[\s\u202f\u00a0]\d{3})*)\sFCFA/g)].map((m) =>
      montant(m[1]),
    );
    assert.equal(totaux.at(-1), total);
    const csv = cheminEnregistre(await creances.sortie('creances-csv'), session.hote.maison);
    assert.match(csv, /\.csv$/);
  });

  it('une lettre de chaque niveau, le niveau suivant gardé d’une lettre à l’autre', async () => {
    const creances = new EcranCreances(page);
    await creances.ouvrirClient('Banque Alpha');
    const titres = ['RELANCE AMIABLE', 'DEUXIÈME RELANCE', 'MISE EN DEMEURE', 'MISE EN DEMEURE'];
    for (const [i, titre] of titres.entries()) {
      const message = await creances.sortie('relance-pdf', 'client-message');
      assert.match(
        message,
        new RegExp(`Relance de niveau ${Math.min(3, i + 1)} enregistrée pour Banque Alpha`),
      );
      const texte = textePdf(cheminEnregistre(message, session.hote.maison));
      assert.match(texte, new RegExp(titre));
      assert.match(texte, /FAC-2026-0001/);
      assert.match(texte, /Banque Alpha/);
    }
    const relances = (await journal(page)).filter((e) => e[1] === 'RELANCE_CLIENT');
    assert.deepEqual(
      relances.map((e) => e[3].slice(0, 8)),
      ['niveau=1', 'niveau=2', 'niveau=3', 'niveau=3'],
    );
    await page.getByTestId('creances-retour').click();
    await creances.attendre();
  });
});

describe('une facturation de 300 contrats interrompue puis relancée', () => {
  let session;
  let app;

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 900 });
    app = await Application.ouvrir(session.page, session.hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: PIN, pays: 'CG' });
    await ecrireFiches(
      session.page,
      T1,
      Array.from({ length: 300 }, (_, i) => contrat(i + 1)),
    );
  });

  after(async () => {
    await session?.fermer();
  });

  it('chaque contrat est facturé une fois, numéros 1 à 300 sans trou, chaîne intacte', async () => {
    const premiere = session.page;
    await app.recharger();
    await app.choisirDansBarreLaterale('module1');
    await new EcranModule(premiere, 'module1').attendre();
    const d = new DialogueFacturerMois(premiere);
    await d.ouvrir();
    assert.equal(await d.creer.innerText(), 'Créer les 300 factures');
    await d.creer.click();
    // The page dies while the run writes.
    await premiere.getByText('Création de 300 facture(s)…').waitFor();
    await premiere.close({ runBeforeUnload: false });

    const page = await session.navigateur.contexte.newPage();
    page.on('pageerror', (e) => session.erreursPage.push(e.message));
    const reprise = await Application.ouvrir(page, session.hote.url);
    await reprise.deverrouiller('Patron', PIN);
    await page.getByTestId('tableau-de-bord').waitFor();
    await reprise.choisirDansBarreLaterale('module1');
    await new EcranModule(page, 'module1').attendre();
    const suite = new DialogueFacturerMois(page);
    await suite.ouvrir();
    const avant = (await factures(page)).length;
    assert.ok(avant === 0 || avant === 300, `${avant} factures après l'interruption`);
    if (avant === 0) {
      await suite.creer.click();
      await suite.message.getByText(/300 facture\(s\) créée\(s\)/).waitFor();
    }
    assert.equal(await suite.creer.innerText(), 'Créer les 0 factures');
    const fs = await factures(page);
    assert.equal(fs.length, 300);
    assert.equal(new Set(fs.map((f) => f.facture_contrat)).size, 300);
    const rangs = fs.map((f) => Number(f.facture_numero.slice(-4))).sort((a, b) => a - b);
    assert.deepEqual(
      rangs,
      Array.from({ length: 300 }, (_, i) => i + 1),
    );
    await suite.fermer();
    await page.getByTestId('laterale-journal').click();
    await page.getByTestId('verifier-journal').click();
    await page
      .getByTestId('message-journal')
      .getByText(/^Chaîne SHA-256 intacte \(\d+ entrées\)\.$/)
      .waitFor();
    const creations = (await journal(page)).filter((e) => e[1] === 'CREATION');
    assert.equal(creations.length, 300);
  });
});
