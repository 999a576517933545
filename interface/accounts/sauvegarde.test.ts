import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { APP } from '../domaine/catalogue';
import { enregistrerFiche, lireTable, lireTombstones, supprimerFiches } from '../magasin/store';
import { configurerMagasin, magasin } from '../magasin/store-base';
import { enregistrerStructure } from '../magasin/store-parametres';
import {
  T1,
  T2,
  ficheModule1,
  journalBrut,
  nouveauMagasin,
  tableBrute,
} from '../magasin/store-test-outils';
import { verifierJournal } from '../magasin/journal';
import {
  ErreurRestauration,
  fichierSauvegarde,
  preparerSauvegarde,
  restaurerSauvegarde,
  tablesCompletes,
} from './sauvegarde';
import {
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  deriverCleSauvegarde,
  preparerCleSauvegarde,
  type CleSauvegarde,
} from './sauvegarde-chiffrement';
import {
  contenuSauvegarde,
  lireEnveloppe,
  octetsContenuSauvegarde,
  texteEnveloppe,
  texteSiSauvegarde,
  type EnveloppeOctets,
} from './sauvegarde-enveloppe';
import { structureParDefaut } from '../domaine/structure';

const PHRASE = 'correct cheval';
const MESSAGE = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';

// Files carry their iteration count: most tests use a cheap one; one test uses 600,000.
let cle: CleSauvegarde;
beforeAll(async () => {
  cle = await preparerCleSauvegarde(PHRASE, 1000);
});

beforeEach(nouveauMagasin);
afterEach(() => {
  configurerMagasin();
  vi.restoreAllMocks();
});

const texte = texteEnveloppe;

async function fichierDe(contenu: unknown, k: CleSauvegarde = cle): Promise<string> {
  return texte(await chiffrerSauvegarde(contenu, k));
}

describe('envelope', () => {
  it('is the very text the desktop host writes from the same parts', () => {
    // The host's writer is checked against this file too (tests/donnees).
    const donnees = new Uint8Array(556);
    for (let i = 0; i < 256; i += 1) donnees[i] = i;
    for (let i = 0; i < 300; i += 1) donnees[256 + i] = (i * 37 + 11) % 256;
    const e: EnveloppeOctets = {
      iterations: 600000,
      sel: Uint8Array.from({ length: 16 }, (_, i) => i),
      iv: Uint8Array.from({ length: 12 }, (_, i) => 200 + i),
      donnees,
    };
    const fichier = new URL('../../tests/donnees/enveloppe-page.riviro.json', import.meta.url);
    expect(texte(e)).toBe(readFileSync(fichier, 'utf8'));
  });

  it('is written with two-space indentation and byte arrays on one line, and read back', () => {
    const e: EnveloppeOctets = {
      iterations: 600000,
      sel: Uint8Array.from([0, 9, 10, 99, 100, 255]),
      iv: Uint8Array.from({ length: 12 }, (_, i) => i * 20),
      donnees: Uint8Array.from([7]),
    };
    const valeurs = {
      version: 1,
      algorithme: 'AES-256-GCM',
      kdf: 'PBKDF2-SHA-256',
      iterations: 600000,
      sel: Array.from(e.sel),
      iv: Array.from(e.iv),
      donnees: [7],
    };
    const attendu =
      '{\n  "version": 1,\n  "algorithme": "AES-256-GCM",\n  "kdf": "PBKDF2-SHA-256",\n' +
      '  "iterations": 600000,\n  "sel": [0,9,10,99,100,255],\n' +
      '  "iv": [0,20,40,60,80,100,120,140,160,180,200,220],\n  "donnees": [7]\n}';
    expect(texte(e)).toBe(attendu);
    expect(JSON.parse(texte(e))).toEqual(valeurs);
    expect(texte({ ...e, donnees: new Uint8Array() })).toBe(attendu.replace('[7]', '[]'));
    expect(lireEnveloppe(attendu)).toEqual(e);
    // Compact, fully indented or CRLF files read the same.
    expect(lireEnveloppe(JSON.stringify(valeurs))).toEqual(e);
    expect(lireEnveloppe(JSON.stringify(valeurs, null, 2))).toEqual(e);
    expect(lireEnveloppe(JSON.stringify(valeurs, null, 2).replace(/\n/g, '\r\n'))).toEqual(e);
  });

  it.each([
    ['not JSON', '{"sel": ['],
    ['a vector of the wrong size', '{"sel":[1],"iv":[1,2],"donnees":[3]}'],
    ['a byte above 255', `{"sel":[1],"iv":[${'1,'.repeat(11)}1],"donnees":[256]}`],
    [
      'a negative iteration count',
      `{"iterations":-1,"sel":[1],"iv":[${'1,'.repeat(11)}1],"donnees":[3]}`,
    ],
    [
      'endless iterations',
      `{"iterations":1e12,"sel":[1],"iv":[${'1,'.repeat(11)}1],"donnees":[3]}`,
    ],
    ['a package', '{"tables":{},"tombstones":[]}'],
    ['garbage', '\u0000'.repeat(4_000_000)],
  ])('refuses %s', (_nom, t) => expect(lireEnveloppe(t)).toBeNull());
});

describe('encryption', () => {
  it('refuses a passphrase of 5 characters and accepts one of 6', async () => {
    await expect(preparerCleSauvegarde('12345', 1000)).rejects.toThrow(
      'La phrase de sauvegarde doit contenir au moins 6 caractères.',
    );
    await expect(preparerCleSauvegarde('123456', 1000)).resolves.toMatchObject({
      iterations: 1000,
    });
  });

  it('gives a different salt, vector and data on every export of the same content', async () => {
    const a = await chiffrerSauvegarde({ x: 1 }, await preparerCleSauvegarde(PHRASE, 1000));
    const b = await chiffrerSauvegarde({ x: 1 }, await preparerCleSauvegarde(PHRASE, 1000));
    expect(a.sel).not.toEqual(b.sel);
    expect(a.iv).not.toEqual(b.iv);
    expect(a.donnees).not.toEqual(b.donnees);
    expect(a.sel).toHaveLength(16);
    expect(a.iv).toHaveLength(12);
  });

  it('decrypts an envelope without iterations with 600,000, and with a kept key', async () => {
    const forte = await preparerCleSauvegarde(PHRASE);
    const e = await chiffrerSauvegarde({ bonjour: 'été' }, forte);
    const sansIterations = texte(e).replace('  "iterations": 600000,\n', '');
    const relue = lireEnveloppe(sansIterations);
    expect(relue?.iterations).toBe(600000);
    expect(await dechiffrerSauvegarde(relue!, PHRASE)).toEqual({ bonjour: 'été' });
    // A key derived once encrypts again with a fresh vector, and decrypts.
    const gardee = await deriverCleSauvegarde(PHRASE, cle.sel, 1000);
    const f = await chiffrerSauvegarde({ n: 2 }, { ...cle, cle: gardee });
    expect(f.iv).not.toEqual(e.iv);
    expect(await dechiffrerSauvegarde(f, gardee)).toEqual({ n: 2 });
  }, 60_000);
});

describe('backup and restore', () => {
  async function donnees() {
    await enregistrerStructure({ ...structureParDefaut(), nomOrganisme: 'Garde Plus' }, 'Patron');
    await enregistrerFiche(T1, ficheModule1({ id: 'a' }), 'Patron');
    await enregistrerFiche(T1, ficheModule1({ id: 'b' }), 'Patron', true);
    await enregistrerFiche(T2, { id: 'c', nom_agent: 'Koffi' }, 'Patron');
    await supprimerFiches(T2, ['vieux'], 'Patron');
  }

  async function etat() {
    return {
      t1: await tableBrute(T1),
      t2: await tableBrute(T2),
      parametres: await magasin().table('parametres').toArray(),
      meta: await magasin().table('meta').toArray(),
      journal: await journalBrut(),
    };
  }

  it('restores every table and the settings, journals once and marks what it removed', async () => {
    await donnees();
    const base64 = await fichierSauvegarde(
      { ...structureParDefaut(), nomOrganisme: 'Garde Plus' },
      cle,
    );
    const fichier = new TextDecoder().decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    const sauvees = { t1: await tableBrute(T1), t2: await tableBrute(T2) };

    await enregistrerFiche(T1, { id: 'a', nom_client: 'Changé' }, 'Patron');
    await enregistrerFiche(T1, ficheModule1({ id: 'nouveau' }), 'Patron');
    await enregistrerStructure({ ...structureParDefaut(), nomOrganisme: 'Autre' }, 'Patron');
    const avant = await etat();

    const r = await restaurerSauvegarde(fichier, PHRASE, '');
    expect(r).toMatchObject({ tables: 5, fiches: 3 });
    expect(r.structure?.nomOrganisme).toBe('Garde Plus');
    expect(await tableBrute(T1)).toEqual(sauvees.t1);
    expect(await tableBrute(T2)).toEqual(sauvees.t2);
    expect((await lireTable(T1)).map((f) => f.id).sort()).toEqual(['a', 'b']);
    const apres = await etat();
    // The record made since the backup is marked deleted, beside the earlier markers, so that
    // a package from another device cannot bring it back unseen.
    expect((await lireTombstones()).map((t) => [t.table, t.id, t.deleted_by])).toEqual([
      [T2, 'vieux', 'Patron'],
      [T1, 'nouveau', 'proprietaire'],
    ]);
    expect(apres.meta.filter((m) => m.cle !== 'tombstones_sync')).toEqual(
      avant.meta.filter((m) => m.cle !== 'tombstones_sync'),
    );
    expect(apres.journal.slice(0, -1)).toEqual(avant.journal);
    expect(apres.journal.at(-1)).toMatchObject({
      utilisateur: 'proprietaire',
      action: 'RESTAURATION_SAUVEGARDE',
      cible: 'base_locale',
      details: 'tables=5;lignes=3',
    });
    expect((await verifierJournal()).intact).toBe(true);
  });

  it('leaves a table absent from the backup untouched and counts one module fewer', async () => {
    await donnees();
    const tables = new Map([[T1, [{ ...ficheModule1(), id: 'seule' }]]]);
    const contenu = contenuSauvegarde('2026-01-01T00:00:00.000Z', undefined, tables as never);
    const t2 = await tableBrute(T2);
    const r = await restaurerSauvegarde(await fichierDe(contenu), PHRASE, 'Patron');
    expect(r).toEqual({ tables: 1, fiches: 1 });
    expect(await tableBrute(T2)).toEqual(t2);
    expect((await tableBrute(T1)).map((f) => f.id)).toEqual(['seule']);
  });

  it('changes nothing with a wrong passphrase, a tampered, truncated or foreign file', async () => {
    await donnees();
    const contenu = contenuSauvegarde('2026-01-01T00:00:00.000Z', {}, new Map());
    const bon = await fichierDe(contenu);
    const enveloppe = lireEnveloppe(bon)!;
    const altere = {
      ...enveloppe,
      donnees: Uint8Array.from(enveloppe.donnees, (o, i) => (i === 3 ? o ^ 1 : o)),
    };
    const cas = [
      [bon, 'correct chevaL'],
      [texte(altere), PHRASE],
      [bon.slice(0, bon.length - 40), PHRASE],
      [await fichierDe({ ...contenu, application: 'com.autre.application' }), PHRASE],
      [await fichierDe({ ...contenu, [T1]: [{ nom_client: 'sans id' }] }), PHRASE],
      [await fichierDe({ ...contenu, [T1]: { id: 'x' } }), PHRASE],
      ['pas du JSON', PHRASE],
      ['{"tables":{}}', PHRASE],
    ];
    const avant = await etat();
    for (const [t, phrase] of cas) {
      await expect(restaurerSauvegarde(t, phrase, 'Patron')).rejects.toThrow(MESSAGE);
    }
    expect(await etat()).toEqual(avant);
  });

  it('is all or nothing: a store failure after the first table leaves everything as it was', async () => {
    await donnees();
    const contenu = contenuSauvegarde(
      '2026-01-01T00:00:00.000Z',
      { nomOrganisme: 'Restaurée' },
      new Map([
        [T1, [{ ...ficheModule1(), id: 'r1' }]],
        [T2, [{ id: 'r2', nom_agent: 'Awa' }]],
      ]) as never,
    );
    const fichier = await fichierDe(contenu);
    const avant = await etat();
    const copie = await lireTable(T1);
    vi.spyOn(magasin().table(T2), 'bulkPut').mockImplementation(() => {
      throw new Error('disque plein');
    });
    const echec = restaurerSauvegarde(fichier, PHRASE, 'Patron');
    await expect(echec).rejects.toBeInstanceOf(ErreurRestauration);
    await expect(echec).rejects.toThrow(MESSAGE);
    vi.restoreAllMocks();
    expect(await etat()).toEqual(avant);
    expect(await lireTable(T1)).toBe(copie);
  });

  it('writes the content record by record into the very bytes of its whole JSON text', async () => {
    await donnees();
    await enregistrerFiche(
      T1,
      ficheModule1({ id: 'd', nom_client: 'Sécurité « Ébène » 👮 中' }),
      'P',
    );
    const tables = await tablesCompletes();
    const structure = {
      ...structureParDefaut(),
      nomOrganisme: 'Garde\u2028"Plus"',
      logo: `data:image/png;base64,${'iVBORw0KGgo'.repeat(2000)}`,
    };
    for (const s of [structure, undefined, {}]) {
      const attendu = new TextEncoder().encode(
        JSON.stringify(contenuSauvegarde('2026-01-01T00:00:00.000Z', s, tables)),
      );
      const ecrit = octetsContenuSauvegarde('2026-01-01T00:00:00.000Z', s, tables);
      expect(Buffer.from(ecrit).equals(Buffer.from(attendu))).toBe(true);
    }
    // A backup made now decrypts to exactly those bytes.
    const { clair, enveloppe } = await preparerSauvegarde(structure, cle);
    expect(JSON.parse(new TextDecoder().decode(clair))).toEqual(
      await dechiffrerSauvegarde(enveloppe, cle.cle),
    );
  });

  it('keeps the application identifier and every record with its metadata in the content', () => {
    const f = { ...ficheModule1(), id: 'x', est_formation: true };
    const c = contenuSauvegarde('t', { nomOrganisme: 'A' }, new Map([[T1, [f]]]) as never);
    expect(Object.keys(c)).toEqual(['application', 'exporte_le', 'structure', T1]);
    expect(c.application).toBe(APP.identifiantPaquet);
  });
});

describe('choosing a file to restore', () => {
  /** A file that records what is read of it. */
  function fichier(debut: string, taille: number) {
    const lus: string[] = [];
    const blob = new Blob([debut]);
    return {
      lus,
      size: taille,
      slice: (a?: number, b?: number) => {
        lus.push(`slice ${a}-${b}`);
        return blob.slice(a, b);
      },
      text: () => {
        lus.push('tout');
        return blob.text();
      },
    };
  }

  it.each([
    ['random bytes', '\u0089PNG\r\n\u001a\n\u0000\u0000 IHDR'.padEnd(600, '\u0007'), 300 << 20],
    ['a text that is not JSON', 'Bonjour, voici mes notes de la semaine '.repeat(20), 300 << 20],
    ['an empty file', '', 0],
  ])('refuses %s from its opening bytes, unread', async (_cas, debut, taille) => {
    const f = fichier(debut, taille);
    expect(await texteSiSauvegarde(f)).toBeNull();
    expect(f.lus.every((l) => l !== 'tout')).toBe(true);
  });

  it('reads a backup whole', async () => {
    const texte = '{\n  "version": 1,\n  "algorithme": "AES-256-GCM",\n  "iterations": 600000}';
    const f = fichier(texte, texte.length);
    expect(await texteSiSauvegarde(f)).toBe(texte);
    expect(f.lus).toEqual(['slice 0-512', 'tout']);
  });
});
