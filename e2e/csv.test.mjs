// CSV export then import of a module's list in real Chromium against the test host: the file the
// host's save command wrote is read back from the Documents folder, checked, and imported again
// through the file chooser; every value comes back, a multi-line note included.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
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

function aujourdhui() {
  const d = new Date();
  const deux = (n) => String(n).padStart(2, '0');
  return `${deux(d.getDate())}-${deux(d.getMonth() + 1)}-${d.getFullYear()}`;
}

describe('CSV : export puis import', () => {
  let hote;
  let navigateur;
  let page;

  before(async () => {
    hote = await demarrerHote();
    navigateur = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
    page = navigateur.page;
  });

  after(async () => {
    await navigateur?.fermer();
    await hote?.arreter();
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
});
