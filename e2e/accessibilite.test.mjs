// Accessibility scan (axe-core) of every screen, in real Chromium against the test host: first
// start, login, dashboard, the five module lists, form, detail, preview, team, journal,
// training, help, about and settings, in both themes, on a wide desktop window, the window's
// default size, a tablet and a phone. No serious or critical violation may remain.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { after, before, describe, it } from 'node:test';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';
import { EcranModule } from './module/pages.mjs';

const PIN = '482913';
// A tablet too: the header's menu button shows its text only there.
const TAILLES = [
  { largeur: 1440, hauteur: 900 },
  { largeur: 1200, hauteur: 800 },
  { largeur: 768, hauteur: 1024 },
  { largeur: 390, hauteur: 844 },
];
const THEMES = ['clair', 'sombre'];
const MODULES = ['module1', 'module2', 'module3', 'module4', 'module5'];
// The other screens of the navigation, by their entry's key and their screen's test id.
const AUTRES_ECRANS = [
  ['equipe', 'ecran-equipe'],
  ['journal', 'ecran-journal'],
  ['formation', 'ecran-formation'],
  ['aide', 'ecran-aide'],
  ['apropos', 'ecran-apropos'],
];
const AXE = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** The serious and critical violations on the page, as "rule: target" lines. */
async function violations(page, ecran) {
  await page.evaluate(AXE);
  const resultats = await page.evaluate(() =>
    window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
      // Marked experimental, so off by default: a visible text missing from the accessible
      // name stops voice control users from naming the button they see.
      rules: { 'label-content-name-mismatch': { enabled: true } },
      resultTypes: ['violations'],
    }),
  );
  return resultats.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .flatMap((v) =>
      v.nodes.map(
        (n) => `${ecran}: ${v.id} ${n.target.join(' ')} ${n.any[0]?.message ?? n.failureSummary}`,
      ),
    );
}

async function definirTheme(page, theme) {
  await page.evaluate((t) => {
    for (let i = 0; i < window.localStorage.length; i++) {
      const cle = window.localStorage.key(i);
      if (cle.startsWith('riviro-theme')) window.localStorage.setItem(cle, t);
    }
    window.localStorage.setItem('riviro-theme', t);
  }, theme);
}

describe('accessibilité des écrans', () => {
  let session;
  let hote;
  let page;
  let app;
  const trouvees = [];

  before(async () => {
    session = await ouvrirSession({ largeur: 1440, hauteur: 900 });
    ({ hote, page } = session);
    app = await Application.ouvrir(page, hote.url);
  });

  after(async () => {
    await session?.fermer();
  });

  it('premier démarrage, dans les deux thèmes et aux trois tailles', async () => {
    for (const theme of THEMES) {
      await definirTheme(page, theme);
      for (const { largeur, hauteur } of TAILLES) {
        await page.setViewportSize({ width: largeur, height: hauteur });
        await app.recharger();
        await app.testid('ecran-initialisation').waitFor();
        trouvees.push(...(await violations(page, `initialisation ${theme} ${largeur}`)));
        await app.testid('init-suivant').click();
        trouvees.push(...(await violations(page, `initialisation 2 ${theme} ${largeur}`)));
        await app.testid('init-precedent').click();
      }
    }
    await page.setViewportSize({ width: 1440, height: 900 });
    await app.initialiser({ identifiant: 'Patron', pin: PIN, pays: 'CG' });
    await app.tableauDeBord.chargerExemples();
  });

  it('écrans de travail, dans les deux thèmes et aux trois tailles', async () => {
    const ecran = new EcranModule(page, 'module1');
    await app.verrouiller();
    for (const theme of THEMES) {
      for (const { largeur, hauteur } of TAILLES) {
        await page.setViewportSize({ width: largeur, height: hauteur });
        await definirTheme(page, theme);
        await app.recharger();
        const nom = `${theme} ${largeur}`;
        await app.testid('ecran-connexion').waitFor();
        trouvees.push(...(await violations(page, `connexion ${nom}`)));
        await app.deverrouiller('Patron', PIN);
        await app.testid('tableau-de-bord').waitFor();
        trouvees.push(...(await violations(page, `tableau de bord ${nom}`)));

        const aller = (cle) =>
          largeur >= 1024 ? app.choisirDansBarreLaterale(cle) : app.choisirDansTiroir(cle);
        for (const id of MODULES) {
          const liste = new EcranModule(page, id);
          await aller(id);
          await liste.attendre();
          await liste.lignes().first().waitFor();
          trouvees.push(...(await violations(page, `liste ${id} ${nom}`)));
        }

        await aller('module1');
        await ecran.attendre();
        await ecran.lignes().first().waitFor();
        await ecran.ajouter();
        trouvees.push(...(await violations(page, `formulaire ${nom}`)));
        // Saved with its required client empty: the error lines show.
        await app.testid('bouton-enregistrer').click();
        await page.locator('.riviro-champ-erreur').first().waitFor();
        trouvees.push(...(await violations(page, `formulaire en erreur ${nom}`)));
        await app.retour();
        await ecran.liste.waitFor();

        await ecran.lignes().first().locator('td').nth(1).click();
        if ((await ecran.fiche().count()) === 0) {
          await ecran.lignes().first().getByRole('button', { name: 'Ouvrir' }).click();
        }
        await ecran.fiche().waitFor();
        trouvees.push(...(await violations(page, `fiche ${nom}`)));

        await ecran.fiche().getByRole('button', { name: 'Aperçu', exact: true }).click();
        await app.testid('visualiseur-a4-interne').waitFor();
        trouvees.push(...(await violations(page, `aperçu ${nom}`)));
        await app.testid('fermer-apercu').click();

        for (const [cle, testid] of AUTRES_ECRANS) {
          await aller(cle);
          await app.testid(testid).waitFor();
          trouvees.push(...(await violations(page, `${cle} ${nom}`)));
        }

        if (largeur > 1000) await app.ouvrirParametres();
        else await app.choisirDansTiroir('parametres');
        await app.testid('ecran-parametres').waitFor();
        trouvees.push(...(await violations(page, `paramètres ${nom}`)));
        await app.verrouiller();
      }
    }
    assert.deepEqual(trouvees, []);
  });
});
