// Phone login benchmark: the owner's window on the test host shares its data through the real
// collaboration server; a "phone" (headless Chromium, 390 × 844) opens it through a ".local"
// name mapped to 127.0.0.1, so that its page is not a secure context and has no Web Crypto.
// Measured in one run:
// - one 600,000-iteration PBKDF2 hash in pure JavaScript on the phone's page thread, in the
//   application's own hashing worker alone, and four of those workers at once (a first access),
//   beside Web Crypto in the owner's secure page;
// - a direct login (identifier, password and PIN of a personalised collaborator) and a first
//   access (invitation code, then login with the new password and PIN), through the real
//   screens: from the button press to the dashboard.
// Each under two slow phones: DevTools' 4× CPU throttling (the page's main thread only: Chromium
// refuses it on workers), and the whole page process held to a quarter of the time (workers
// included; see ralenti.mjs). Prints the figures; asserts nothing.
//   node bench/collaboration/lancer-connexion.mjs [--tours 3]
import { loadavg } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { construirePaquet } from '../../e2e/magasin/paquet.mjs';
import { Application } from '../../e2e/shell/application.mjs';
import {
  CarteReseau,
  PREMIER_ACCES,
  EcranRejoindre,
  collaborateur,
  ecrireBase,
  invitation,
} from '../../e2e/collaboration/pages.mjs';
import { ralentir, renduDuNavigateur } from './ralenti.mjs';

const { values } = parseArgs({ options: { tours: { type: 'string', default: '3' } } });
const TOURS = Number(values.tours);
const NOM_HOTE = 'riviro-maitre.local';
const MARQUE = `--host-resolver-rules=MAP ${NOM_HOTE} 127.0.0.1`;
const LONG = { timeout: 180000 };

const ici = path.dirname(fileURLToPath(import.meta.url));
const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
const liste = (l) => l.map((x) => (x / 1000).toFixed(2)).join(' ');
const charge = () =>
  loadavg()
    .map((x) => x.toFixed(2))
    .join(' ');

const direct = collaborateur({
  identifiant: 'agent.direct',
  nom: 'Agent Direct',
  role: 'operateur',
  pin: '246813',
  motDePasse: 'Direct2026',
  premierAcces: false,
});
const MODES = ['devtools', 'processus'];
// One new collaborator per first access (its account is personalised by it), the last one for
// the warm-up.
const nouveaux = Array.from({ length: TOURS * MODES.length + 1 }, (_, i) =>
  collaborateur({
    identifiant: `agent.nouveau${i}`,
    nom: `Agent Nouveau ${i}`,
    role: 'operateur',
    pin: '111111',
    motDePasse: 'Initial1',
    premierAcces: true,
  }),
);
const codes = nouveaux.map((_, i) => String(730100 + i));

const securite = await construirePaquet(path.join(ici, '..', 'securite', 'mesures.ts'));
const hote = await demarrerHote();
const maitre = await lancerNavigateur({ largeur: 1280, hauteur: 800 });
let telephone;
try {
  const app = await Application.ouvrir(maitre.page, hote.url);
  await app.initialiser({ identifiant: 'Patron', pin: '482913', pays: 'SN' });
  await ecrireBase(maitre.page, 'comptes', [direct, ...nouveaux]);
  await ecrireBase(maitre.page, 'meta', [
    { cle: 'invitations_equipe', valeur: nouveaux.map((c, i) => invitation(c, codes[i])) },
  ]);
  await app.recharger();
  await app.choisirDansBarreLaterale('equipe');
  const port = await new CarteReseau(maitre.page).activer();
  const origine = `http://${NOM_HOTE}:${port}`;

  telephone = await lancerNavigateur({ largeur: 390, hauteur: 844, arguments: [MARQUE] });
  const version = telephone.contexte.browser()?.version() ?? 'Chromium';
  console.log(`Connexion d'un téléphone — ${version} headless, ${origine}`);
  console.log(`charge moyenne au début (1, 5, 15 min) : ${charge()}`);

  let urlTravailleur = '';
  telephone.contexte.on('page', (p) =>
    p.on('worker', (w) => {
      if (/hachage/.test(w.url())) urlTravailleur = w.url();
    }),
  );

  /** A new tab of the phone (no session token yet), slowed the given way. */
  async function ongletRalenti(mode, url) {
    const page = await telephone.contexte.newPage();
    const cdp = await telephone.contexte.newCDPSession(page);
    await page.goto(url);
    await new EcranRejoindre(page).racine.waitFor(LONG);
    if (mode === 'devtools') await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    let arreter = async () => 1;
    if (mode === 'processus') arreter = ralentir(await renduDuNavigateur(MARQUE), 4);
    return {
      page,
      fermer: async () => {
        const part = await arreter();
        await page.close();
        return part;
      },
    };
  }

  /** From the button press to the dashboard; also the page's long tasks meanwhile. */
  async function jusquAuTableauDeBord(page, appuyer) {
    await page.evaluate(() => {
      window.__longues = [];
      new PerformanceObserver((l) => {
        for (const e of l.getEntries()) window.__longues.push(e.duration);
      }).observe({ type: 'longtask' });
    });
    // The hashing workers of the login: the last one ends when the last hash is done.
    const travailleurs = [];
    const surTravailleur = (w) => {
      const t = { fin: 0 };
      travailleurs.push(t);
      w.on('close', () => (t.fin = Date.now()));
    };
    page.on('worker', surTravailleur);
    const debut = Date.now();
    await appuyer();
    await page.getByTestId('tableau-de-bord').waitFor(LONG);
    const duree = Date.now() - debut;
    page.off('worker', surTravailleur);
    const longues = await page.evaluate(() => window.__longues);
    const hachage = Math.max(0, ...travailleurs.map((t) => t.fin - debut));
    return { duree, longues, hachage, nombre: travailleurs.length };
  }

  async function premierAcces(mode, i) {
    const { page, fermer } = await ongletRalenti(
      mode,
      `${origine}/rejoindre-equipe?invite=${codes[i]}`,
    );
    const ecran = new EcranRejoindre(page);
    let debut = Date.now();
    await ecran.validerCode();
    const code = Date.now() - debut;
    await ecran.remplir(PREMIER_ACCES);
    const connexion = await jusquAuTableauDeBord(page, () => ecran.connecter());
    const part = await fermer();
    return { code, ...connexion, total: code + connexion.duree, part };
  }

  async function connexionDirecte(mode) {
    const { page, fermer } = await ongletRalenti(mode, `${origine}/`);
    const ecran = new EcranRejoindre(page);
    await ecran.champ('onglet-connexion-directe').click();
    await ecran.remplir({
      'wifi-login-identifiant': 'agent.direct',
      'wifi-login-mdp': 'Direct2026',
      'wifi-login-pin': '246813',
    });
    const connexion = await jusquAuTableauDeBord(page, () => ecran.connecter());
    return { ...connexion, part: await fermer() };
  }

  /** Hash times on a phone tab: page thread, one worker, four workers at once. */
  async function hachages(mode) {
    const { page, fermer } = await ongletRalenti(mode, `${origine}/`);
    await page.evaluate(securite);
    const fil = await page.evaluate(() => window.riviroBenchSecurite.hachages(1));
    const travailleurs = await page.evaluate(async (url) => {
      const un = (i) =>
        new Promise((resolve, reject) => {
          const w = new Worker(url, { type: 'module' });
          const debut = performance.now();
          w.onmessage = (e) => {
            w.terminate();
            if (e.data.octets) resolve(performance.now() - debut);
            else reject(new Error(e.data.erreur));
          };
          w.onerror = (e) => reject(new Error(e.message));
          const sel = crypto.getRandomValues(new Uint8Array(16));
          w.postMessage({
            motDePasse: new TextEncoder().encode(`12345${i}`),
            sel,
            iterations: 600000,
          });
        });
      const seul = await un(0);
      const debut = performance.now();
      const quatre = await Promise.all([1, 2, 3, 4].map(un));
      return { seul, quatre, ensemble: performance.now() - debut };
    }, urlTravailleur);
    const part = await fermer();
    return { fil: fil[0], ...travailleurs, part };
  }

  // A first access without any slowing down: finds the application's worker, warms the server.
  const chaud = await premierAcces('aucun', TOURS * MODES.length);
  if (!urlTravailleur)
    throw new Error("le travailleur de hachage de l'application n'a pas démarré");

  await maitre.page.evaluate(securite);
  const webCrypto = await maitre.page.evaluate(() => window.riviroBenchSecurite.hachages(4));
  const contexte = await maitre.page.evaluate(() => window.isSecureContext);
  console.log(
    `Web Crypto, page sécurisée du maître (contexte sécurisé : ${contexte}), 4 hachages (s) : ${liste(webCrypto)}`,
  );
  console.log(`premier accès sans ralentissement (tour de chauffe) : ${s(chaud.total)}`);

  let n = 0;
  for (const mode of MODES) {
    const titre =
      mode === 'devtools'
        ? 'ralentissement DevTools ×4 (fil principal seulement)'
        : 'processus de la page ralenti ×4 (tous ses fils)';
    console.log(`\n${titre} — charge ${charge()}`);
    const h = [];
    for (let i = 0; i < TOURS; i++) h.push(await hachages(mode));
    console.log(
      `  1 hachage JS pur sur le fil de la page (s) : ${liste(h.map((x) => x.fil))}, médiane ${s(mediane(h.map((x) => x.fil)))}`,
    );
    console.log(
      `  1 hachage dans le travailleur de l'application (s) : ${liste(h.map((x) => x.seul))}, médiane ${s(mediane(h.map((x) => x.seul)))}`,
    );
    console.log(
      `  4 travailleurs à la fois, jusqu'au dernier (s) : ${liste(h.map((x) => x.ensemble))}, médiane ${s(mediane(h.map((x) => x.ensemble)))}`,
    );
    const d = [];
    for (let i = 0; i < TOURS; i++) d.push(await connexionDirecte(mode));
    console.log(
      `  connexion directe, bouton → tableau de bord (s) : ${liste(d.map((x) => x.duree))}, médiane ${s(mediane(d.map((x) => x.duree)))} (cible ≤ 10 s)`,
    );
    const p = [];
    for (let i = 0; i < TOURS; i++) p.push(await premierAcces(mode, n++));
    console.log(
      `  premier accès, code puis connexion personnalisée (s) : ${liste(p.map((x) => x.total))}, médiane ${s(mediane(p.map((x) => x.total)))} (cible ≤ 15 s)`,
    );
    console.log(
      `    dont la validation du code (s) : ${liste(p.map((x) => x.code))} ; la connexion (s) : ${liste(p.map((x) => x.duree))}`,
    );
    for (const [nom, l] of [
      ['connexion directe', d],
      ['premier accès', p],
    ]) {
      console.log(
        `  ${nom}, ${l[0].nombre} travailleurs ; bouton → fin du dernier hachage (s) : ${liste(l.map((x) => x.hachage))}, puis → tableau de bord (s) : ${liste(l.map((x) => x.duree - x.hachage))}`,
      );
    }
    const longues = [...d, ...p].flatMap((x) => x.longues);
    console.log(
      `  tâches longues de la page pendant les connexions : ${longues.length}, la plus longue ${Math.max(0, ...longues).toFixed(0)} ms`,
    );
    if (mode === 'processus') {
      const parts = [...h, ...d, ...p].map((x) => x.part);
      console.log(
        `  part du temps laissée au processus : ${(Math.min(...parts) * 100).toFixed(0)} à ${(Math.max(...parts) * 100).toFixed(0)} %`,
      );
    }
  }
  console.log(`\ncharge moyenne à la fin (1, 5, 15 min) : ${charge()}`);
} finally {
  await telephone?.fermer();
  await maitre.fermer();
  await hote.arreter();
}
