// Lists and views at the widths people use, in real Chromium against the test host, with the
// example records and one record per module whose name runs to 120 characters: on a desktop
// window the six columns of every module fit the table's box, amounts and references whole;
// on a phone every view opens at its top with its back bar in reach, references stay
// distinguishable and touch targets are large enough.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ouvrirSession } from './outils/session.mjs';
import { Application } from './shell/application.mjs';
import { EcranModule, ecrireFiches, lireTableBase } from './module/pages.mjs';

const PIN = '482913';
const NOM_LONG = ('Résidence des Ambassadeurs, bloc C, ' + 'Quartier Plateau '.repeat(6)).slice(
  0,
  120,
);
const MODULES = [
  ['module1', 'contrats_gardiennage', 'nom_client'],
  ['module2', 'agents_plannings', 'nom_agent'],
  ['module3', 'stocks_equipements', 'designation'],
  ['module4', 'clients_sites', 'nom_complet'],
  ['module5', 'caisse_zurovaro', 'libelle_operation'],
];

/** Rectangles of the desktop table's box, its actions column, headings and whole-value cells. */
function mesurerTableBureau(liste) {
  return liste.evaluate((table) => {
    const rect = (el) => {
      const r = el.getBoundingClientRect();
      return { gauche: r.left, droite: r.right, texte: el.innerText.trim() };
    };
    const boite = table.parentElement;
    const entetes = [...table.querySelectorAll('thead th')].slice(1, 7).map(rect);
    const entiers = [
      ...table.querySelectorAll(
        'td.riviro-cellule-nombre, td.riviro-cellule-reference, td.riviro-cellule-date',
      ),
    ].map((td) => ({ ...rect(td), coupe: td.scrollWidth > td.clientWidth + 1 }));
    return {
      boite: rect(boite),
      deborde: boite.scrollWidth > boite.clientWidth + 1,
      actions: rect(table.querySelector('thead th.riviro-col-actions')),
      entetes,
      entiers,
      titreLong: [...table.querySelectorAll('td [title]')].map((e) => e.title),
    };
  });
}

describe('listes et vues à toutes les largeurs', () => {
  let session;
  let hote;
  let page;
  let app;

  before(async () => {
    session = await ouvrirSession({ largeur: 1440, hauteur: 900 });
    ({ hote, page } = session);
    app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: PIN, pays: 'CG' });
    await app.tableauDeBord.chargerExemples();
    for (const [id, table, cle] of MODULES) {
      const [modele] = await lireTableBase(page, table);
      // A list longer than a phone's screen for module 1.
      const copies = id === 'module1' ? 24 : 0;
      await ecrireFiches(
        page,
        table,
        Array.from({ length: copies }, (_, i) => ({
          ...modele,
          id: `20000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
          op_uuid: `30000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
          est_exemple: false,
        })),
      );
      const suffixe = String(MODULES.findIndex((m) => m[1] === table)).padStart(12, '0');
      await ecrireFiches(page, table, [
        {
          ...modele,
          id: `00000000-0000-4000-8000-${suffixe}`,
          op_uuid: `10000000-0000-4000-8000-${suffixe}`,
          [cle]: NOM_LONG,
          est_exemple: false,
        },
      ]);
    }
    await app.recharger();
  });

  after(async () => {
    await session?.fermer();
  });

  for (const [largeur, hauteur] of [
    [1440, 900],
    [1200, 800],
  ]) {
    it(`à ${largeur} px les six colonnes de chaque module tiennent dans le tableau`, async () => {
      await page.setViewportSize({ width: largeur, height: hauteur });
      for (const [id] of MODULES) {
        const ecran = new EcranModule(page, id);
        await app.choisirDansBarreLaterale(id);
        await ecran.attendre();
        await ecran.lignes().first().waitFor();
        const m = await mesurerTableBureau(ecran.liste);
        assert.equal(m.deborde, false, `${id} : le tableau défile à ${largeur} px`);
        assert.equal(m.entetes.length, 6);
        for (const c of [...m.entetes, ...m.entiers]) {
          const ou = `${id} « ${c.texte} » à ${largeur} px`;
          assert.ok(c.gauche >= m.boite.gauche - 0.5, `${ou} : hors du tableau à gauche`);
          assert.ok(c.droite <= m.actions.gauche + 0.5, `${ou} : sous la colonne Actions`);
        }
        const coupees = m.entiers.filter((c) => c.coupe).map((c) => c.texte);
        assert.deepEqual(coupees, [], `${id} : valeurs coupées à ${largeur} px`);
        assert.ok(m.titreLong.includes(NOM_LONG), `${id} : nom long sans infobulle`);
      }
    });
  }

  it('sur un téléphone, la fiche s’ouvre en haut avec sa barre de retour en vue', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    const ecran = new EcranModule(page, 'module1');
    await app.choisirDansTiroir('module1');
    await ecran.attendre();
    await page.mouse.wheel(0, 600);
    await page.waitForFunction(() => window.scrollY > 200);
    await ecran.lignes().last().locator('td').nth(1).click();
    await ecran.fiche().waitFor();
    const barre = page.getByTestId('barre-contextuelle-module');
    const enVue = () =>
      page.evaluate(() => {
        const entete = document.querySelector('.riviro-header').getBoundingClientRect();
        const b = document
          .querySelector('[data-testid="barre-contextuelle-module"]')
          .getBoundingClientRect();
        return { haut: b.top, basEntete: entete.bottom, defilement: window.scrollY };
      });
    let v = await enVue();
    assert.equal(v.defilement, 0);
    assert.ok(v.haut >= v.basEntete - 0.5, 'barre de retour sous l’en-tête');
    await page.mouse.wheel(0, 2000);
    await page.waitForFunction(() => window.scrollY > 100);
    v = await enVue();
    assert.ok(v.haut >= v.basEntete - 0.5, 'barre de retour cachée par l’en-tête au défilement');
    await barre.getByRole('button', { name: 'Retour' }).click();
    await ecran.liste.waitFor();
  });

  it('sur un petit téléphone, l’aperçu A4 garde ses barres sur deux rangs et ses montants entiers', async () => {
    await page.setViewportSize({ width: 360, height: 740 });
    const ecran = new EcranModule(page, 'module1');
    await app.choisirDansTiroir('module1');
    await ecran.attendre();
    const dialogue = await ecran.ouvrirApercu();
    for (const orientation of ['landscape', 'portrait']) {
      await page.getByTestId(`orientation-apercu-${orientation}`).click();
      await page
        .getByTestId(`orientation-apercu-${orientation}`)
        .and(page.locator('[aria-checked="true"]'))
        .waitFor();
      const m = await dialogue.evaluate((d) => {
        const boutons = [...d.querySelectorAll('button')]
          .filter((b) => b.offsetParent !== null)
          .map((b) => {
            const r = b.getBoundingClientRect();
            return {
              texte: b.innerText.trim() || b.getAttribute('aria-label'),
              gauche: r.left,
              droite: r.right,
              hauteur: r.height,
              largeur: r.width,
              coupe: b.scrollWidth > b.clientWidth + 1,
            };
          });
        // A cell on one line has one box for its text.
        const lignes = (td) => {
          const plage = document.createRange();
          plage.selectNodeContents(td);
          return new Set([...plage.getClientRects()].map((r) => Math.round(r.top))).size;
        };
        const entiers = [...d.querySelectorAll('.riviro-feuille-tableau td')]
          .filter((td) => /^\d{1,3}( \d{3})* FCFA$|^SEC-[A-Z]+-/.test(td.innerText.trim()))
          .map((td) => ({ texte: td.innerText.trim(), lignes: lignes(td) }));
        return {
          largeur: window.innerWidth,
          barreZoom: d.querySelector('[data-testid="barre-doc-zoom"]').offsetHeight,
          boutons,
          entiers,
        };
      });
      assert.ok(m.barreZoom <= 110, `${orientation} : barre de zoom sur plus de deux rangs`);
      for (const b of m.boutons) {
        assert.ok(b.gauche >= 0 && b.droite <= m.largeur, `« ${b.texte} » hors de l’écran`);
        assert.ok(b.hauteur >= 44 && b.largeur >= 44, `« ${b.texte} » trop petit`);
        assert.equal(b.coupe, false, `« ${b.texte} » coupé`);
      }
      assert.ok(m.boutons.some((b) => b.texte === 'Enregistrer PDF'));
      assert.ok(m.entiers.length >= 6, `${orientation} : montants et références introuvables`);
      assert.deepEqual(
        m.entiers.filter((c) => c.lignes !== 1).map((c) => c.texte),
        [],
        `${orientation} : montants ou références sur deux lignes`,
      );
    }
    await page.keyboard.press('Escape');
    await dialogue.waitFor({ state: 'detached' });
  });

  it('sur un petit téléphone, références distinctes, menus et cibles tactiles entiers', async () => {
    await page.setViewportSize({ width: 360, height: 740 });
    for (const id of ['module1', 'module4']) {
      const ecran = new EcranModule(page, id);
      await app.choisirDansTiroir(id);
      await ecran.attendre();
      await ecran.lignes().first().waitFor();
      const m = await ecran.liste.evaluate((table) => {
        const lignes = [...table.querySelectorAll('tbody tr[data-ligne]')];
        return {
          largeur: window.innerWidth,
          references: lignes.map((tr) => ({
            texte: tr.cells[1].innerText.trim(),
            coupe: tr.cells[1].scrollWidth > tr.cells[1].clientWidth + 1,
          })),
          menus: lignes
            .map((tr) => tr.querySelector('.riviro-col-menu button'))
            .map((b) => b.getBoundingClientRect())
            .map((r) => ({ droite: r.right, hauteur: r.height, largeur: r.width })),
          badges: [...table.querySelectorAll('tbody .riviro-badge:not(.riviro-badge-exemple)')].map(
            (b) =>
              b.scrollWidth <= b.clientWidth + 1 &&
              b.getBoundingClientRect().right <= b.closest('td').getBoundingClientRect().right + 1,
          ),
          cases: lignes
            .map((tr) => tr.querySelector('.riviro-col-selection label'))
            .map((l) => l.getBoundingClientRect())
            .map((r) => Math.min(r.width, r.height)),
        };
      });
      assert.deepEqual(
        m.references.filter((r) => r.coupe),
        [],
        `${id} : références coupées`,
      );
      for (const menu of m.menus) {
        assert.ok(menu.droite <= m.largeur, `${id} : « ⋮ » coupé`);
        assert.ok(menu.hauteur >= 44 && menu.largeur >= 44, `${id} : « ⋮ » trop petit`);
      }
      assert.ok(m.badges.every(Boolean), `${id} : statut coupé`);
      assert.ok(Math.min(...m.cases) >= 44, `${id} : case à cocher trop petite`);
    }
  });
});
