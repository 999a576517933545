// The team screen in real Chromium against the test host: creating collaborators, the
// invitation with its QR Code read back from a screenshot, the code check, revoking and
// reactivating, what a revoked or a "gestionnaire" account can do, and the screen looked at
// on phones and desktops in both themes with an accessibility scan.
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { EcranEquipe, comptesStockes, invitationsStockees } from './equipe/pages.mjs';
import { ouvrirSession } from './outils/session.mjs';
import { EcranConnexion, journal } from './securite/pages.mjs';
import { Application } from './shell/application.mjs';

const RESULTATS = fileURLToPath(new URL('../test-results/', import.meta.url));
const AXE = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const PIN_PATRON = '482915';
const INCOMPLET =
  "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";

describe("l'écran Équipe", () => {
  let session;
  let hote;
  let page;
  let app;
  let equipe;

  before(async () => {
    session = await ouvrirSession({ largeur: 1440, hauteur: 900 });
    ({ hote, page } = session);
    app = await Application.ouvrir(page, hote.url);
    await app.initialiser({ identifiant: 'Patron', pin: PIN_PATRON, pays: 'CG' });
    equipe = new EcranEquipe(page);
  });

  after(async () => {
    await session?.fermer();
  });

  it('creates Agent1 as agent1, refuses a second agent1 and a 5-character password', async () => {
    await app.choisirDansBarreLaterale('equipe');
    await equipe.racine.waitFor();
    assert.equal(await equipe.valeurChamp('equipe-whatsapp'), '+242 ');
    assert.equal(await equipe.valeurChamp('equipe-wifi'), 'Wi-Fi Équipe');
    assert.equal(await equipe.valeurChamp('equipe-role'), 'operateur');
    assert.equal(await equipe.invitation.count(), 0);

    const message = await equipe.creerCollaborateur({
      nom: 'Awa Diop',
      identifiant: 'Agent1',
      motDePasse: 'secret1',
      pin: '02a4680',
      whatsapp: '+242 06 555 01 02',
      wifi: 'Bureau-5G',
    });
    const code = await equipe.codeInvitation();
    assert.match(code, /^\d{6}$/);
    assert.equal(
      message,
      `Collaborateur créé (premier accès protégé). Invitation ${code} valable 15 minutes prête.`,
    );
    const agent = (await comptesStockes(page)).find((c) => c.role === 'operateur');
    assert.equal(agent.identifiant, 'agent1');
    assert.equal(agent.premier_acces, true);
    assert.match(agent.pin_hash_hex, /^[0-9a-f]{64}$/);
    assert.ok(!JSON.stringify(agent).includes('secret1'));
    // Name, identifier, password and PIN are emptied, the number goes back to the prefix (the
    // next collaborator's code must not go to this one's phone); role and Wi-Fi name stay.
    assert.deepEqual(
      await Promise.all(
        ['equipe-nom', 'equipe-identifiant', 'equipe-mot-de-passe', 'equipe-pin'].map((id) =>
          equipe.valeurChamp(id),
        ),
      ),
      ['', '', '', ''],
    );
    assert.equal(await equipe.valeurChamp('equipe-whatsapp'), '+242 ');
    assert.equal(await equipe.valeurChamp('equipe-wifi'), 'Bureau-5G');
    assert.equal(agent.telephone_whatsapp, '+242 06 555 01 02');
    assert.equal(await equipe.statut('agent1'), 'Actif');
    assert.match(await equipe.ligne('agent1').textContent(), /Opérateur.*À personnaliser/);
    assert.match(await equipe.ligne('Patron').textContent(), /Propriétaire—Actif.*Maître/);

    const doublon = { nom: 'Autre', identifiant: 'agent1', motDePasse: 'secret2', pin: '111111' };
    assert.equal(
      await equipe.creerCollaborateur(doublon),
      'Cet identifiant existe déjà sur cet appareil.',
    );
    assert.equal(
      await equipe.creerCollaborateur({ ...doublon, identifiant: 'agent2', motDePasse: '12345' }),
      INCOMPLET,
    );
    assert.equal((await comptesStockes(page)).length, 2);
    assert.equal(await equipe.codeInvitation(), code, 'the refusals keep the invitation shown');
  });

  it('shows the exact link, the 18-line message and a QR Code that reads back to the link', async () => {
    const code = await equipe.codeInvitation();
    // Made before sharing was on: no dead link to send, the way to turn sharing on instead.
    assert.match(
      await equipe.testid('invitation-lien-en-attente').textContent(),
      /ne fonctionneront qu'une fois le partage actif/,
    );
    assert.equal(await equipe.qr.count(), 0);
    assert.equal(await equipe.testid('btn-whatsapp-invitation').count(), 0);
    const urlBase = await equipe.activerPartageDepuisInvitation();
    const lien = `${urlBase}/rejoindre-equipe?invite=${code}`;
    assert.notEqual(new URL(urlBase).port, new URL(hote.url).port);
    assert.equal(await equipe.lienInvitation(), lien);
    // The stored link is on the server's address too.
    assert.equal((await invitationsStockees(page)).find((i) => i.code === code).lien_local, lien);
    const lignes = (await equipe.messageInvitation()).split('\n');
    assert.equal(lignes.length, 18);
    assert.equal(lignes[2], 'Bonjour *Awa Diop*,');
    assert.equal(
      lignes[7],
      "Connectez votre appareil à Bureau-5G. L'appareil maître doit être allumé et le partage local actif.",
    );
    assert.equal(lignes[10], lien);
    assert.equal(lignes[17], 'Si votre invitation a expiré, demandez-en une nouvelle à Patron.');
    assert.equal(await equipe.qr.getAttribute('alt'), `QR Code invitation ${code}`);
    const boite = await equipe.qr.boundingBox();
    assert.deepEqual([boite.width, boite.height], [176, 176]);
    assert.equal(await equipe.lireQr(), lien);

    assert.equal(
      await equipe.messageApres(() => equipe.testid('btn-copier-lien').click()),
      "Lien d'invitation exact copié dans le presse-papiers.",
    );
    assert.equal(
      await equipe.messageApres(() => equipe.testid('btn-copier-invitation').click()),
      "Message d'invitation copié dans le presse-papiers.",
    );
  });

  it('checks a code once, then refuses it as used', async () => {
    const code = await equipe.codeInvitation();
    assert.equal(await equipe.validerCode('12'), "Saisissez le code d'invitation à 6 chiffres.");
    assert.equal(
      await equipe.validerCode(code),
      `Invitation ${code} vérifiée et validée pour Awa Diop (agent1). Ce code est maintenant utilisé : sur son appareil, ce collaborateur se connecte avec l'onglet « Connexion directe » (identifiant agent1, mot de passe et PIN), sans code d'invitation.`,
    );
    assert.equal(await equipe.valeurChamp('equipe-code'), '');
    assert.equal(await equipe.validerCode(code), 'Cette invitation a déjà été utilisée.');
    assert.deepEqual((await journal(page)).at(-1), [
      'agent1',
      'INVITATION_VALIDEE',
      code,
      '15min_ok',
    ]);

    const nouveau = await equipe.inviter('agent1');
    const autre = await equipe.codeInvitation();
    assert.equal(nouveau, `Nouvelle invitation 15 minutes générée pour Awa Diop : code ${autre}.`);
    assert.equal(await equipe.lireQr(), await equipe.lienInvitation());
  });

  it('revokes and reactivates with both journal entries; a revoked account cannot unlock', async () => {
    assert.equal(await equipe.basculer('agent1'), 'Accès de agent1 révoqué immédiatement.');
    assert.equal(await equipe.statut('agent1'), 'Révoqué');
    assert.equal(await equipe.testid('inviter-agent1').count(), 0);
    assert.equal(await equipe.basculer('agent1'), 'Compte agent1 réactivé.');
    assert.equal(await equipe.statut('agent1'), 'Actif');
    const entrees = await journal(page);
    assert.deepEqual(entrees.slice(-2), [
      ['Patron', 'REVOCATION_COLLAB', 'agent1', 'operateur'],
      ['Patron', 'REACTIVATION_COLLAB', 'agent1', 'operateur'],
    ]);
    assert.deepEqual(entrees[1], ['Patron', 'AJOUT_COLLABORATEUR', 'agent1', 'operateur']);

    await equipe.basculer('agent1');
    await app.verrouiller();
    const connexion = new EcranConnexion(page);
    await connexion.deverrouiller('agent1', '024680');
    await connexion.erreur.waitFor();
    assert.equal(
      await connexion.erreur.textContent(),
      'Ce compte a été révoqué par le Propriétaire.',
    );
    await connexion.deverrouiller('Patron', PIN_PATRON);
    await app.testid('tableau-de-bord').waitFor();
  });

  it('lets a gestionnaire open the journal, but neither the team nor the settings', async () => {
    await app.choisirDansBarreLaterale('equipe');
    await equipe.creerCollaborateur({
      nom: 'Chef de poste',
      identifiant: 'Chef',
      motDePasse: 'chef-2026',
      pin: '135790',
      role: 'gestionnaire',
    });
    // The number left at the bare prefix is no number.
    const chef = (await comptesStockes(page)).find((c) => c.identifiant === 'chef');
    assert.equal(chef.telephone_whatsapp, '');
    await app.verrouiller();
    await new EcranConnexion(page).deverrouiller('chef', '135790');
    await app.testid('tableau-de-bord').waitFor();
    assert.equal(await app.testid('laterale-equipe').count(), 0);
    assert.equal(await app.testid('btn-parametres').count(), 0);
    await app.choisirDansBarreLaterale('journal');
    assert.equal(await app.ecran(), 'journal');
    await page.setViewportSize({ width: 390, height: 844 });
    await app.ouvrirTiroir();
    assert.equal(await app.testid('tiroir-journal').count(), 1);
    assert.equal(await app.testid('tiroir-equipe').count(), 0);
    assert.equal(await app.testid('tiroir-parametres').count(), 0);
    await page.keyboard.press('Escape');
    await app.retour();
    await page.setViewportSize({ width: 1440, height: 900 });
    await app.verrouiller();
    await new EcranConnexion(page).deverrouiller('Patron', PIN_PATRON);
    await app.testid('tableau-de-bord').waitFor();
    assert.deepEqual(session.erreursPage, []);
  });

  it('looks right on phones and desktops in both themes, with no serious accessibility fault', async () => {
    await mkdir(RESULTATS, { recursive: true });
    await app.choisirDansBarreLaterale('equipe');
    await equipe.inviter('chef');
    const trouvees = [];
    for (const theme of ['clair', 'sombre']) {
      if ((await app.theme()) !== theme) await app.basculerTheme();
      for (const [largeur, hauteur] of [
        [360, 740],
        [390, 844],
        [768, 1024],
        [1440, 900],
      ]) {
        await page.setViewportSize({ width: largeur, height: hauteur });
        await equipe.invitation.waitFor();
        const fichier = `equipe-${theme}-${largeur}x${hauteur}.png`;
        await page.screenshot({ path: path.join(RESULTATS, fichier), fullPage: true });
        assert.equal(await equipe.lireQr(), await equipe.lienInvitation(), fichier);
        const largeurPage = await page.evaluate(() => document.documentElement.scrollWidth);
        assert.ok(largeurPage <= largeur, `${fichier}: page ${largeurPage} px wide`);
        if (largeur < 640) trouvees.push(...(await ciblesTropPetites(page, fichier)));
        trouvees.push(...(await violationsGraves(page, fichier)));
      }
    }
    await page.setViewportSize({ width: 1440, height: 900 });
    assert.deepEqual(trouvees, []);
  });
});

/** Visible controls of the team screen smaller than 44 × 44 px. */
function ciblesTropPetites(page, libelle) {
  return page.evaluate((libelle) => {
    const ecran = document.querySelector('[data-testid="ecran-equipe"]');
    return [...ecran.querySelectorAll('button, input, select, a[href]')]
      .map((e) => [e, e.getBoundingClientRect()])
      .filter(([, r]) => r.width > 0 && (r.width < 44 || r.height < 44))
      .map(([e, r]) => `${libelle}: ${e.dataset.testid ?? e.textContent} ${r.width}×${r.height}`);
  }, libelle);
}

/** The serious and critical axe-core violations of the team screen. */
async function violationsGraves(page, libelle) {
  await page.evaluate(AXE);
  const { violations } = await page.evaluate(() =>
    window.axe.run(document.querySelector('[data-testid="ecran-equipe"]'), {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
      resultTypes: ['violations'],
    }),
  );
  return violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .flatMap((v) => v.nodes.map((n) => `${libelle}: ${v.id} ${n.target.join(' ')}`));
}
