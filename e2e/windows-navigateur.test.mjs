// The Windows edition's window as a user gets it: the program started without its test mode
// finds "Edge" through App Paths (a stand-in that records how it was started, since Wine has no
// Edge), opens it on its address with a profile of its own, opens it again on a second start
// instead of running twice, and ends when that browser ends, its Wi-Fi server with it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  EXE_WINDOWS,
  WINE_SH,
  absenceWindows,
  attendreFinWine,
  executerWine,
  profilWine,
} from './outils/windows.mjs';

const RACINE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const FAUX = path.join(RACINE, 'build-windows', 'riviro_faux_navigateur.exe');
const APP_PATHS = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe';
const PORT = 47851;

const absence = absenceWindows() ?? (existsSync(FAUX) ? null : `${FAUX} absent`);
const versWindows = (p) => `Z:${p.replaceAll('/', '\\')}`;

async function lignes(fichier) {
  return (await readFile(fichier, 'utf8').catch(() => '')).split('\n').filter(Boolean);
}

async function attendreQue(condition, delaiMs = 60000) {
  const fin = Date.now() + delaiMs;
  while (!(await condition())) {
    if (Date.now() > fin) throw new Error('condition non remplie à temps');
    await new Promise((r) => setTimeout(r, 200));
  }
}

function portFerme(port) {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1');
    s.on('connect', () => (s.destroy(), resolve(false)));
    s.on('error', () => resolve(true));
  });
}

describe('fenêtre Windows sous Wine', { skip: absence ?? false }, () => {
  it('opens its browser on its own profile, reopens it on a second start, ends with it', async () => {
    let portWifi = 0;
    const dossier = await mkdtemp(path.join(tmpdir(), 'riviro-navigateur-'));
    const journal = path.join(dossier, 'journal.txt');
    const fin = path.join(dossier, 'fin');
    const env = {
      RIVIRO_JOURNAL_NAVIGATEUR: versWindows(journal),
      RIVIRO_FIN_NAVIGATEUR: versWindows(fin),
    };
    const profil = await profilWine();
    assert.equal(
      (await executerWine('reg', ['add', APP_PATHS, '/ve', '/d', versWindows(FAUX), '/f'])).code,
      0,
    );
    const programme = spawn('bash', [WINE_SH, EXE_WINDOWS], {
      stdio: 'ignore',
      env: { ...process.env, ...env },
    });
    const finProgramme = once(programme, 'exit');
    try {
      await attendreQue(async () => (await lignes(journal)).length === 1);
      const [premiere] = await lignes(journal);
      const adresse = /--app=(http:\/\/127\.0\.0\.1:47851\/#jeton=([0-9a-f]{64}))(?: |$)/.exec(
        premiere,
      );
      assert.ok(adresse, premiere);
      const utilisateur = path.basename(profil);
      for (const attendu of [
        `--user-data-dir=C:\\users\\${utilisateur}\\AppData\\Local\\RIVIRO\\com.riviro.zurovaro_zeriro\\Navigateur`,
        ' --window-size=1200,800',
        ' --no-first-run',
        ' --no-default-browser-check',
        ' --disable-sync',
      ]) {
        assert.ok(premiere.includes(attendu), `${attendu} absent de : ${premiere}`);
      }

      // The address it was given is the window: its page and its bridge answer.
      const page = await fetch(adresse[1]);
      assert.equal(page.status, 200);
      assert.match(await page.text(), /fermetureSansAttente/);
      const demarrage = await fetch(`http://127.0.0.1:${PORT}/__riviro/invoke`, {
        method: 'POST',
        headers: {
          Origin: `http://127.0.0.1:${PORT}`,
          'Content-Type': 'application/json',
          'X-Riviro-Jeton': adresse[2],
        },
        body: JSON.stringify({
          commande: 'demarrer_serveur_wifi',
          arguments: { port: 0, snapshotJson: '{}' },
        }),
      });
      const resultat = await demarrage.json();
      assert.equal(resultat.ok, true, JSON.stringify(resultat));
      portWifi = JSON.parse(resultat.valeur).port;
      assert.equal(await portFerme(portWifi), false);

      // A second start opens the same window again and ends at once.
      const seconde = await executerWine(EXE_WINDOWS, [], env);
      assert.equal(seconde.code, 0, seconde.sortie);
      await attendreQue(async () => (await lignes(journal)).length === 2);
      assert.ok((await lignes(journal))[1].includes(`--app=${adresse[1]}`));

      // The user closes the browser: the program ends, and nothing listens any more.
      await writeFile(fin, '');
      const [code] = await finProgramme;
      assert.equal(code, 0);
      await attendreFinWine();
      assert.ok(await portFerme(PORT));
      assert.ok(await portFerme(portWifi), 'le serveur Wi-Fi répond encore');
    } finally {
      await writeFile(fin, '').catch(() => undefined);
      if (programme.exitCode === null) programme.kill('SIGKILL');
      await executerWine('reg', ['delete', APP_PATHS, '/f']);
      await rm(dossier, { recursive: true, force: true });
    }
  });
});
