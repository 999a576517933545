import Dexie from 'dexie';
import { beforeEach, describe, expect, it } from 'vitest';
import { enregistrerFiche } from './store';
import { configurerMagasin, magasin } from './store-base';
import {
  MESSAGES_MAGASIN,
  MESSAGE_MAGASIN_INCONNU,
  causeErreurMagasin,
  messageErreurMagasin,
} from './store-erreurs';
import { T1, ficheModule1, nouveauMagasin } from './store-test-outils';

const dom = (nom: string, texte = 'system text') => new DOMException(texte, nom);

describe('store failures in French', () => {
  it.each([
    ['quota', dom('QuotaExceededError'), 'espace'],
    [
      'aborted transaction caused by the quota',
      new Dexie.AbortError('Transaction aborted', dom('QuotaExceededError')),
      'espace',
    ],
    ['aborted transaction', new Dexie.AbortError('Transaction aborted'), 'interrompue'],
    [
      'backing store that cannot be opened',
      new Dexie.OpenFailedError(
        dom('UnknownError', 'Internal error opening backing store for indexedDB.open.'),
      ),
      'ouverture',
    ],
    ['unknown error naming a full disk', dom('UnknownError', 'Disk is full'), 'espace'],
    ['closed database', new Dexie.DatabaseClosedError(), 'fermee'],
    ['read-only', dom('ReadOnlyError'), 'lecture-seule'],
    ['newer database', dom('VersionError'), 'version'],
    ['cause kept in `cause`', new Error('wrapper', { cause: dom('QuotaExceededError') }), 'espace'],
    [
      // A bulk write on a full disk: its requests were aborted, the transaction says why.
      'bulk write aborted by a disk with no space left',
      Object.assign(new Dexie.BulkError('t.bulkPut(): 402 of 500 operations failed', {}), {
        cause: dom(
          'UnknownError',
          'Connection is closing because of: IO error: 000003.log: FILE_ERROR_NO_SPACE',
        ),
      }),
      'espace',
    ],
  ] as const)('%s', (_, erreur, cause) => {
    expect(causeErreurMagasin(erreur)).toBe(cause);
    expect(messageErreurMagasin(erreur)).toBe(MESSAGES_MAGASIN[cause]);
  });

  it('keeps our own French errors, and never shows a foreign text', () => {
    expect(messageErreurMagasin(new Error('Table de module inconnue : x'))).toBe(
      'Table de module inconnue : x',
    );
    for (const e of [new TypeError('x is undefined'), 'boom', null, { name: 'Weird' }]) {
      expect(causeErreurMagasin(e)).toBeNull();
      expect(messageErreurMagasin(e)).toBe(MESSAGE_MAGASIN_INCONNU);
    }
    const boucle: { name: string; inner?: unknown } = { name: 'X' };
    boucle.inner = boucle;
    expect(messageErreurMagasin(boucle)).toBe(MESSAGE_MAGASIN_INCONNU);
  });
});

describe('real failures of the store', () => {
  beforeEach(() => nouveauMagasin());

  it('a value the database cannot keep', async () => {
    const erreur = await enregistrerFiche(T1, ficheModule1({ note: () => 1 }), 'u').catch(
      (e: unknown) => e,
    );
    expect(messageErreurMagasin(erreur)).toBe(MESSAGES_MAGASIN.valeur);
  });

  it('a database closed under the application', async () => {
    await enregistrerFiche(T1, ficheModule1(), 'u');
    magasin().close();
    const erreur = await enregistrerFiche(T1, ficheModule1(), 'u').catch((e: unknown) => e);
    expect(messageErreurMagasin(erreur)).toBe(MESSAGES_MAGASIN.fermee);
    configurerMagasin();
  });
});
