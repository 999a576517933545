// Every dialog of the application walked from the keyboard in real Chromium against the test
// host: the focus enters it, Tab and Shift+Tab stay inside, the page behind is inert, Escape
// does what its cancel button does and the focus comes back to the control that opened it.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { EcranFormation } from './formation/pages.mjs';
import { EcranModule, lireTableBase } from './module/pages.mjs';
import { ouvrirSession } from './outils/session.mjs';
import { Application, applicationAvecExemples } from './shell/application.mjs';
import { parcourirDialogue } from './shell/dialogues.mjs';

const DIFFERENTES = ['Montant encaissé', 'Consignes de poste, relèves 06h/18h & main courante'];

describe('les dialogues tiennent le clavier', () => {
  let session;
  let page;
  let app;
  let ecran;
  let dossier;

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 800 });
    ({ page } = session);
    app = await applicationAvecExemples(session, 'Garde Clavier');
    ecran = new EcranModule(page, 'module1');
    dossier = await mkdtemp(path.join(tmpdir(), 'riviro-dialogues-'));
  });

  after(async () => {
    await page?.setViewportSize({ width: 1280, height: 800 });
    await session?.fermer();
    if (dossier) await rm(dossier, { recursive: true, force: true });
  });

  it('confirmation de suppression et aperçu A4, depuis la fiche et la liste', async () => {
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    await ecran.ouvrirLigne(/SEC-CTR-/);
    await parcourirDialogue(page, {
      nom: 'Confirmer la suppression',
      ouvreur: page.getByTestId('supprimer-fiche-module1'),
      dialogue: page.getByRole('dialog', { name: 'Confirmer la suppression' }),
    });

    await ecran.retourListe();
    await parcourirDialogue(page, {
      nom: 'Aperçu A4',
      ouvreur: page.getByTestId('apercu-module1'),
      dialogue: page.getByTestId('visualiseur-a4-interne'),
    });
  });

  it('les deux questions de modifications non enregistrées', async () => {
    const formulaire = await ecran.ajouter();
    await formulaire.taper('nom_client', 'Client au clavier');
    await parcourirDialogue(page, {
      nom: 'Modifications non enregistrées (formulaire)',
      ouvreur: page.getByRole('button', { name: 'Annuler', exact: true }),
      dialogue: page.getByTestId('modal-protection-saisie'),
    });
    await parcourirDialogue(page, {
      nom: 'Quitter le formulaire en cours (navigation)',
      ouvreur: page.getByTestId('laterale-module2'),
      dialogue: page.getByTestId('dialogue-modifications'),
    });
    assert.equal(await formulaire.valeur('nom_client'), 'Client au clavier');
    await formulaire.annulerEtAbandonner();
  });

  it('fiche modifiée pendant la saisie : pas d’annulation, Échap la laisse ouverte', async () => {
    await ecran.ouvrirLigne(/SEC-CTR-/);
    const formulaire = await ecran.modifierFiche();
    const numero = await formulaire.valeur('numero_contrat');
    // The same record saved meanwhile from a second window of the same profile.
    const autre = await session.navigateur.contexte.newPage();
    const app2 = await Application.ouvrir(autre, session.hote.url);
    await app2.deverrouiller('Patron', '123456');
    await app2.choisirDansBarreLaterale('module1');
    const ecran2 = new EcranModule(autre, 'module1');
    await ecran2.attendre();
    await ecran2.ouvrirLigne(numero);
    const f2 = await ecran2.modifierFiche();
    await f2.taper('observations', 'Changée dans l’autre fenêtre');
    await f2.valider();
    await autre.close();

    await formulaire.taper('observations', 'Saisie pendant un changement');
    await parcourirDialogue(page, {
      nom: 'Fiche modifiée pendant votre saisie',
      ouvreur: formulaire.enregistrer,
      dialogue: page.getByTestId('modal-conflit-formulaire'),
      echap: false,
    });
    await page.getByTestId('btn-garder-version-enregistree').click();
    await ecran.liste.waitFor();
  });

  it('sauvegarde chiffrée, conflit de synchronisation', async () => {
    await app.ouvrirParametres();
    await parcourirDialogue(page, {
      nom: 'Sauvegarde chiffrée',
      ouvreur: page.getByTestId('exporter-sauvegarde'),
      dialogue: page.getByTestId('dialogue-sauvegarde'),
    });

    const [fiche] = await lireTableBase(page, 'contrats_gardiennage');
    const paquet = {
      version_format: 1,
      appareil_emetteur: 'SEC-0000ABCD',
      genere_le: new Date().toISOString(),
      tables: { contrats_gardiennage: [{ ...fiche, nom_client: 'Autre appareil' }] },
      tombstones: [],
    };
    const chemin = path.join(dossier, 'paquet-conflit.json');
    await writeFile(chemin, JSON.stringify(paquet));
    await app.choisirDansBarreLaterale('equipe');
    await parcourirDialogue(page, {
      nom: 'Conflit de synchronisation',
      ouvreur: page.getByTestId('importer-paquet'),
      ouvrir: () => page.getByTestId('fichier-paquet').setInputFiles(chemin),
      dialogue: page.getByTestId('modal-conflits-sync'),
    });
  });

  it('conflit à 390 px : les champs différents d’abord, les montants avec la devise', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    const fiche = (await lireTableBase(page, 'contrats_gardiennage'))[1];
    const paquet = {
      version_format: 1,
      appareil_emetteur: 'SEC-0000ABCD',
      genere_le: new Date().toISOString(),
      tables: {
        contrats_gardiennage: [{ ...fiche, observations: 'Vue du terrain', montant_verse: 123456 }],
      },
      tombstones: [],
    };
    const chemin = path.join(dossier, 'paquet-390.json');
    await writeFile(chemin, JSON.stringify(paquet));
    await page.getByTestId('fichier-paquet').setInputFiles(chemin);
    const modale = page.getByTestId('modal-conflits-sync');
    await modale.waitFor();
    const visibles = () =>
      modale.locator('tbody tr:not([hidden])').evaluateAll((trs) =>
        trs.map((tr) => ({
          difference: tr.dataset.difference,
          cellules: [...tr.cells].map((c) => c.innerText),
          bas: tr.getBoundingClientRect().bottom,
        })),
      );
    const repliees = await visibles();
    assert.deepEqual(
      repliees.map((l) => l.cellules[0]),
      DIFFERENTES,
    );
    assert.ok(repliees.every((l) => l.difference === 'oui' && l.bas <= 844));
    assert.equal(repliees[0].cellules[2], '123\u202f456\u00a0FCFA');
    assert.match(repliees[0].cellules[1], /^\d[\d\u202f\u00a0 ]*\sFCFA$/);

    const bouton = page.getByTestId('btn-champs-identiques');
    assert.match(await bouton.innerText(), /^Afficher les champs identiques \(\d+\)$/);
    await bouton.click();
    const toutes = await visibles();
    assert.ok(toutes.length > 5);
    assert.deepEqual(
      toutes.slice(0, 2).map((l) => l.cellules[0]),
      DIFFERENTES,
    );
    assert.ok(toutes.slice(2).every((l) => l.difference === 'non'));
    await page.getByTestId('btn-reporter-conflits').click();
    await modale.waitFor({ state: 'detached' });
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it('certificat de formation', async () => {
    await app.choisirDansBarreLaterale('formation');
    const formation = new EcranFormation(page);
    await formation.attendre();
    await formation.evaluer('module1', 5);
    await parcourirDialogue(page, {
      nom: 'Certificat',
      ouvreur: page.getByTestId('certificat-module1'),
      dialogue: page.getByTestId('dialogue-titre'),
    });
  });

  it('sur téléphone : feuille d’actions d’une ligne, outils, menus', async () => {
    await app.choisirDansBarreLaterale('accueil');
    await page.setViewportSize({ width: 390, height: 844 });
    await app.testid('btn-menu-modules').waitFor();
    await parcourirDialogue(page, {
      nom: 'Menu principal',
      ouvreur: app.testid('btn-menu-modules'),
      dialogue: app.testid('menu-modules'),
      modal: false,
    });
    await parcourirDialogue(page, {
      nom: 'Menu Plus',
      ouvreur: app.testid('btn-plus'),
      dialogue: app.testid('menu-plus'),
      modal: false,
    });

    await app.testid('barre-inferieure').getByText('Contrats & Factures').click();
    await ecran.attendre();
    await parcourirDialogue(page, {
      nom: 'Outils',
      ouvreur: page.getByTestId('btn-outils-mobile'),
      dialogue: page.getByRole('group', { name: 'Outils' }),
      modal: false,
      piege: false,
    });
    await parcourirDialogue(page, {
      nom: 'Feuille d’actions de ligne',
      ouvreur: page.getByRole('button', { name: /^Actions pour / }).first(),
      dialogue: page.getByTestId('menu-actions-ligne-module1'),
    });
  });
});
