// The date entry field in real Chromium, mounted alone on a page of the test host.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { after, before, beforeEach, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from './outils/hote.mjs';
import { lancerNavigateur } from './outils/navigateur.mjs';
import { paqueterEntree } from './outils/paquet.mjs';

const RESULTATS = fileURLToPath(new URL('../test-results/', import.meta.url));
const ENTREE = fileURLToPath(new URL('./champ-date/entree.tsx', import.meta.url));
const LIBELLE = 'Date émission';

function construirePage() {
  return paqueterEntree(ENTREE, { developpement: true });
}

/** The field as a user sees it. */
class ChampDateTest {
  constructor(page) {
    this.page = page;
    this.saisie = page.getByLabel(`${LIBELLE} *`, { exact: true });
    this.bouton = page.getByRole('button', { name: `Ouvrir le calendrier pour ${LIBELLE}` });
    this.calendrier = page.getByRole('dialog', { name: `Calendrier ${LIBELLE}` });
    this.message = page.locator('.riviro-champ-date .riviro-error');
    this.valeur = page.getByTestId('valeur');
  }

  async taper(texte) {
    await this.saisie.fill('');
    await this.saisie.pressSequentially(texte);
  }

  /** Point over the middle of the character at this index of the input's text. */
  positionCaractere(index) {
    return this.saisie.evaluate((e, i) => {
      const style = window.getComputedStyle(e);
      const contexte = document.createElement('canvas').getContext('2d');
      contexte.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const avant = contexte.measureText(e.value.slice(0, i)).width;
      const largeur = contexte.measureText(e.value[i]).width;
      const gauche = parseFloat(style.paddingLeft) + parseFloat(style.borderLeftWidth);
      return { x: gauche + avant + largeur / 2, y: e.clientHeight / 2 };
    }, index);
  }

  jour(n) {
    return this.calendrier.getByRole('button', { name: String(n), exact: true });
  }

  echappements() {
    return this.page.evaluate(() => window.riviroEchappements);
  }
}

describe('champ date dans Chromium', () => {
  let hote;
  let navigateur;
  let page;
  let champ;
  let bundle;
  const erreursPage = [];

  before(async () => {
    bundle = await construirePage();
    hote = await demarrerHote();
    navigateur = await lancerNavigateur();
    page = navigateur.page;
    page.on('pageerror', (erreur) => erreursPage.push(erreur.message));
    await mkdir(RESULTATS, { recursive: true });
  });

  after(async () => {
    await navigateur?.fermer();
    await hote?.arreter();
  });

  beforeEach(async () => {
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.goto(hote.url, { waitUntil: 'load' });
    await page.evaluate(() => {
      document.body.innerHTML = '<div id="racine-test"></div>';
    });
    await page.addStyleTag({ content: bundle.style });
    await page.addScriptTag({ content: bundle.script });
    champ = new ChampDateTest(page);
    await champ.saisie.waitFor();
  });

  it('masque la saisie et transmet la date', async () => {
    await champ.taper('28112026');
    assert.equal(await champ.saisie.inputValue(), '28/11/2026');
    assert.equal(await champ.valeur.textContent(), '28/11/2026');
    assert.equal(await champ.message.count(), 0);
    assert.equal(await champ.saisie.getAttribute('aria-invalid'), null);

    const attributs = await champ.saisie.evaluate((e) => ({
      inputMode: e.inputMode,
      maxLength: e.maxLength,
      autocomplete: e.autocomplete,
      placeholder: e.placeholder,
    }));
    assert.deepEqual(attributs, {
      inputMode: 'numeric',
      maxLength: 10,
      autocomplete: 'off',
      placeholder: 'JJ/MM/AAAA',
    });
    assert.equal(
      await champ.bouton.getAttribute('title'),
      'Choisir dans le calendrier (sélection directe année / décennie)',
    );
    assert.equal(await page.locator('.riviro-champ-date').getAttribute('data-mob-col'), 'half');
  });

  it('signale une date invalide pendant la saisie et à la sortie du champ', async () => {
    await champ.taper('1513');
    assert.equal(await champ.message.textContent(), 'Le mois doit être compris entre 01 et 12.');
    assert.equal(await champ.saisie.getAttribute('aria-invalid'), 'true');

    await champ.taper('31042026');
    assert.equal(
      await champ.message.textContent(),
      "La date 31/04/2026 n'existe pas dans le calendrier.",
    );
    assert.equal(await champ.saisie.getAttribute('aria-invalid'), 'true');

    await champ.taper('01052026');
    assert.equal(await champ.message.count(), 0);
    assert.equal(await champ.saisie.getAttribute('aria-invalid'), null);

    await champ.taper('0105');
    await champ.saisie.blur();
    assert.equal(
      await champ.message.textContent(),
      'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).',
    );
    await champ.saisie.fill('');
    await champ.saisie.blur();
    assert.equal(await champ.message.textContent(), 'La date est obligatoire (format JJ/MM/AAAA).');
  });

  it('accepte une date ISO collée et sélectionne le segment double-cliqué', async () => {
    await champ.saisie.fill('2026-11-28');
    assert.equal(await champ.saisie.inputValue(), '28/11/2026');
    const selection = () =>
      champ.saisie.evaluate((e) => e.value.slice(e.selectionStart ?? 0, e.selectionEnd ?? 0));
    for (const [index, segment] of [
      [1, '28'],
      [4, '11'],
      [8, '2026'],
    ]) {
      await champ.saisie.dblclick({ position: await champ.positionCaractere(index) });
      assert.equal(await selection(), segment);
    }
  });

  it('choisit un jour dans le calendrier ouvert sur le mois du champ', async () => {
    await champ.taper('28112026');
    await champ.bouton.click();
    await champ.calendrier.waitFor();
    assert.equal(await champ.calendrier.getByLabel('Mois').inputValue(), '11');
    assert.equal(await champ.calendrier.getByLabel('Année').inputValue(), '2026');
    assert.equal(await champ.calendrier.locator('.riviro-cal-vide').count(), 6);
    assert.equal(await champ.jour(28).getAttribute('aria-pressed'), 'true');

    await page.screenshot({ path: `${RESULTATS}champ-date-calendrier-1440x900.png` });
    await page.setViewportSize({ width: 390, height: 844 });
    await page.screenshot({ path: `${RESULTATS}champ-date-calendrier-390x844.png` });
    await page.setViewportSize({ width: 1440, height: 900 });

    await champ.calendrier.getByRole('button', { name: '-10a' }).click();
    assert.equal(await champ.calendrier.getByLabel('Année').inputValue(), '2016');
    await champ.calendrier.getByLabel('Mois').selectOption('2');
    await champ.jour(29).click();
    assert.equal(await champ.calendrier.count(), 0);
    assert.equal(await champ.saisie.inputValue(), '29/02/2016');
    assert.equal(await champ.valeur.textContent(), '29/02/2016');
  });

  it('borne les sauts de dix ans et reprend la date du sélecteur système', async () => {
    await champ.bouton.click();
    const annee = champ.calendrier.getByLabel('Année');
    await annee.selectOption('2045');
    await champ.calendrier.getByRole('button', { name: '+10a' }).click();
    assert.equal(await annee.inputValue(), '2050');
    await annee.selectOption('1925');
    await champ.calendrier.getByRole('button', { name: '-10a' }).click();
    assert.equal(await annee.inputValue(), '1920');

    await champ.calendrier.getByRole('button', { name: 'Système' }).click();
    await page.locator('.riviro-date-systeme').fill('2026-03-15', { force: true });
    assert.equal(await champ.saisie.inputValue(), '15/03/2026');
    assert.equal(await champ.calendrier.count(), 0);
  });

  it('Échap ferme seulement le calendrier', async () => {
    await champ.bouton.click();
    await champ.calendrier.waitFor();
    await page.keyboard.press('Escape');
    assert.equal(await champ.calendrier.count(), 0);
    assert.equal(await champ.echappements(), 0);
    assert.equal(await champ.saisie.count(), 1);

    await page.keyboard.press('Escape');
    assert.equal(await champ.echappements(), 1);
  });

  it('se ferme sur une pression au-dehors, sur le retour et sur « Fermer »', async () => {
    await champ.bouton.click();
    await page.getByTestId('ailleurs').click();
    assert.equal(await champ.calendrier.count(), 0);

    await champ.bouton.click();
    await page.evaluate(() => window.dispatchEvent(new window.Event('riviro-back-cal')));
    // drawn in a later task (an update outside React's own events)
    await champ.calendrier.waitFor({ state: 'detached', timeout: 5000 });

    await champ.bouton.click();
    await champ.calendrier.getByRole('button', { name: 'Fermer' }).click();
    assert.equal(await champ.calendrier.count(), 0);
  });

  it("« Aujourd'hui » pose la date du jour et efface le message", async () => {
    await champ.taper('99');
    assert.equal(await champ.message.count(), 1);
    await champ.bouton.click();
    await champ.calendrier.getByRole('button', { name: "Aujourd'hui" }).click();
    const attendu = await page.evaluate(() => {
      const d = new Date();
      const deux = (n) => String(n).padStart(2, '0');
      return `${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${d.getFullYear()}`;
    });
    assert.equal(await champ.saisie.inputValue(), attendu);
    assert.equal(await champ.message.count(), 0);
    assert.equal(await champ.calendrier.count(), 0);
  });

  it('ne lève aucune erreur de page', () => {
    assert.deepEqual(erreursPage, []);
  });
});
