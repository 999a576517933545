// Starts the test host (build/riviro_hote_test, or $RIVIRO_HOTE_TEST) on a free loopback port,
// with a throw-away home folder so that saved files and state land nowhere that matters.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const RACINE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const CHEMIN_HOTE =
  process.env.RIVIRO_HOTE_TEST ?? path.join(RACINE, 'build', 'riviro_hote_test');
const LIGNE_PRETE = /^RIVIRO_HOTE_TEST (http:\/\/127\.0\.0\.1:\d+\/)$/;

function attendreLignePrete(processus, sortieErreur, delaiMs) {
  return new Promise((resolve, reject) => {
    const lignes = createInterface({ input: processus.stdout });
    const echouer = (raison) => {
      clearTimeout(minuterie);
      lignes.close();
      reject(new Error(`${raison} (${CHEMIN_HOTE}) ${sortieErreur()}`.trim()));
    };
    const minuterie = setTimeout(
      () => echouer(`hôte de test pas prêt après ${delaiMs} ms`),
      delaiMs,
    );
    lignes.on('line', (ligne) => {
      const trouve = LIGNE_PRETE.exec(ligne);
      if (!trouve) return;
      clearTimeout(minuterie);
      resolve(trouve[1]);
    });
    processus.once('error', (erreur) => echouer(`hôte de test non lancé : ${erreur.message}`));
    processus.once('exit', (code, signal) => echouer(`hôte de test arrêté (${code ?? signal})`));
  });
}

/** @returns {Promise<{url: string, maison: string, arreter: () => Promise<void>}>} */
export async function demarrerHote({ delaiMs = 15000 } = {}) {
  const maison = await mkdtemp(path.join(tmpdir(), 'riviro-hote-'));
  const processus = spawn(CHEMIN_HOTE, ['--port', '0'], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: {
      ...process.env,
      HOME: maison,
      XDG_DATA_HOME: path.join(maison, '.local', 'share'),
      XDG_CACHE_HOME: path.join(maison, '.cache'),
      XDG_CONFIG_HOME: path.join(maison, '.config'),
    },
  });
  let erreurs = '';
  processus.stderr.on('data', (morceau) => (erreurs += morceau));

  const arreter = async () => {
    if (processus.exitCode === null && processus.signalCode === null) {
      const fin = once(processus, 'exit');
      processus.kill('SIGTERM');
      const secours = setTimeout(() => processus.kill('SIGKILL'), 10000);
      await fin;
      clearTimeout(secours);
    }
    await rm(maison, { recursive: true, force: true });
  };

  try {
    const url = await attendreLignePrete(processus, () => erreurs, delaiMs);
    return { url, maison, arreter };
  } catch (erreur) {
    await arreter();
    throw erreur;
  }
}
