// CSV export then import of a module's list in real Chromium against the test host: the file the
// host's save command wrote is read back from the Documents folder, checked, and imported again
// through the file chooser; every value comes back, a multi-line note included.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';
import { EcranModule, lireTableBase } from './module/pages.mjs';

const METADONNEES = [
  'id',
  'op_uuid',
  'version_enregistrement',
  'cree_le',
  'modifie_le',
  'est_exemple',
  'est_formation',
];
const OBSERVATION = 'Relève 06h00 ; contrôle des "visiteurs"\nRonde chaque heure';

function valeursMetier(fiche) {
  return Object.fromEntries(Object.entries(fiche).filter(([cle]) => !METADONNEES.includes(cle)));
}

const FIXTURES = fileURLToPath(new URL('../interface/domaine/fixtures/', import.meta.url));

function aujourdhui() {
  const d = new Date();
  const deux = (n) => String(n).padStart(2, '0');
  return `${deux(d.getDate())}-${deux(d.getMonth() + 1)}-${d.getFullYear()}`;
}

describe('CSV : export puis import', () => {
  let session;
  let hote;
  let page;

  before(async () => {
    session = await ouvrirSession({ largeur: 1280, hauteur: 800 });
    ({ hote, page } = session);
  });

  after(async () => {
    await session?.fermer();
  });

  it('relit le fichier exporté et le réimporte sans rien perdre', async () => {
    const app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'SN' });
    await app.tableauDeBord.chargerExemples();
    await app.tableauDeBord.ouvrirModule('module1');
    const ecran = new EcranModule(page, 'module1');
    await ecran.attendre();

    await ecran.ouvrirLigne('SEC-CTR-001');
    const formulaire = await ecran.modifierFiche();
    await formulaire.champ('observations').fill(OBSERVATION);
    await formulaire.valider();
    await ecran.attendreMessage('Modifications enregistrées.');

    await page.getByTestId('csv-export-module1').click();
    await ecran.message.getByText(/^3 ligne\(s\) CSV exportée\(s\)\./).waitFor();
    const chemin = path.join(
      hote.maison,
      'Documents',
      'RIVIRO Securite Privee Pro',
      `module1-${aujourdhui()}.csv`,
    );
    assert.match(await ecran.message.innerText(), new RegExp(chemin.replace(/[.]/g, '\\.')));

    const octets = await readFile(chemin);
    assert.deepEqual([...octets.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const texte = octets.subarray(3).toString('utf8');
    const [entete] = texte.split('\r\n');
    assert.match(entete, /^N° contrat \/ facture;Date émission;Date échéance;/);
    assert.ok(texte.includes('"Relève 06h00 ; contrôle des ""visiteurs""\nRonde chaque heure"'));

    const avant = await lireTableBase(page, 'contrats_gardiennage');
    await page.getByTestId('csv-fichier-module1').setInputFiles(chemin);
    await ecran.attendreMessage('3 ligne(s) importée(s) depuis le fichier CSV.');

    const apres = await lireTableBase(page, 'contrats_gardiennage');
    assert.equal(apres.length, 6);
    const nouvelles = apres.filter((f) => !avant.some((a) => a.id === f.id));
    assert.equal(nouvelles.length, 3);
    for (const nouvelle of nouvelles) {
      assert.equal(nouvelle.est_exemple, false);
      assert.equal(nouvelle.version_enregistrement, 1);
      const origine = avant.find((a) => a.numero_contrat === nouvelle.numero_contrat);
      assert.deepEqual(valeursMetier(nouvelle), valeursMetier(origine));
    }
    assert.equal(
      nouvelles.find((f) => f.numero_contrat === 'SEC-CTR-001').observations,
      OBSERVATION,
    );
  });
  it("protège les formules à l'export et les rend telles quelles à l'import", async () => {
    const app = new Application(page);
    await app.choisirDansBarreLaterale('module3');
    const ecran = new EcranModule(page, 'module3');
    await ecran.attendre();
    const fichier = page.getByTestId('csv-fichier-module3');
    await fichier.setInputFiles(path.join(FIXTURES, 'module3-formules.csv'));
    await ecran.attendreMessage('4 ligne(s) importée(s) depuis le fichier CSV.');
    const avant = await lireTableBase(page, 'stocks_equipements');
    const importees = avant.filter((f) => !f.est_exemple);
    const designations = importees.map((f) => f.designation).sort();
    assert.deepEqual(designations, [
      '=HYPERLINK("http://exemple.invalid";"Cliquer")',
      '=déjà protégé',
      '@SUM(A1:A2)',
      "Lampe l'éclaireur",
    ]);
    const hyperlien = importees.find((f) => f.designation.startsWith('=HYPERLINK'));
    assert.equal(hyperlien.prix_unitaire, -2500);
    assert.equal(hyperlien.observations, '+221 77 000 00 00');

    await page.getByTestId('csv-export-module3').click();
    await ecran.message
      .getByText(new RegExp(`^${avant.length} ligne\\(s\\) CSV exportée\\(s\\)\\.`))
      .waitFor();
    const chemin = path.join(
      hote.maison,
      'Documents',
      'RIVIRO Securite Privee Pro',
      `module3-${aujourdhui()}.csv`,
    );
    const texte = (await readFile(chemin, 'utf8')).slice(1);
    // Every text cell a spreadsheet would run starts with an apostrophe; numbers stay bare.
    assert.ok(texte.includes(`"'=HYPERLINK(""http://exemple.invalid"";""Cliquer"")"`));
    assert.ok(texte.includes(`;-2500;`));
    assert.ok(texte.includes(`;'+221 77 000 00 00`));
    assert.ok(texte.includes(`'@SUM(A1:A2);`));
    assert.ok(texte.includes(`;'=déjà protégé;`));
    assert.ok(texte.includes(`"'-ronde de nuit\r\n- clés au poste"`));
    assert.ok(texte.includes(`;'=A1*2`));
    assert.ok(texte.includes(`Lampe l'éclaireur;`));
    for (const ligne of texte.split('\r\n')) {
      for (const cellule of ligne.split(';')) assert.doesNotMatch(cellule, /^"?[=+@\t]/);
    }

    await fichier.setInputFiles(chemin);
    await ecran.attendreMessage(`${avant.length} ligne(s) importée(s) depuis le fichier CSV.`);
    const apres = await lireTableBase(page, 'stocks_equipements');
    assert.equal(apres.length, 2 * avant.length);
    for (const nouvelle of apres.filter((f) => !avant.some((a) => a.id === f.id))) {
      const origine = avant.find((a) => a.designation === nouvelle.designation);
      // Every value the first import stored comes back (the file's absent cells were absent).
      for (const [cle, valeur] of Object.entries(valeursMetier(origine))) {
        assert.deepEqual(nouvelle[cle], valeur, cle);
      }
    }
  });

  it('garde un guillemet isolé dans sa cellule et refuse un guillemet jamais refermé', async () => {
    const ecran = new EcranModule(page, 'module3');
    const fichier = page.getByTestId('csv-fichier-module3');
    const avant = (await lireTableBase(page, 'stocks_equipements')).length;

    await fichier.setInputFiles(path.join(FIXTURES, 'module3-guillemet-isole.csv'));
    await ecran.attendreMessage('3 ligne(s) importée(s) depuis le fichier CSV.');
    const fiches = await lireTableBase(page, 'stocks_equipements');
    assert.equal(fiches.length, avant + 3);
    const par = (designation) => fiches.find((f) => f.designation === designation);
    assert.equal(par('Écran 15" portable').observations, 'bureau');
    assert.equal(par('Gilet').observations, 'rangé ; plié\r\nau poste');
    assert.equal(par('Radio').stock_actuel, 4);

    await fichier.setInputFiles(path.join(FIXTURES, 'module3-guillemet-ouvert.csv'));
    await ecran.attendreMessage(
      "Fichier CSV incomplet : le guillemet ouvert à la ligne 5 n'est jamais refermé. Aucune ligne n'a été importée.",
    );
    assert.equal((await lireTableBase(page, 'stocks_equipements')).length, avant + 3);
  });
});
