import { webcrypto } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { configurerMagasin, enTransaction, magasin } from './store-base';
import { nouveauMagasin, journalBrut } from './store-test-outils';
import { enregistrerFiche, supprimerFiches } from './store';
import { ajouterEntreeJournal, dernieresEntreesJournal, verifierJournal } from './journal';
import {
  GENESE,
  empreinteSha256,
  empreinteSha256Sync,
  horodatageSuivant,
  texteChaine,
} from '../domaine/journal-chaine';

beforeEach(nouveauMagasin);
afterEach(() => {
  configurerMagasin();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('fingerprints', () => {
  const textes = [
    '',
    'abc',
    'Sécurité Privée | 185 000 FCFA — été',
    '😀'.repeat(100),
    'x'.repeat(1000),
  ];

  it('hashes the UTF-8 bytes the same way inside and outside transactions', async () => {
    expect(empreinteSha256Sync('abc')).toBe(
      'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad',
    );
    for (const texte of textes) {
      const sync = empreinteSha256Sync(texte);
      expect(sync).toMatch(/^[0-9a-f]{64}$/);
      expect(await empreinteSha256(texte)).toBe(sync);
    }
  });

  it('falls back to the same code where Web Crypto is hidden', async () => {
    vi.stubGlobal('crypto', { getRandomValues: webcrypto.getRandomValues.bind(webcrypto) });
    expect(await empreinteSha256('abc')).toBe(empreinteSha256Sync('abc'));
  });

  it('chains the six values joined by "|" from 64 zeros', async () => {
    const e = await ajouterEntreeJournal('admin', 'INITIALISATION', 'appareil_maitre', 'Agence');
    expect(e.hash_precedent).toBe(GENESE);
    expect(texteChaine(e)).toBe(
      `${'0'.repeat(64)}|${e.horodatage}|admin|INITIALISATION|appareil_maitre|Agence`,
    );
    expect(e.hash_courant).toBe(await empreinteSha256(texteChaine(e)));
    const suivante = await ajouterEntreeJournal('admin', 'MAJ_PARAMETRES', 'structure', 'Agence');
    expect(suivante.hash_precedent).toBe(e.hash_courant);
  });
});

describe('horodatageSuivant', () => {
  it.each([
    ['no previous entry', '2026-03-01T08:15:30.123Z', undefined, '2026-03-01T08:15:30.123Z'],
    [
      'later than the head',
      '2026-03-01T08:15:30.123Z',
      '2026-03-01T08:15:30.100Z',
      '2026-03-01T08:15:30.123Z',
    ],
    [
      'same millisecond',
      '2026-03-01T08:15:30.123Z',
      '2026-03-01T08:15:30.123Z',
      '2026-03-01T08:15:30.124Z',
    ],
    [
      'clock set back',
      '2026-03-01T08:00:00.000Z',
      '2026-03-01T08:15:30.999Z',
      '2026-03-01T08:15:31.000Z',
    ],
    ['unreadable head', '2026-03-01T08:15:30.123Z', 'n/a', '2026-03-01T08:15:30.123Z'],
  ])('%s', (_, maintenant, precedent, attendu) => {
    expect(horodatageSuivant(new Date(maintenant), precedent)).toBe(attendu);
  });
});

describe('verifierJournal', () => {
  async function cinqEntrees() {
    for (let i = 1; i <= 5; i++)
      await ajouterEntreeJournal('u', 'MAJ_PARAMETRES', 'structure', `n=${i}`);
    return journalBrut();
  }

  it('finds an empty journal intact', async () => {
    expect(await verifierJournal()).toEqual({ intact: true, total: 0 });
  });

  it('reports the position of an edited, removed or reordered entry', async () => {
    const entrees = await cinqEntrees();
    expect(await verifierJournal()).toEqual({ intact: true, total: 5 });
    const journal = magasin().table('journal');

    await journal.put({ ...entrees[2], details: 'n=99' });
    expect(await verifierJournal()).toEqual({ intact: false, total: 5, anomalieIndex: 2 });
    await journal.put(entrees[2]);

    await journal.delete(entrees[0].id);
    expect(await verifierJournal()).toEqual({ intact: false, total: 4, anomalieIndex: 0 });
    await journal.put(entrees[0]);

    await journal.put({ ...entrees[3], horodatage: '2000-01-01T00:00:00.000Z' });
    expect(await verifierJournal()).toMatchObject({ intact: false, anomalieIndex: 0 });
  });

  it('verifies appends made within one millisecond, in the order they were made', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: new Date('2026-03-01T08:15:30.123Z') });
    const faites = await Promise.all(
      Array.from({ length: 20 }, (_, i) => ajouterEntreeJournal('u', 'X', 'c', String(i))),
    );
    expect(await verifierJournal()).toEqual({ intact: true, total: 20 });
    expect((await journalBrut()).map((e) => e.details)).toEqual(faites.map((e) => e.details));
    expect(faites[19].horodatage).toBe('2026-03-01T08:15:30.142Z');
  });

  it('journals a record saved twice and a grouped deletion', async () => {
    const f = await enregistrerFiche('clients_sites', { code_site: 'S1' }, 'admin');
    await enregistrerFiche('clients_sites', { id: f.id }, 'admin');
    await enregistrerFiche('clients_sites', { id: 'autre' }, 'admin');
    await supprimerFiches('clients_sites', [f.id, 'autre'], 'admin');
    expect((await journalBrut()).map((e) => [e.action, e.details])).toEqual([
      ['CREATION', 'version=1'],
      ['MODIFICATION', 'version=2'],
      ['CREATION', 'version=1'],
      ['SUPPRESSION_GROUPEE', 'nb=2'],
    ]);
    expect(await verifierJournal()).toEqual({ intact: true, total: 4 });
  });
});

describe('appending inside a transaction', () => {
  it('adds nothing when the surrounding transaction fails', async () => {
    await ajouterEntreeJournal('u', 'A', 'c', 'd');
    const echec = enTransaction(['journal', 'meta'], async () => {
      await ajouterEntreeJournal(
        'u',
        'RESTAURATION_SAUVEGARDE',
        'base_locale',
        'tables=1;lignes=2',
      );
      throw new Error('restauration interrompue');
    });
    await expect(echec).rejects.toThrow('restauration interrompue');
    expect((await journalBrut()).map((e) => e.action)).toEqual(['A']);
  });

  it('refuses a surrounding transaction that does not include the journal', async () => {
    const appel = enTransaction(['meta'], () => ajouterEntreeJournal('u', 'A', 'c', 'd'));
    await expect(appel).rejects.toThrow();
    expect(await journalBrut()).toEqual([]);
  });
});

describe('dernieresEntreesJournal', () => {
  it('gives at most the requested number, newest first', async () => {
    for (let i = 0; i < 5; i++) await ajouterEntreeJournal('u', 'A', 'c', String(i));
    expect((await dernieresEntreesJournal(3)).map((e) => e.details)).toEqual(['4', '3', '2']);
    expect(await dernieresEntreesJournal(80)).toHaveLength(5);
  });
});
