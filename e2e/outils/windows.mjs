// Starts the Windows edition (build-windows/riviro_zurovaro_zeriro.exe) under wine64 in its test
// mode, which prints the window's address instead of starting a browser. The build's Wine prefix
// is reused; the program's Documents folder and profile data are emptied first.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync } from 'node:fs';
import { readdir, readFile, rm } from 'node:fs/promises';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const RACINE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const EXE_WINDOWS = path.join(RACINE, 'build-windows', 'riviro_zurovaro_zeriro.exe');
export const PREFIXE_WINE = process.env.WINEPREFIX ?? path.join(RACINE, 'build-windows', 'wine');
const WINE = path.join(RACINE, 'scripts', 'wine.sh');
export const WINE_SH = WINE;
const LIGNE_PRETE = /^RIVIRO_FENETRE (http:\/\/127\.0\.0\.1:(\d+)\/#jeton=([0-9a-f]{64}))$/;

/** Runs a Windows program under wine64 to its end; its exit code and output. */
export function executerWine(programme, args = [], env = {}) {
  return new Promise((resolve, reject) => {
    const p = spawn('bash', [WINE, programme, ...args], {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, ...env },
    });
    let sortie = '';
    p.stdout.on('data', (m) => (sortie += m));
    p.stderr.on('data', (m) => (sortie += m));
    p.on('error', reject);
    p.on('exit', (code) => resolve({ code, sortie }));
  });
}

/** Waits until every program of the prefix has ended (an uninstaller goes on from a copy). */
export function attendreFinWine() {
  return new Promise((resolve) => {
    const p = spawn('/usr/lib/wine/wineserver', ['-w'], {
      env: { ...process.env, WINEPREFIX: PREFIXE_WINE },
      stdio: 'ignore',
    });
    p.on('exit', resolve);
    p.on('error', resolve);
  });
}

/**
 * The values of one key of the current user's registry (HKCU, path without the hive) as the
 * prefix's user.reg holds them once every program has ended; null when the key is absent.
 */
export async function lireRegistreUtilisateur(cle) {
  const texte = await readFile(path.join(PREFIXE_WINE, 'user.reg'), 'utf8');
  const entete = `[${cle.replaceAll('\\', '\\\\')}]`;
  const debut = texte.split('\n').findIndex((l) => l.startsWith(`${entete} `) || l === entete);
  if (debut < 0) return null;
  const valeurs = {};
  for (const ligne of texte.split('\n').slice(debut + 1)) {
    if (ligne.startsWith('[') || ligne.trim() === '') break;
    const t = /^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$/.exec(ligne);
    if (t)
      valeurs[t[1]] = t[2].replace(/\\(x[0-9a-fA-F]{1,4}|.)/g, (_, e) =>
        e.startsWith('x') ? String.fromCharCode(parseInt(e.slice(1), 16)) : e,
      );
  }
  return valeurs;
}

/** Why the Windows tests cannot run here, or null. */
export function absenceWindows() {
  return existsSync(EXE_WINDOWS) ? null : `${EXE_WINDOWS} absent (bash scripts/windows.sh)`;
}

/** The Windows user's profile folder in the prefix, as a Linux path. */
export async function profilWine() {
  const utilisateurs = path.join(PREFIXE_WINE, 'drive_c', 'users');
  const noms = (await readdir(utilisateurs)).filter((n) => n !== 'Public');
  return path.join(utilisateurs, noms[0]);
}

/** A "C:\…" path the program reports, as the Linux path of that file in the prefix. */
export function cheminLinux(cheminWindows) {
  const trouve = /^([A-Za-z]):\\(.*)$/.exec(cheminWindows);
  if (!trouve || trouve[1].toUpperCase() !== 'C')
    throw new Error(`chemin inattendu : ${cheminWindows}`);
  return path.join(PREFIXE_WINE, 'drive_c', ...trouve[2].split('\\'));
}

/**
 * @param {{exe?: string, arguments?: string[], delaiMs?: number}} [options]
 * @returns {Promise<{url: string, port: number, jeton: string, profil: string,
 *   sortie: () => string, arreter: () => Promise<number | null>}>}
 */
export async function demarrerWindows({
  exe = EXE_WINDOWS,
  arguments: extra = ['--essai'],
  delaiMs = 60000,
} = {}) {
  const profil = await profilWine().catch(() => null);
  if (profil) {
    const documents = path.join(profil, 'Documents');
    for (const nom of await readdir(documents).catch(() => [])) {
      if (nom.startsWith('RIVIRO')) await rm(path.join(documents, nom), { recursive: true });
    }
    await rm(path.join(profil, 'AppData', 'Local', 'RIVIRO'), { recursive: true, force: true });
  }
  const processus = spawn('bash', [WINE, exe, ...extra], {
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let erreurs = '';
  processus.stderr.on('data', (m) => (erreurs += m));
  let code = null;
  const fin = once(processus, 'exit').then(([c]) => (code = c));

  const arreter = async () => {
    processus.stdin.end();
    const secours = setTimeout(() => processus.kill('SIGKILL'), 20000);
    await fin;
    clearTimeout(secours);
    return code;
  };
  try {
    const trouve = await new Promise((resolve, reject) => {
      const lignes = createInterface({ input: processus.stdout });
      const minuterie = setTimeout(
        () => reject(new Error(`programme pas prêt : ${erreurs}`)),
        delaiMs,
      );
      lignes.on('line', (ligne) => {
        const t = LIGNE_PRETE.exec(ligne.trim());
        if (!t) return;
        clearTimeout(minuterie);
        resolve(t);
      });
      fin.then(() => reject(new Error(`programme arrêté (${code}) : ${erreurs}`)));
    });
    return {
      url: trouve[1],
      port: Number(trouve[2]),
      jeton: trouve[3],
      profil: profil ?? (await profilWine()),
      sortie: () => erreurs,
      arreter,
    };
  } catch (erreur) {
    await arreter();
    throw erreur;
  }
}
