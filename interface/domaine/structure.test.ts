import { describe, expect, it } from 'vitest';
import { appliquerPays, lireStructure, structureParDefaut } from './structure';

describe('Structure', () => {
  it('has the documented defaults', () => {
    expect(structureParDefaut()).toEqual({
      nomOrganisme: 'Mon Entreprise',
      niveaux: [],
      paysCode: 'CG',
      devise: 'FCFA',
      mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
      villeSignature: 'Brazzaville',
      signataireTitre: '',
      signataireNom: '',
      signataireFonction: 'Le Responsable',
      afficherLogo: false,
      apposerSignature: false,
      apposerCachet: false,
    });
  });

  it.each([
    ['absent', undefined],
    ['null', null],
    ['a text', 'structure'],
    ['an array', [1, 2]],
  ])('reads %s as the defaults', (_cas, valeur) => {
    expect(lireStructure(valeur)).toEqual(structureParDefaut());
  });

  it('lays a partial or hostile value over the defaults field by field', () => {
    const lue = lireStructure({
      nomOrganisme: 'Garde Plus',
      villeSignature: 42,
      afficherLogo: 'oui',
      apposerCachet: true,
      niveaux: ['Direction générale', 7, null],
      logoDataUrl: 'data:image/png;base64,AAAA',
      signatureDataUrl: '',
      inconnu: 'ignoré',
    });
    expect(lue.nomOrganisme).toBe('Garde Plus');
    expect(lue.villeSignature).toBe('Brazzaville');
    expect(lue.afficherLogo).toBe(false);
    expect(lue.apposerCachet).toBe(true);
    expect(lue.niveaux).toEqual(['Direction générale']);
    expect(lue.logoDataUrl).toBe('data:image/png;base64,AAAA');
    expect(lue).not.toHaveProperty('signatureDataUrl');
    expect(lue).not.toHaveProperty('inconnu');
  });

  it('keeps an empty organisation name as stored', () => {
    expect(lireStructure({ nomOrganisme: '' }).nomOrganisme).toBe('');
  });

  it('rewrites the country-derived values, replacing a custom header text', () => {
    const base = { ...structureParDefaut(), mentionsDroite: 'Mon texte' };
    expect(appliquerPays(base, 'SN')).toMatchObject({
      paysCode: 'SN',
      devise: 'FCFA',
      mentionsDroite: 'Sénégal\nDevise : FCFA (XOF)',
    });
    expect(appliquerPays(base, 'CD')).toMatchObject({ devise: 'CDF' });
  });
});
