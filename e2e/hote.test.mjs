// The entry document served by the test host in real Chromium, with the desktop bridge reaching
// the application's own command table.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';

const RESULTATS = fileURLToPath(new URL('../test-results/', import.meta.url));
const TITRE = 'RIVIRO Sécurité Privée Pro — Application hors ligne RIVIRO';
const CHARGEMENT = 'Chargement de RIVIRO Sécurité Privée Pro...';
const est = (motif) => (adresse) => new URL(adresse).pathname.split('/').pop().startsWith(motif);
const estMoteurPdf = est('pdfmake-');
const estFontesPdf = est('vfs_fonts-');

/** Calls the bridge in the page: {ok, valeur} or {ok: false, type, erreur}. */
function invoquer(page, commande, args) {
  return page.evaluate(
    ([c, a]) =>
      window.__RIVIRO__.invoke(c, a).then(
        (valeur) => ({ ok: true, valeur }),
        (erreur) => ({ ok: false, type: typeof erreur, erreur: String(erreur) }),
      ),
    [commande, args],
  );
}

describe('hôte de test dans Chromium', () => {
  let hote;
  let navigateur;
  let page;
  let reponseEntree;
  const requetes = [];
  const erreursPage = [];

  before(async () => {
    hote = await demarrerHote();
    navigateur = await lancerNavigateur();
    page = navigateur.page;
    page.on('request', (requete) => requetes.push(requete.url()));
    page.on('pageerror', (erreur) => erreursPage.push(erreur.message));
    // The first text the interface draws, noted as it appears: the boot may end too soon for
    // the loading line to be seen after the page has loaded.
    await page.addInitScript(() => {
      new window.MutationObserver((_, observateur) => {
        const texte = document.getElementById('root')?.textContent ?? '';
        if (texte === '') return;
        window.__riviroPremierTexte = texte;
        observateur.disconnect();
      }).observe(document, { childList: true, subtree: true, characterData: true });
    });
    reponseEntree = await page.goto(hote.url, { waitUntil: 'networkidle' });
  });

  after(async () => {
    await navigateur?.fermer();
    await hote?.arreter();
  });

  it('sert le document d’entrée avec sa politique, sa langue, son thème, la ligne de chargement puis l’initialisation', async () => {
    assert.equal(reponseEntree.status(), 200);
    const enTetes = reponseEntree.headers();
    assert.equal(enTetes['content-type'], 'text/html; charset=utf-8');
    assert.match(enTetes['content-security-policy'], /^default-src 'self' /);
    assert.equal(enTetes['cache-control'], 'no-store');

    assert.equal(await page.title(), TITRE);
    assert.equal(await page.locator('html[lang=fr][data-theme=clair]').count(), 1);
    assert.equal(await page.evaluate(() => window.__riviroPremierTexte), CHARGEMENT);
    await page.getByTestId('ecran-initialisation').waitFor();
    assert.equal(await page.getByText(CHARGEMENT, { exact: true }).count(), 0);
    assert.deepEqual(erreursPage, []);
  });

  it('expose un seul pont gelé sous les deux noms', async () => {
    const pont = await page.evaluate(() => ({
      meme: window.__RIVIRO__ === window.__RIVIRO_INTERNE__,
      gele: Object.isFrozen(window.__RIVIRO__),
      invoke: typeof window.__RIVIRO__.invoke,
      remplacable: (() => {
        window.__RIVIRO__ = null;
        return window.__RIVIRO__ === null;
      })(),
    }));
    assert.deepEqual(pont, { meme: true, gele: true, invoke: 'function', remplacable: false });
  });

  it('etat_serveur_wifi répond par le statut du serveur arrêté', async () => {
    const resultat = await invoquer(page, 'etat_serveur_wifi', {});
    assert.equal(resultat.ok, true, resultat.erreur);
    assert.equal(typeof resultat.valeur, 'string');
    const statut = JSON.parse(resultat.valeur);
    assert.equal(statut.actif, false);
    assert.equal(statut.port, 47820);
    assert.equal(statut.url_base, '');
    assert.equal(statut.revision, 1);
    assert.deepEqual(statut.sessions, []);
  });

  it('un appel invalide est rejeté avec un texte en français', async () => {
    const resultat = await invoquer(page, 'commande_inexistante', {});
    assert.equal(resultat.ok, false);
    assert.equal(resultat.type, 'string');
    assert.match(resultat.erreur, /inconnue.*commande_inexistante/i);
  });

  it('un appel de plus de 4 Mio est refusé avec un texte clair, sans être tronqué', async () => {
    const resultat = await invoquer(page, 'etat_serveur_wifi', { remplissage: 'a'.repeat(5e6) });
    assert.equal(resultat.ok, false);
    assert.equal(resultat.erreur, "Appel trop volumineux pour l'hôte de test (4 Mio au plus)");
  });

  it('la route des commandes refuse un appel sans le jeton du lancement', async () => {
    const corps = JSON.stringify({ commande: 'etat_serveur_wifi', arguments: {} });
    const adresse = new URL('/__riviro/invoke', hote.url);
    for (const enTetes of [{}, { 'X-Riviro-Jeton': '0'.repeat(64) }, { 'X-Riviro-Jeton': '' }]) {
      const reponse = await fetch(adresse, { method: 'POST', headers: enTetes, body: corps });
      assert.equal(reponse.status, 403, JSON.stringify(enTetes));
      assert.equal((await reponse.json()).ok, false);
    }
  });

  it('ne charge le moteur PDF et ses fontes qu’à la demande', async () => {
    assert.deepEqual(requetes.filter(estMoteurPdf), []);
    assert.deepEqual(requetes.filter(estFontesPdf), []);

    const moteur = await page.evaluate(() =>
      window.riviroChargerMoteurPdf().then((m) => typeof m.createPdf),
    );
    assert.equal(moteur, 'function');
    assert.equal(requetes.filter(estMoteurPdf).length, 1);
    assert.equal(requetes.filter(estFontesPdf).length, 1);
  });

  it('capture l’écran en téléphone et en bureau', async () => {
    await mkdir(RESULTATS, { recursive: true });
    for (const [largeur, hauteur] of [
      [390, 844],
      [1440, 900],
    ]) {
      await page.setViewportSize({ width: largeur, height: hauteur });
      await page.screenshot({ path: path.join(RESULTATS, `hote-${largeur}x${hauteur}.png`) });
    }
  });
});
