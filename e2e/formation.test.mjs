// Training in real Chromium against the test host: practice in training mode kept apart from the
// real data, the module evaluation, the certificate saved by the host's real file command and
// read back with pdftotext, then the diploma once the five modules are passed; and the help.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';
import { EcranModule, lireTableBase } from './module/pages.mjs';
import { EcranAide, EcranFormation } from './formation/pages.mjs';

const DOSSIER_APP = 'RIVIRO Securite Privee Pro';
const APPRENANT = 'Awa Diop';
const TABLE = 'contrats_gardiennage';

function textePdf(chemin) {
  return execFileSync('pdftotext', [chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
}

describe('formation dans Chromium', () => {
  let session;
  let hote;
  let page;
  let app;
  const formation = () => new EcranFormation(page);

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 800 });
    ({ hote, page } = session);
    app = await Application.ouvrir(page, hote.url);
    await app.testid('init-identifiant').fill('Patron');
    await app.testid('init-pin').fill('482913');
    await app.testid('init-pays').selectOption('CG');
    await app.testid('init-suivant').click();
    await app.testid('init-nom-structure').fill('Vigile Atlantique');
    await app.testid('init-signataire').fill(APPRENANT);
    await app.testid('init-creer').click();
    await app.testid('tableau-de-bord').waitFor();
  });

  after(async () => {
    await session?.fermer();
  });

  it('s’entraîne sur module1 en mode formation sans toucher aux données réelles', async () => {
    await app.choisirDansBarreLaterale('formation');
    await formation().attendre();
    await formation().pratiquer('module1');

    const ecran = new EcranModule(page, 'module1');
    await ecran.attendre();
    await app
      .testid('banniere-formation')
      .getByText('Mode formation — Données fictives isolées')
      .waitFor();
    const f = await ecran.ajouter();
    await f.taper('nom_client', 'Client fictif Entraînement');
    await f.taper('quantite', '2');
    await f.taper('prix_unitaire', '150000');
    await f.taper('montant_verse', '0');
    await f.valider();
    assert.equal(await ecran.compteur(), '1 élément');

    const fiches = await lireTableBase(page, TABLE);
    assert.equal(fiches.length, 1);
    assert.equal(fiches[0].est_formation, true);
    const journal = await lireTableBase(page, 'journal');
    assert.ok(journal.length > 0);
    assert.ok(journal.every((e) => !String(e.cible).startsWith(`${TABLE}:`)));

    await app
      .testid('banniere-formation')
      .getByRole('button', { name: 'Revenir au mode opérationnel' })
      .click();
    await app.testid('banniere-formation').waitFor({ state: 'detached' });
    await ecran.attendre();
    await page.getByText(/^Aucun élément enregistré dans /).waitFor();

    // The form's own way into training mode, on the same module.
    await ecran.ajouter();
    await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).click();
    await app.testid('banniere-formation').waitFor();
    await ecran.attendre();
    assert.equal(await ecran.compteur(), '1 élément');
    await app
      .testid('banniere-formation')
      .getByRole('button', { name: 'Revenir au mode opérationnel' })
      .click();

    await app.choisirDansBarreLaterale('accueil');
    assert.equal(await app.tableauDeBord.compte('module1'), 0);
    assert.equal(await app.tableauDeBord.total(), 0);
  });

  it('réussit l’évaluation de module1 et enregistre son certificat dans Documents', async () => {
    await app.choisirDansBarreLaterale('formation');
    const ecran = formation();
    await ecran.attendre();
    assert.match(
      await ecran.carte('module1').innerText(),
      /Fiches d'entraînement créées\u00a0: 1 · Note\u00a0: À évaluer/,
    );
    assert.equal(await ecran.badge('module1'), 'À commencer');

    assert.match(await ecran.evaluer('module1', 3), /^Note obtenue\u00a0: 12\/20 \(3\/5\)\./);
    assert.equal(await ecran.badge('module1'), 'À reprendre');
    assert.match(
      await ecran.evaluer('module1', 5),
      /20\/20 \(5\/5 bonnes réponses\)\. Certificat officiel débloqué\u202f!$/,
    );
    assert.equal(await ecran.badge('module1'), 'Réussi');

    const [resultat] = await lireTableBase(page, 'formation');
    assert.equal(resultat.id, `${APPRENANT}::module1`);
    assert.equal(resultat.note, 20);
    assert.match(resultat.reference, /^CERT-SEC-MODULE1-\d{4}$/);

    await ecran.ouvrirCertificat('module1');
    assert.equal(await ecran.titre.reference(), `Réf. : ${resultat.reference}`);
    const chemin = await ecran.titre.telecharger();
    assert.equal(
      chemin,
      path.join(
        hote.maison,
        'Documents',
        DOSSIER_APP,
        `Certificat-RIVIRO-${resultat.reference}.pdf`,
      ),
    );
    const texte = textePdf(chemin);
    for (const attendu of [
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      APPRENANT,
      '(seuil requis : 14/20)',
      resultat.reference,
    ]) {
      assert.ok(texte.includes(attendu), `« ${attendu} » absent du certificat`);
    }
    await ecran.titre.fermer();
    assert.match(await ecran.message.innerText(), /^Fichier enregistré dans\u00a0: /);
  });

  it('délivre le diplôme une fois les cinq modules réussis', async () => {
    const ecran = formation();
    for (const id of ['module2', 'module3', 'module4']) await ecran.evaluer(id, 4);
    assert.equal(await ecran.diplome.count(), 0);
    await ecran.evaluer('module5', 5);
    await ecran.diplome.waitFor();
    assert.match(
      await ecran.progression(),
      /Progression\u00a0: 5 module\(s\) réussi\(s\) sur 5 \(seuil de réussite\u00a0: 14\/20\)\./,
    );

    // Progress survives a reload.
    await app.recharger();
    await app.choisirDansBarreLaterale('formation');
    await ecran.diplome.waitFor();
    await ecran.ouvrirDiplome();
    const reference = (await ecran.titre.reference()).replace('Réf. : ', '');
    assert.match(reference, /^DIPL-SEC-\d{4}$/);
    const chemin = await ecran.titre.telecharger();
    assert.equal(path.basename(chemin), `Diplome-RIVIRO-${reference}.pdf`);
    const texte = textePdf(chemin);
    assert.ok(texte.includes('DIPLÔME OFFICIEL RIVIRO DE FIN DE FORMATION'));
    assert.ok(texte.includes(APPRENANT));
    // The back action closes the sheet before leaving the screen.
    await app.retour();
    await ecran.titre.dialogue.waitFor({ state: 'detached' });
    assert.equal(await app.ecran(), 'formation');
  });

  it('ouvre toujours l’aide sur « Prise en main » et mène au module et à la formation', async () => {
    const aide = new EcranAide(page);
    await app.choisirDansBarreLaterale('aide');
    assert.equal(await aide.ongletActif(), 'Prise en main');
    await aide.onglet('module3');
    assert.equal(await aide.ongletActif(), 'Équipements & Tenues');
    await page.getByTestId('ouvrir-formation-aide').click();
    await formation().attendre();
    await app.choisirDansBarreLaterale('aide');
    assert.equal(await aide.ongletActif(), 'Prise en main');
    await aide.onglet('module2');
    await page.getByTestId('ouvrir-module-aide-module2').click();
    await new EcranModule(page, 'module2').attendre();
  });
});
