// The Windows edition's setup program under wine64: a silent per-user installation, its files,
// shortcuts and entry in the installed programs, the program started from where it was put,
// then the silent uninstallation, which leaves the profile's data and the documents in place.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  absenceWindows,
  attendreFinWine,
  demarrerWindows,
  executerWine,
  lireRegistreUtilisateur,
  profilWine,
} from './outils/windows.mjs';

const RACINE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const VERSION = JSON.parse(await readFile(path.join(RACINE, 'package.json'), 'utf8')).version;
const INSTALLATEUR = path.join(
  RACINE,
  'build-windows',
  `riviro-securite-privee-pro-${VERSION}-installation.exe`,
);
const NOM = 'RIVIRO Sécurité Privée Pro';
const CLE = 'Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.riviro.zurovaro-privee';

const absence =
  absenceWindows() ?? (existsSync(INSTALLATEUR) ? null : `${INSTALLATEUR} absent (nsis)`);

describe("programme d'installation Windows sous Wine", { skip: absence ?? false }, () => {
  it('installs for the user alone, starts from there, and uninstalls leaving the data', async () => {
    const profil = await profilWine();
    const dossier = path.join(profil, 'AppData', 'Local', 'Programs', NOM);
    const menu = path.join(
      profil,
      'AppData',
      'Roaming',
      'Microsoft',
      'Windows',
      'Start Menu',
      'Programs',
      `${NOM}.lnk`,
    );
    const bureau = path.join(profil, 'Desktop', `${NOM}.lnk`);
    // A clean computer: nothing of an earlier run.
    for (const p of [dossier, menu, bureau]) await rm(p, { recursive: true, force: true });
    await executerWine('reg', ['delete', `HKCU\\${CLE}`, '/f']);

    const installation = await executerWine(INSTALLATEUR, ['/S']);
    assert.equal(installation.code, 0, installation.sortie);
    await attendreFinWine();
    assert.ok(existsSync(path.join(dossier, 'riviro_zurovaro_zeriro.exe')));
    assert.ok(existsSync(path.join(dossier, 'Desinstaller.exe')));
    for (const raccourci of [menu, bureau]) {
      const octets = await readFile(raccourci);
      assert.ok(
        octets.includes(Buffer.from('riviro_zurovaro_zeriro.exe', 'utf16le')) ||
          octets.includes(Buffer.from('riviro_zurovaro_zeriro.exe', 'latin1')),
        `${raccourci} ne mène pas au programme`,
      );
    }
    const entree = await lireRegistreUtilisateur(CLE);
    const installe = `C:\\users\\${path.basename(profil)}\\AppData\\Local\\Programs\\${NOM}`;
    assert.deepEqual(
      {
        nom: entree?.DisplayName,
        version: entree?.DisplayVersion,
        dossier: entree?.InstallLocation,
        desinstaller: entree?.UninstallString,
        silencieux: entree?.QuietUninstallString,
      },
      {
        nom: NOM,
        version: VERSION,
        dossier: installe,
        desinstaller: `"${installe}\\Desinstaller.exe"`,
        silencieux: `"${installe}\\Desinstaller.exe" /S`,
      },
    );

    // The installed program runs, and saves into Documents through its bridge.
    const programme = await demarrerWindows({
      exe: `${installe}\\riviro_zurovaro_zeriro.exe`,
    });
    let sauve;
    try {
      const reponse = await fetch(`http://127.0.0.1:${programme.port}/__riviro/invoke`, {
        method: 'POST',
        headers: {
          Origin: `http://127.0.0.1:${programme.port}`,
          'Content-Type': 'application/json',
          'X-Riviro-Jeton': programme.jeton,
        },
        body: JSON.stringify({
          commande: 'enregistrer_fichier_local',
          arguments: {
            dossierApp: 'RIVIRO Securite Privee Pro',
            nomFichier: 'avant-desinstallation.csv',
            contenuBase64: 'QUJD',
            ouvrirApres: false,
          },
        }),
      });
      sauve = await reponse.json();
    } finally {
      assert.equal(await programme.arreter(), 0, programme.sortie());
    }
    assert.equal(sauve.ok, true, JSON.stringify(sauve));
    const document = path.join(
      profil,
      'Documents',
      'RIVIRO Securite Privee Pro',
      'avant-desinstallation.csv',
    );
    assert.equal(await readFile(document, 'utf8'), 'ABC');
    const donnees = path.join(profil, 'AppData', 'Local', 'RIVIRO', 'com.riviro.zurovaro_zeriro');
    await mkdir(path.join(donnees, 'Navigateur'), { recursive: true });
    await writeFile(path.join(donnees, 'wifi_state.json'), '{}');

    const desinstallation = await executerWine(path.join(dossier, 'Desinstaller.exe'), ['/S']);
    assert.equal(desinstallation.code, 0, desinstallation.sortie);
    await attendreFinWine();
    for (const p of [dossier, menu, bureau]) assert.ok(!existsSync(p), `${p} est resté`);
    assert.equal(await lireRegistreUtilisateur(CLE), null);
    // The data stays: documents, the browser profile, the Wi-Fi state.
    assert.equal(await readFile(document, 'utf8'), 'ABC');
    assert.ok(existsSync(path.join(donnees, 'Navigateur')));
    assert.ok(existsSync(path.join(donnees, 'wifi_state.json')));
  });
});
