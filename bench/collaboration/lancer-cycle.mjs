// Owner-cycle benchmark in headless Chromium on the test host's page: the pull-and-publish
// cycle with N records per module, idle (nothing changed) and after one changed record. For
// each: the page's main-thread time (DevTools' task duration, counted by the renderer around
// the cycle alone, as CPU time of the thread and as wall time) and the cycle's wall time; then
// the host's side of the same cycles, timed in process by `riviro_banc_wifi cycle` on the very
// texts the page produced (whole snapshots and the changes between them). Prints the figures;
// asserts nothing.
//   node bench/collaboration/lancer-cycle.mjs [--fiches 10000] [--tours 15]
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs, promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { construirePaquet } from '../../e2e/magasin/paquet.mjs';

const { values } = parseArgs({
  options: {
    fiches: { type: 'string', default: '10000' },
    tours: { type: 'string', default: '15' },
  },
});
const FICHES = Number(values.fiches);
const TOURS = Number(values.tours);

const ici = path.dirname(fileURLToPath(import.meta.url));
const BANC_WIFI =
  process.env.RIVIRO_BANC_WIFI ?? path.join(ici, '..', '..', 'build', 'riviro_banc_wifi');

const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const ms = (x) => `${x.toFixed(x < 10 ? 2 : 1)} ms`;
const charge = () =>
  loadavg()
    .map((x) => x.toFixed(2))
    .join(' ');

const code = await construirePaquet(path.join(ici, 'cycle.ts'));
const hote = await demarrerHote();
const navigateur = await lancerNavigateur();
const dossier = await mkdtemp(path.join(tmpdir(), 'riviro-banc-cycle-'));
try {
  const page = navigateur.page;
  await page.goto(hote.url, { waitUntil: 'load' });
  await page.evaluate(code);
  const jouer = (nom, ...args) =>
    page.evaluate(([n, a]) => window.riviroBenchCycle[n](...a), [nom, args]);

  // Two DevTools sessions: the renderer main thread's task time as CPU time and as wall time.
  const cpu = await navigateur.contexte.newCDPSession(page);
  await cpu.send('Performance.enable', { timeDomain: 'threadTicks' });
  const mur = await navigateur.contexte.newCDPSession(page);
  await mur.send('Performance.enable', { timeDomain: 'timeTicks' });
  const duree = async (session) =>
    (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration')
      .value * 1000;

  /** Main-thread time (CPU, wall) and page wall time of one call of the page. */
  async function mesurer(nom) {
    const [c0, m0] = [await duree(cpu), await duree(mur)];
    const r = await jouer(nom);
    const [c1, m1] = [await duree(cpu), await duree(mur)];
    return { cpu: c1 - c0, mur: m1 - m0, r };
  }

  const version = navigateur.contexte.browser()?.version() ?? 'Chromium';
  console.log(`Cycle du propriétaire — ${FICHES} fiches par module, ${version} headless`);
  console.log(`charge moyenne au début (1, 5, 15 min) : ${charge()}`);
  const nombres = await jouer('remplir', FICHES);
  console.log(`fiches par table : ${nombres.join(', ')}`);
  const demarrage = await jouer('demarrer');
  const snapshotInitial = await jouer('snapshotRetenu', 'demarrer_serveur_wifi');
  console.log(
    `démarrage du partage (premier snapshot complet) : ${ms(demarrage.duree)}, ` +
      `${(snapshotInitial.length / 1e6).toFixed(2)} millions de caractères — ${demarrage.message}`,
  );

  // The cost of one empty call through DevTools, to read the cycles' figures against.
  const vides = [];
  for (let i = 0; i < TOURS; i++) vides.push(await mesurer('appels'));

  await jouer('cycle'); // first pull and publish after the start, not counted
  const repos = [];
  for (let i = 0; i < TOURS; i++) repos.push(await mesurer('cycle'));
  const publiesAuRepos = repos.filter((t) => t.r.bilan?.publie).length;

  await jouer('longues');
  const apresChangement = [];
  for (let i = 0; i < TOURS; i++) {
    await jouer('changer');
    apresChangement.push(await mesurer('cycle'));
  }
  const longues = await jouer('longues');
  const publiesApres = apresChangement.filter((t) => t.r.bilan?.publie).length;
  await jouer('preparerPont');
  const pont = [];
  for (let i = 0; i < TOURS; i++) pont.push(await mesurer('pontSeul'));
  const construction = [];
  for (let i = 0; i < 5; i++) {
    await jouer('changer');
    construction.push(await mesurer('construire'));
  }
  // Two states one record apart, for the host's side.
  const paire = await jouer('paireDeSnapshots');
  const ligne = (titre, liste, cle) =>
    console.log(
      `${titre} : médiane ${ms(mediane(liste.map((t) => t[cle])))}, ` +
        `min ${ms(Math.min(...liste.map((t) => t[cle])))}, max ${ms(Math.max(...liste.map((t) => t[cle])))}`,
    );
  console.log(`\nappel vide de la page (référence de mesure), ${TOURS} tours :`);
  ligne('  temps du fil principal (CPU)', vides, 'cpu');
  ligne('  temps du fil principal (horloge)', vides, 'mur');
  console.log(`cycle au repos (rien de changé), ${TOURS} tours, publiés : ${publiesAuRepos} :`);
  ligne('  temps du fil principal (CPU)', repos, 'cpu');
  ligne('  temps du fil principal (horloge)', repos, 'mur');
  console.log(
    `  durée du cycle dans la page : médiane ${ms(mediane(repos.map((t) => t.r.duree)))} (cible < 5 ms de fil principal)`,
  );
  console.log(
    `cycle après une fiche modifiée, ${TOURS} tours, publiés : ${publiesApres}, tâches longues : ${
      longues.length ? longues.map((d) => d.toFixed(0)).join(' ') + ' ms' : 'aucune'
    } :`,
  );
  ligne('  temps du fil principal (CPU)', apresChangement, 'cpu');
  ligne('  temps du fil principal (horloge)', apresChangement, 'mur');
  console.log(
    `  durée du cycle dans la page : médiane ${ms(mediane(apresChangement.map((t) => t.r.duree)))} (cible < 250 ms)`,
  );
  console.log(
    `construction du snapshot entier seule après une modification (premier envoi), 5 tours :`,
  );
  ligne('  temps du fil principal (CPU)', construction, 'cpu');
  ligne('  temps du fil principal (horloge)', construction, 'mur');
  console.log(
    `pont de l'hôte de test seul, un snapshot entier (premier envoi ; corps JSON et requête HTTP) :`,
  );
  ligne('  temps du fil principal (CPU)', pont, 'cpu');
  ligne('  temps du fil principal (horloge)', pont, 'mur');
  console.log(
    `taille des changements envoyés après une fiche modifiée : ${paire.aller.length} caractères ` +
      `(snapshot entier : ${paire.apres.length})`,
  );
  console.log(`commandes reçues par le pont : ${JSON.stringify(await jouer('appels'))}`);

  const fichiers = [];
  for (const nom of ['avant', 'apres', 'aller', 'retour']) {
    fichiers.push(path.join(dossier, `${nom}.json`));
    await writeFile(fichiers.at(-1), paire[nom]);
  }
  console.log(`\ncôté hôte, dans le processus (${path.relative(process.cwd(), BANC_WIFI)}) :`);
  const { stdout } = await promisify(execFile)(BANC_WIFI, [
    'cycle',
    fichiers[0],
    fichiers[1],
    String(TOURS),
    fichiers[2],
    fichiers[3],
  ]);
  process.stdout.write(stdout);
  console.log(`charge moyenne à la fin (1, 5, 15 min) : ${charge()}`);
} finally {
  await navigateur.fermer();
  await hote.arreter();
  await rm(dossier, { recursive: true, force: true });
}
