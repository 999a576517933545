// What every dialog owes a keyboard user, checked in the page: focus inside on opening, Tab and
// Shift+Tab kept inside, the page behind inert, Escape closing it and the focus back on the
// control that opened it.
import assert from 'node:assert/strict';

const MARQUE = 'data-e2e-ouvreur';

function focusDans(dialogue) {
  return dialogue.evaluate((d) => d.contains(document.activeElement));
}

/**
 * Opens a dialog from the keyboard (focus on `ouvreur`, Enter; or `ouvrir()` with the focus
 * there), then walks it.
 *
 * @param {import('playwright-core').Page} page
 * @param {{ouvreur: import('playwright-core').Locator, dialogue: import('playwright-core').Locator,
 *   nom: string, ouvrir?: () => Promise<void>, modal?: boolean, piege?: boolean,
 *   echap?: boolean}} o
 *   `modal`: the page behind must be inert; `piege`: Tab must stay inside; `echap`: Escape must
 *   close it (false for a dialog without a cancel button: it must stay open).
 */
export async function parcourirDialogue(
  page,
  { ouvreur, dialogue, nom, ouvrir, modal = true, piege = true, echap = true },
) {
  await ouvreur.focus();
  await ouvreur.evaluate((e, marque) => e.setAttribute(marque, ''), MARQUE);
  if (ouvrir) await ouvrir();
  else await page.keyboard.press('Enter');
  await dialogue.waitFor();
  assert.ok(await focusDans(dialogue), `${nom} : le focus entre dans le dialogue`);

  if (piege) {
    const controles = await dialogue.evaluate(
      (d) => d.querySelectorAll('button, input, select, textarea, a[href]').length,
    );
    for (const touche of ['Tab', 'Shift+Tab']) {
      for (let i = 0; i < controles + 2; i += 1) {
        await page.keyboard.press(touche);
        assert.ok(await focusDans(dialogue), `${nom} : ${touche} n° ${i + 1} reste dedans`);
      }
    }
  }
  if (modal) {
    const inerte = await dialogue.evaluate((d) => {
      const entete = document.querySelector('.riviro-header');
      return !d.contains(entete) && entete?.closest('[inert]') !== null;
    });
    assert.ok(inerte, `${nom} : la page derrière est inerte`);
  }

  await page.keyboard.press('Escape');
  if (!echap) {
    assert.ok(
      await dialogue.isVisible(),
      `${nom} : Échap ne ferme pas un dialogue sans annulation`,
    );
    await ouvreur.evaluate((e, marque) => e.removeAttribute(marque), MARQUE);
    return;
  }
  await dialogue.waitFor({ state: 'detached' });
  const revenu = await page.evaluate(
    (marque) => document.activeElement?.hasAttribute(marque),
    MARQUE,
  );
  assert.ok(revenu, `${nom} : le focus revient sur le contrôle qui l’a ouvert`);
  assert.equal(await page.locator('[inert]').count(), 0, `${nom} : plus rien d’inerte`);
  await ouvreur.evaluate((e, marque) => e.removeAttribute(marque), MARQUE);
}
