import { beforeEach, describe, expect, it } from 'vitest';
import { structureParDefaut } from '../domaine/structure';
import { magasin } from './store-base';
import { enregistrerStructure, lireStructureStockee } from './store-parametres';
import { journalBrut, nouveauMagasin } from './store-test-outils';

beforeEach(() => nouveauMagasin());

describe('settings in the store', () => {
  it('reads the defaults when nothing is stored, and a partial record laid over them', async () => {
    expect(await lireStructureStockee()).toEqual(structureParDefaut());
    await magasin()
      .table('parametres')
      .put({ cle: 'structure', valeur: { nomOrganisme: 'Garde Plus', villeSignature: 7 } });
    const s = await lireStructureStockee();
    expect([s.nomOrganisme, s.villeSignature]).toEqual(['Garde Plus', 'Brazzaville']);
  });

  it('stores the object as it is and journals MAJ_PARAMETRES', async () => {
    const s = { ...structureParDefaut(), nomOrganisme: '' };
    await enregistrerStructure(s, 'Patron');
    await enregistrerStructure({ ...s, nomOrganisme: 'B' }, '');
    expect((await magasin().table('parametres').get('structure')).valeur.nomOrganisme).toBe('B');
    expect((await journalBrut()).map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual(
      [
        ['Patron', 'MAJ_PARAMETRES', 'structure', ''],
        ['proprietaire', 'MAJ_PARAMETRES', 'structure', 'B'],
      ],
    );
  });
});
