// A slower phone for the whole page: DevTools' CPU throttling slows the page's main thread only
// (Chromium refuses it on workers: "Operation is only supported for pages, not workers"), so the
// login's hashing workers would run at full speed. This holds every renderer process of one
// browser launched by this script to a duty cycle instead (let run for a quarter of the time at
// 4×, stopped for the rest), which slows all of its threads, workers included, by the same factor.
import { readdir, readFile } from 'node:fs/promises';

async function lire(pid, fichier) {
  try {
    return await readFile(`/proc/${pid}/${fichier}`, 'utf8');
  } catch {
    return '';
  }
}

/** Every process of the machine as pid → {parent, ligne, arguments}. */
async function processus() {
  const table = new Map();
  for (const nom of await readdir('/proc')) {
    if (!/^\d+$/.test(nom)) continue;
    const stat = await lire(nom, 'stat');
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    // Processes forked from Chromium's zygote rewrite their title: their command line is then
    // one text with spaces, not arguments separated by NULs.
    const ligne = await lire(nom, 'cmdline');
    table.set(Number(nom), { parent, ligne, arguments: ligne.split('\0') });
  }
  return table;
}

function descendDe(table, pid, ancetre) {
  for (let p = pid; p > 1; p = table.get(p)?.parent ?? 0) if (p === ancetre) return true;
  return false;
}

/**
 * The renderer processes of the browser, started by this process, whose command line holds
 * `marque` (an argument only that browser was given).
 */
export async function renduDuNavigateur(marque) {
  const table = await processus();
  const navigateurs = [...table]
    .filter(([pid, p]) => descendDe(table, pid, process.pid) && p.arguments.includes(marque))
    .map(([pid]) => pid);
  return [...table]
    .filter(
      ([pid, p]) =>
        /(^|[\0 ])--type=renderer([\0 ]|$)/.test(p.ligne) &&
        navigateurs.some((n) => descendDe(table, pid, n)),
    )
    .map(([pid]) => pid);
}

/**
 * Runs the processes `facteur` times slower until the returned function is called; it
 * resumes them and returns the share of time they were let run.
 */
export function ralentir(pids, facteur, periodeMs = 40) {
  const marcheMs = periodeMs / facteur;
  let actif = true;
  let marche = 0;
  const debut = performance.now();
  const signal = (s) => {
    for (const pid of pids) {
      try {
        process.kill(pid, s);
      } catch {
        // The process ended meanwhile.
      }
    }
  };
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const boucle = (async () => {
    while (actif) {
      const t = performance.now();
      signal('SIGCONT');
      await pause(marcheMs);
      const duree = performance.now() - t;
      marche += duree;
      if (!actif) break;
      signal('SIGSTOP');
      // Timers overshoot on a busy machine: the stop lasts as the run actually lasted, times
      // the factor less one, so that the share stays 1 / factor.
      await pause(duree * (facteur - 1));
    }
    signal('SIGCONT');
  })();
  return async () => {
    actif = false;
    await boucle;
    signal('SIGCONT');
    return marche / (performance.now() - debut);
  };
}
