// The phone's page under the collaboration server's own headers, in real Chromium through a
// ".local" name (not a secure context, as on the office Wi-Fi): its scripts, styles, images and
// requests all load under the server's content security policy, and no other page can frame it.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { Application } from './shell/application.mjs';
import { CarteReseau, EcranRejoindre, collaborateur, ecrireBase } from './collaboration/pages.mjs';

const NOM_HOTE = 'riviro-entetes.local';

describe('la page des téléphones sous les en-têtes du serveur Wi-Fi', () => {
  let hote;
  let maitre;
  let telephone;
  let port;
  const erreurs = [];

  before(async () => {
    hote = await demarrerHote();
    maitre = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
    maitre.page.on('pageerror', (e) => erreurs.push(`maître : ${e.message}`));
    const app = await Application.ouvrir(maitre.page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'SN' });
    const chef = collaborateur({
      identifiant: 'chef',
      nom: 'Chef Poste',
      role: 'gestionnaire',
      pin: '246810',
      premierAcces: false,
    });
    await ecrireBase(maitre.page, 'comptes', [chef]);
    await app.recharger();
    await app.choisirDansBarreLaterale('equipe');
    port = await new CarteReseau(maitre.page).activer();
    telephone = await lancerNavigateur({
      largeur: 390,
      hauteur: 844,
      arguments: [`--host-resolver-rules=MAP ${NOM_HOTE} 127.0.0.1`],
    });
    telephone.page.on('pageerror', (e) => erreurs.push(`téléphone : ${e.message}`));
  });

  after(async () => {
    await telephone?.fermer();
    await maitre?.fermer();
    await hote?.arreter();
    assert.deepEqual(erreurs, []);
  });

  it('loads, logs in and draws its dashboard with nothing refused by the policy', async () => {
    const tel = telephone.page;
    const refus = [];
    tel.on('console', (m) => {
      if (m.type() === 'error' && /Content Security Policy|Refused to/.test(m.text()))
        refus.push(m.text());
    });
    await tel.addInitScript(() => {
      document.addEventListener('securitypolicyviolation', (e) => {
        window.violationsPolitique ??= [];
        window.violationsPolitique.push(`${e.violatedDirective} ${e.blockedURI}`);
      });
    });
    const reponse = await tel.goto(`http://${NOM_HOTE}:${port}/rejoindre-equipe`);
    const enTetes = reponse.headers();
    assert.match(enTetes['content-security-policy'], /frame-ancestors 'none'/);
    assert.equal(enTetes['x-frame-options'], 'DENY');
    assert.equal(enTetes['x-content-type-options'], 'nosniff');
    assert.equal(enTetes['referrer-policy'], 'no-referrer');
    assert.equal(await tel.evaluate(() => window.isSecureContext), false);

    await new EcranRejoindre(tel).connexionDirecte('chef', '246810');
    await tel.getByTestId('tableau-de-bord').waitFor({ timeout: 90000 });
    // every style sheet applied, every image drawn
    const etat = await tel.evaluate(async () => {
      await document.fonts.ready;
      const images = [...document.images];
      return {
        feuilles: document.styleSheets.length,
        imagesCassees: images.filter((i) => i.complete && i.naturalWidth === 0).map((i) => i.src),
        fond: window.getComputedStyle(document.body).backgroundColor,
      };
    });
    assert.ok(etat.feuilles > 0);
    assert.deepEqual(etat.imagesCassees, []);
    assert.notEqual(etat.fond, 'rgba(0, 0, 0, 0)');
    // printing writes the A4 page into a frame of the page's own: the server's policy lets it
    const imprime = await tel.evaluate(async () => {
      const cadre = document.createElement('iframe');
      document.body.appendChild(cadre);
      const doc = cadre.contentDocument;
      doc.open();
      doc.write(
        '<style>p { color: rgb(1, 2, 3); }</style><p id="a4">Facture</p>' +
          '<img id="logo" src="data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=">',
      );
      doc.close();
      const texte = doc.getElementById('a4');
      const logo = doc.getElementById('logo');
      await new Promise((fin) => {
        if (logo.complete) fin();
        logo.addEventListener('load', fin);
        logo.addEventListener('error', fin);
      });
      const resultat = {
        couleur: texte ? cadre.contentWindow.getComputedStyle(texte).color : '',
        image: logo.naturalWidth > 0,
      };
      cadre.remove();
      return resultat;
    });
    assert.deepEqual(imprime, { couleur: 'rgb(1, 2, 3)', image: true });
    assert.deepEqual(await tel.evaluate(() => window.violationsPolitique ?? []), []);
    assert.deepEqual(refus, []);
  });

  it('cannot be framed by another page', async () => {
    const autre = await telephone.contexte.newPage();
    const messages = [];
    autre.on('console', (m) => messages.push(m.text()));
    try {
      await autre.setContent(
        `<iframe id="cadre" src="http://${NOM_HOTE}:${port}/rejoindre-equipe"></iframe>`,
      );
      await autre.waitForFunction(() => {
        const cadre = document.getElementById('cadre');
        return new Promise((fin) => {
          cadre.addEventListener('load', () => fin(true), { once: true });
          setTimeout(() => fin(true), 5000);
        });
      });
      const cadre = autre.frames().find((f) => f !== autre.mainFrame());
      assert.ok(cadre);
      assert.equal(await cadre.getByTestId('ecran-rejoindre-equipe').count(), 0);
      // the browser says why: the page forbids every ancestor
      assert.ok(
        messages.some((m) => /frame-ancestors 'none'/.test(m)),
        messages.join('\n'),
      );
    } finally {
      await autre.close();
    }
  });
});
