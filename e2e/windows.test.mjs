// The Windows edition end to end: riviro_zurovaro_zeriro.exe under wine64, in its test mode, and
// Linux Chromium as its window over loopback. The owner starts, records, exports a PDF and gets
// an automatic backup in Wine's Documents folder, restores it elsewhere, shares over the Wi-Fi
// server with a phone opening a ".local" name; nothing but the window's own page gets through
// the bridge.
import assert from 'node:assert/strict';
import { readdir, readFile, stat } from 'node:fs/promises';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { lireTableBase } from './module/pages.mjs';
import { EcranModule } from './module/pages.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { absenceWindows, cheminLinux, demarrerWindows } from './outils/windows.mjs';
import { Application } from './shell/application.mjs';
import {
  CarteReseau,
  EcranRejoindre,
  collaborateur,
  ecrireBase,
  invitation,
} from './collaboration/pages.mjs';
import { CarteSauvegardesAuto, DialogueSauvegarde } from './synchronisation/pages.mjs';

const LONG = { timeout: 90000 };
const DOSSIER_APP = 'RIVIRO Securite Privee Pro';
const PHRASE = 'phrase des rondes';
const NOM_HOTE = 'riviro-maitre.local';

/** One raw request to the program, headers as given (Host included). */
function requete(
  port,
  { methode = 'POST', chemin = '/__riviro/invoke', enTetes = {}, corps = '' },
) {
  return new Promise((resolve, reject) => {
    const r = http.request(
      { host: '127.0.0.1', port, method: methode, path: chemin, headers: enTetes, setHost: false },
      (reponse) => {
        let texte = '';
        reponse.on('data', (m) => (texte += m));
        reponse.on('end', () => resolve({ code: reponse.statusCode, texte }));
      },
    );
    r.on('error', reject);
    r.end(corps);
  });
}

async function attendreQue(condition, delaiMs = 30000) {
  const fin = Date.now() + delaiMs;
  while (!(await condition())) {
    if (Date.now() > fin) throw new Error('condition non remplie à temps');
    await new Promise((r) => setTimeout(r, 300));
  }
}

async function fichiers(dossier) {
  return readdir(dossier).catch(() => []);
}

describe('édition Windows sous Wine', { skip: absenceWindows() ?? false }, () => {
  let programme;
  let maitre;
  let page;
  let app;
  const autres = [];
  const erreurs = [];

  before(async () => {
    programme = await demarrerWindows();
    maitre = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
    page = maitre.page;
    page.on('pageerror', (e) => erreurs.push(`maître : ${e.message}`));
  });

  after(async () => {
    for (const n of autres) await n.fermer();
    await maitre?.fermer();
    if (programme) assert.equal(await programme.arreter(), 0, programme.sortie());
    assert.deepEqual(erreurs, []);
  });

  it('refuse what does not come from its own window with its token', async () => {
    const { port, jeton } = programme;
    const appel = JSON.stringify({
      commande: 'enregistrer_fichier_local',
      arguments: {
        dossierApp: 'RIVIRO',
        nomFichier: 'intrusion.txt',
        contenuBase64: 'QUJD',
        ouvrirApres: true,
      },
    });
    const bon = {
      Host: `127.0.0.1:${port}`,
      Origin: `http://127.0.0.1:${port}`,
      'Content-Type': 'application/json',
      'X-Riviro-Jeton': jeton,
    };
    const cas = [
      ['sans jeton', { ...bon, 'X-Riviro-Jeton': undefined }, 403],
      ['autre jeton', { ...bon, 'X-Riviro-Jeton': 'f'.repeat(64) }, 403],
      ['hôte étranger', { ...bon, Host: `attaquant.example:${port}` }, 421],
      ['origine étrangère', { ...bon, Origin: 'http://attaquant.example' }, 403],
      ['formulaire texte', { ...bon, 'Content-Type': 'text/plain' }, 415],
    ];
    for (const [nom, enTetes, code] of cas) {
      const propres = Object.fromEntries(
        Object.entries(enTetes).filter(([, v]) => v !== undefined),
      );
      const r = await requete(port, { enTetes: propres, corps: appel });
      assert.equal(r.code, code, `${nom} : ${r.texte}`);
    }
    assert.equal(
      (
        await requete(port, {
          methode: 'GET',
          chemin: '/',
          enTetes: { Host: `evil.example:${port}` },
        })
      ).code,
      421,
    );

    // Another site's page in a real browser: its call needs a preflight, which is refused; its
    // text/plain form goes without one and is refused by the host.
    const autre = await lancerNavigateur();
    autres.push(autre);
    await autre.contexte.route('http://site-tiers.test/**', (route) =>
      route.fulfill({ contentType: 'text/html', body: '<!doctype html><p>tiers</p>' }),
    );
    await autre.page.goto('http://site-tiers.test/');
    const issue = await autre.page.evaluate(
      async ([adresse, corps, j]) => {
        const resultats = [];
        try {
          await fetch(adresse, {
            method: 'POST',
            headers: { 'Content-Type': 'application/json', 'X-Riviro-Jeton': j },
            body: corps,
          });
          resultats.push('appel passé');
        } catch {
          resultats.push('appel bloqué');
        }
        // The browser may block this one itself (private network access); either way the
        // host must have written nothing.
        await fetch(adresse, {
          method: 'POST',
          mode: 'no-cors',
          headers: { 'Content-Type': 'text/plain' },
          body: corps,
        }).catch(() => undefined);
        resultats.push('formulaire envoyé');
        return resultats;
      },
      [`http://127.0.0.1:${port}/__riviro/invoke`, appel, jeton],
    );
    assert.deepEqual(issue, ['appel bloqué', 'formulaire envoyé']);
    const documents = path.join(programme.profil, 'Documents');
    assert.deepEqual(await fichiers(path.join(documents, 'RIVIRO')), []);
  });

  it('first start, a record and its PDF in Wine’s Documents folder', async () => {
    app = await Application.ouvrir(page, programme.url);
    // The token left the address bar; the tab keeps it for its reloads.
    assert.deepEqual(
      await page.evaluate(() => [
        window.location.hash,
        window.sessionStorage.getItem('riviro-jeton-fenetre')?.length,
      ]),
      ['', 64],
    );
    await app.initialiser({ identifiant: 'Patron', pin: '482913', structure: 'Garde Windows' });
    await app.choisirDansBarreLaterale('module1');
    const ecran = new EcranModule(page, 'module1');
    await ecran.attendre();
    const f = await ecran.ajouter();
    await f.taper('nom_client', 'Résidence Élysée');
    await f.taper('quantite', '2');
    await f.taper('prix_unitaire', '25000');
    await f.taper('montant_verse', '0');
    await f.valider();
    await ecran.attendreMessage('Enregistrement créé avec succès.');
    await ecran.ouvrirLigne('Résidence Élysée');
    await page.getByTestId('pdf-module1').click();
    await page.waitForFunction(
      () =>
        document
          .querySelector('[data-testid="message-info-module"] span')
          ?.textContent?.startsWith('Fichier enregistré'),
      undefined,
      { timeout: 60000 },
    );
    const message = await page
      .getByTestId('message-info-module')
      .locator('span')
      .first()
      .textContent();
    const trouve =
      /^Fichier enregistré dans\u00a0: (C:\\.+\.pdf) \(Portrait \(A4 vertical\)\)$/.exec(message);
    assert.ok(trouve, message);
    assert.match(
      trouve[1],
      new RegExp(`\\\\Documents\\\\${DOSSIER_APP}\\\\module1-portrait-\\d{13}\\.pdf$`),
    );
    const octets = await readFile(cheminLinux(trouve[1]));
    assert.equal(octets.subarray(0, 5).toString('latin1'), '%PDF-');

    // A call far past the test host's 4 MiB goes through whole, as a large backup must.
    const gros = await page.evaluate(() =>
      window.__RIVIRO__.invoke('enregistrer_fichier_local', {
        dossierApp: 'RIVIRO Securite Privee Pro',
        nomFichier: 'gros.bin',
        contenuBase64: 'QUJD'.repeat(3 * 1024 * 1024),
        ouvrirApres: false,
      }),
    );
    assert.equal((await stat(cheminLinux(gros))).size, 9 * 1024 * 1024);
  });

  it('the page hidden makes the automatic backup, which restores into another profile', async () => {
    await app.ouvrirParametres();
    const carte = new CarteSauvegardesAuto(page);
    await carte.racine.waitFor();
    await carte.choisirPhrase(PHRASE);
    await page.getByTestId('sauvegarder-maintenant').waitFor({ timeout: 30000 });
    const dossier = path.join(
      programme.profil,
      'Documents',
      DOSSIER_APP,
      'Sauvegardes automatiques',
    );
    assert.deepEqual(await fichiers(dossier), []);

    // What a closing or minimised Edge window does to the page.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new window.Event('visibilitychange'));
    });
    await attendreQue(async () => (await fichiers(dossier)).length === 1);
    const [nom] = await fichiers(dossier);
    assert.match(nom, /^sauvegarde-auto-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.riviro\.json$/);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
    });
    const avant = (await lireTableBase(page, 'contrats_gardiennage')).map((c) => c.nom_client);

    const autre = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
    autres.push(autre);
    const app2 = await Application.ouvrir(autre.page, programme.url);
    await app2.initialiser({ identifiant: 'Patron', structure: 'Nouveau poste' });
    await app2.ouvrirParametres();
    const dialogue = new DialogueSauvegarde(autre.page);
    // The copy of the data before the restore is written through the bridge too.
    const message = await dialogue.restaurer(path.join(dossier, nom), PHRASE);
    assert.match(message, /^Sauvegarde restaurée\u00a0: .* Fichier enregistré dans\u00a0: C:\\/);
    assert.deepEqual(
      (await lireTableBase(autre.page, 'contrats_gardiennage')).map((c) => c.nom_client),
      avant,
    );
  });

  it('a phone joins the Wi-Fi server through a .local name and its record reaches the owner', async () => {
    const agent = collaborateur({
      identifiant: 'agent.dupont',
      nom: 'Agent Dupont',
      role: 'operateur',
      pin: '111111',
      motDePasse: 'Initial1',
      premierAcces: true,
    });
    await ecrireBase(page, 'comptes', [agent]);
    await ecrireBase(page, 'meta', [
      { cle: 'invitations_equipe', valeur: [invitation(agent, '482917')] },
    ]);
    await app.recharger(); // the token comes back from the tab's session storage
    await app.choisirDansBarreLaterale('equipe');
    const carte = new CarteReseau(page);
    const port = await carte.activer();

    const telephone = await lancerNavigateur({
      largeur: 1280,
      hauteur: 800,
      arguments: [`--host-resolver-rules=MAP ${NOM_HOTE} 127.0.0.1`],
    });
    autres.push(telephone);
    const tel = telephone.page;
    tel.on('pageerror', (e) => erreurs.push(`téléphone : ${e.message}`));
    await tel.goto(`http://${NOM_HOTE}:${port}/rejoindre-equipe?invite=482917`);
    const rejoindre = new EcranRejoindre(tel);
    await rejoindre.racine.waitFor();
    await rejoindre.validerCode();
    await rejoindre.remplir({
      'wifi-login-mdp': 'Initial1',
      'wifi-login-pin': '111111',
      'wifi-new-mdp': 'Perso2026',
      'wifi-new-mdp-confirm': 'Perso2026',
      'wifi-new-pin': '935172',
      'wifi-new-pin-confirm': '935172',
    });
    await rejoindre.connecter();
    await tel.getByTestId('tableau-de-bord').waitFor(LONG);
    await tel.getByTestId('acces-module1').click();
    const ecran = new EcranModule(tel, 'module1');
    await ecran.attendre();
    const f = await ecran.ajouter();
    await f.taper('nom_client', 'Poste du téléphone');
    await f.taper('quantite', '1');
    await f.taper('prix_unitaire', '1000');
    await f.taper('montant_verse', '0');
    await f.valider();
    await ecran.attendreMessage('Enregistrement créé avec succès.');

    await app.choisirDansBarreLaterale('module1');
    await new EcranModule(page, 'module1').liste.getByText('Poste du téléphone').waitFor(LONG);

    // The program's end stops the collaboration server with it.
    assert.equal(await programme.arreter(), 0, programme.sortie());
    programme = null;
    const ferme = await new Promise((resolve) => {
      const s = net.connect(port, '127.0.0.1');
      s.on('connect', () => (s.destroy(), resolve(false)));
      s.on('error', () => resolve(true));
    });
    assert.ok(ferme, 'le serveur Wi-Fi répond encore après la fin du programme');
  });
});
