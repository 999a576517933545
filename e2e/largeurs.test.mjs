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

/**
 * Installs in the page two measures of a laid-out text: its number of lines, and the first
 * word split over two lines (null when every line breaks between words).
 */
function installerMesures() {
  const lignes = (el) => {
    const plage = document.createRange();
    plage.selectNodeContents(el);
    return new Set([...plage.getClientRects()].map((r) => Math.round(r.top))).size;
  };
  const motCoupe = (el) => {
    const marcheur = document.createTreeWalker(el, window.NodeFilter.SHOW_TEXT);
    for (let n = marcheur.nextNode(); n; n = marcheur.nextNode()) {
      for (const m of n.data.matchAll(/\S+/g)) {
        const plage = document.createRange();
        plage.setStart(n, m.index);
        plage.setEnd(n, m.index + m[0].length);
        const hauts = new Set([...plage.getClientRects()].map((r) => Math.round(r.top)));
        if (hauts.size > 1) return m[0];
      }
    }
    return null;
  };
  window.riviroMesures = { lignes, motCoupe };
}

/**
 * What the desktop table shows: its box, every heading (width, lines, words cut across lines),
 * the body cells by kind, and the tooltips.
 */
async function mesurerTableBureau(page, liste) {
  await page.evaluate(installerMesures);
  return liste.evaluate((table) => {
    const { lignes, motCoupe } = window.riviroMesures;
    const rect = (el) => {
      const r = el.getBoundingClientRect();
      return { gauche: r.left, droite: r.right, largeur: r.width, texte: el.innerText.trim() };
    };
    const boite = table.parentElement;
    const entetes = [...table.querySelectorAll('thead th')].slice(1, -1).map((th) => ({
      ...rect(th),
      lignes: lignes(th),
      motCoupe: motCoupe(th),
      deborde: th.scrollWidth > th.clientWidth + 1,
      texteLibre: /riviro-cellule-(texte|statut)/.test(th.className),
      nom: th.classList.contains('riviro-colonne-nom'),
    }));
    const entiers = [
      ...table.querySelectorAll(
        'td.riviro-cellule-nombre, td.riviro-cellule-reference, td.riviro-cellule-date, td.riviro-cellule-telephone',
      ),
    ].map((td) => ({ ...rect(td), coupe: td.scrollWidth > td.clientWidth + 1 }));
    const badges = [...table.querySelectorAll('td .riviro-badge')]
      .map((b) => motCoupe(b))
      .filter(Boolean);
    return {
      boite: rect(boite),
      deborde: boite.scrollWidth > boite.clientWidth + 1,
      actions: rect(table.querySelector('thead th.riviro-col-actions')),
      entetes,
      entiers,
      badges,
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
    [1366, 768],
    [1280, 800],
    [1200, 800],
    [768, 1024],
  ]) {
    it(`à ${largeur} px chaque colonne gardée se lit, le nom en tête`, async () => {
      await page.setViewportSize({ width: largeur, height: hauteur });
      for (const [id] of MODULES) {
        const ecran = new EcranModule(page, id);
        if (largeur >= 1024) await app.choisirDansBarreLaterale(id);
        else await app.choisirDansTiroir(id);
        await ecran.attendre();
        await ecran.lignes().first().waitFor();
        const m = await mesurerTableBureau(page, ecran.liste);
        const ou = (c) => `${id} « ${c.texte} » à ${largeur} px`;
        assert.equal(m.deborde, false, `${id} : le tableau défile à ${largeur} px`);
        assert.ok(m.entetes.length >= (largeur >= 1200 ? 4 : 3), `${id} : trop de colonnes ôtées`);
        assert.ok(
          m.entetes.some((c) => c.nom),
          `${id} : la colonne du nom manque à ${largeur} px`,
        );
        for (const c of m.entetes) {
          assert.ok(c.lignes <= 3, `${ou(c)} : en-tête sur ${c.lignes} lignes`);
          assert.equal(c.motCoupe, null, `${ou(c)} : mot coupé dans l’en-tête`);
          assert.equal(c.deborde, false, `${ou(c)} : en-tête plus large que sa colonne`);
          if (c.texteLibre) assert.ok(c.largeur >= 120, `${ou(c)} : ${c.largeur} px`);
        }
        for (const c of [...m.entetes, ...m.entiers]) {
          assert.ok(c.gauche >= m.boite.gauche - 0.5, `${ou(c)} : hors du tableau à gauche`);
          assert.ok(c.droite <= m.actions.gauche + 0.5, `${ou(c)} : sous la colonne Actions`);
        }
        const coupees = m.entiers.filter((c) => c.coupe).map((c) => c.texte);
        assert.deepEqual(coupees, [], `${id} : valeurs coupées à ${largeur} px`);
        assert.deepEqual(m.badges, [], `${id} : statut coupé au milieu d’un mot`);
        assert.ok(m.titreLong.includes(NOM_LONG), `${id} : nom long sans infobulle`);
      }
    });
  }

  it('à 1200 px, la taille de la fenêtre, chaque champ du formulaire garde sa place, aucun mot coupé', async () => {
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.evaluate(installerMesures);
    for (const [id] of MODULES) {
      const ecran = new EcranModule(page, id);
      await app.choisirDansBarreLaterale(id);
      await ecran.attendre();
      await ecran.ajouter();
      // Saved empty: the error lines under the fields are the longest texts of the form.
      await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
      await page.locator('.riviro-form-grille .riviro-error').first().waitFor();
      const champs = await page.locator('.riviro-form-grille').evaluate((grille) => {
        const { motCoupe } = window.riviroMesures;
        return [...grille.children].map((c) => ({
          texte: (c.querySelector('.riviro-label')?.textContent ?? '').trim(),
          largeur: Math.round(c.getBoundingClientRect().width),
          coupe: motCoupe(c),
        }));
      });
      for (const c of champs) {
        assert.ok(c.largeur >= 200, `${id} « ${c.texte} » : ${c.largeur} px`);
        assert.equal(c.coupe, null, `${id} « ${c.texte} » : mot coupé`);
      }
      await page.getByRole('button', { name: 'Annuler', exact: true }).click();
      const question = page.getByTestId('modal-protection-saisie');
      if (await question.isVisible()) await page.getByTestId('btn-abandonner-saisie').click();
      await ecran.lignes().first().waitFor();
    }
  });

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
          .filter((td) => /^\d{1,3}(\s\d{3})*\sFCFA$|^SEC-[A-Z]+-/.test(td.innerText.trim()))
          .map((td) => ({ texte: td.innerText.trim(), lignes: lignes(td) }));
        return {
          largeur: window.innerWidth,
          barreZoom: d.querySelector('[data-testid="barre-doc-zoom"]').offsetHeight,
          boutons,
          entiers,
        };
      });
      assert.ok(m.barreZoom <= 110, `${orientation} : barre de zoom sur plus de deux rangs`);
      for (const b of m.boutons) {
        assert.ok(b.gauche >= 0 && b.droite <= m.largeur, `« ${b.texte} » hors de l’écran`);
        assert.ok(b.hauteur >= 44 && b.largeur >= 44, `« ${b.texte} » trop petit`);
        assert.equal(b.coupe, false, `« ${b.texte} » coupé`);
      }
      assert.ok(m.boutons.some((b) => b.texte === 'Enregistrer PDF'));
      assert.ok(m.entiers.length >= 6, `${orientation} : montants et références introuvables`);
      assert.deepEqual(
        m.entiers.filter((c) => c.lignes !== 1).map((c) => c.texte),
        [],
        `${orientation} : montants ou références sur deux lignes`,
      );
    }
    await page.keyboard.press('Escape');
    await dialogue.waitFor({ state: 'detached' });
  });

  it('sur un petit téléphone, un nom entier par ligne, menus et cibles tactiles entiers', async () => {
    await page.setViewportSize({ width: 360, height: 740 });
    for (const [id, table, cle] of MODULES) {
      const ecran = new EcranModule(page, id);
      await app.choisirDansTiroir(id);
      await ecran.attendre();
      await ecran.lignes().first().waitFor();
      const attendus = (await lireTableBase(page, table)).map((f) => f[cle]).sort();
      await page.evaluate(installerMesures);
      const m = await ecran.liste.evaluate((table) => {
        const { motCoupe } = window.riviroMesures;
        const lignes = [...table.querySelectorAll('tbody tr[data-ligne]')];
        return {
          largeur: window.innerWidth,
          noms: lignes.map((tr) => {
            const td = tr.querySelector('td.riviro-cellule-nom');
            const nom = td?.lastChild;
            return {
              texte: nom?.textContent ?? '',
              coupe:
                !td ||
                td.scrollWidth > td.clientWidth + 1 ||
                td.scrollHeight > td.clientHeight + 1 ||
                motCoupe(td) !== null,
            };
          }),
          menus: lignes
            .map((tr) => tr.querySelector('.riviro-col-menu button'))
            .map((b) => b.getBoundingClientRect())
            .map((r) => ({ droite: r.right, hauteur: r.height, largeur: r.width })),
          badges: [...table.querySelectorAll('tbody .riviro-badge:not(.riviro-badge-exemple)')].map(
            (b) =>
              b.scrollWidth <= b.clientWidth + 1 &&
              motCoupe(b) === null &&
              b.getBoundingClientRect().right <= b.closest('td').getBoundingClientRect().right + 1,
          ),
          cases: lignes
            .map((tr) => tr.querySelector('.riviro-col-selection label'))
            .map((l) => l.getBoundingClientRect())
            .map((r) => Math.min(r.width, r.height)),
        };
      });
      assert.deepEqual(m.noms.map((n) => n.texte).sort(), attendus, `${id} : un nom par ligne`);
      assert.deepEqual(
        m.noms.filter((n) => n.coupe).map((n) => n.texte),
        [],
        `${id} : noms coupés`,
      );
      for (const menu of m.menus) {
        assert.ok(menu.droite <= m.largeur, `${id} : « ⋮ » coupé`);
        assert.ok(menu.hauteur >= 44 && menu.largeur >= 44, `${id} : « ⋮ » trop petit`);
      }
      assert.ok(m.badges.every(Boolean), `${id} : statut coupé`);
      assert.ok(Math.min(...m.cases) >= 44, `${id} : case à cocher trop petite`);
    }
  });
  it('un texte collé s’arrête à la limite de son champ, compteur à l’appui', async () => {
    await page.setViewportSize({ width: 1200, height: 800 });
    const ecran = new EcranModule(page, 'module1');
    await app.choisirDansBarreLaterale('module1');
    await ecran.attendre();
    const formulaire = await ecran.ajouter();
    const colle = 'Résidence '.repeat(500);
    for (const [cle, max] of [
      ['nom_client', 160],
      ['observations', 10000],
    ]) {
      const champ = formulaire.champ(cle);
      await champ.focus();
      await page.keyboard.insertText(cle === 'observations' ? colle.repeat(3) : colle);
      assert.equal((await champ.inputValue()).length, max, cle);
      await page.getByText(`${max} / ${max} (limite atteinte)`).waitFor();
    }
    await formulaire.annulerEtAbandonner();
    await app.ouvrirParametres();
    const nom = page.getByTestId('parametres-entreprise');
    const avant = await nom.inputValue();
    await nom.focus();
    await page.keyboard.insertText(colle);
    assert.equal((await nom.inputValue()).length, 80);
    await nom.fill(avant);
  });
});
