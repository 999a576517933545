import { describe, expect, it } from 'vitest';
import {
  base64DeTexte,
  nomDossierApplication,
  octetsDeBase64,
  texteErreur,
} from './sorties-outils';

describe("nom du dossier de l'application", () => {
  it.each([
    ['RIVIRO Sécurité Privée Pro', 'RIVIRO Securite Privee Pro'],
    ['  Ça/va: très_bien-2  ', 'Cava tres_bien-2'],
    ['école', 'ecole'],
    ['¡¿!!', 'RIVIRO'],
    ['', 'RIVIRO'],
  ])('%j donne %j', (nom, attendu) => {
    expect(nomDossierApplication(nom)).toBe(attendu);
  });

  it("s'applique au nom de l'application par défaut", () => {
    expect(nomDossierApplication()).toBe('RIVIRO Securite Privee Pro');
  });
});

describe('base64DeTexte', () => {
  it('code les octets UTF-8 du texte', () => {
    expect(base64DeTexte('')).toBe('');
    expect(base64DeTexte('ABC')).toBe('QUJD');
    expect(base64DeTexte('é€😀')).toBe(Buffer.from('é€😀', 'utf8').toString('base64'));
  });

  it('convertit un texte de plusieurs mégaoctets sans épuiser la pile', () => {
    const ligne = 'Contrat;Résidence Les Palmiers;185 000 FCFA;€\n';
    const texte = ligne.repeat(120_000);
    const base64 = base64DeTexte(texte);
    expect(base64).toBe(Buffer.from(texte, 'utf8').toString('base64'));
    expect(new TextDecoder().decode(octetsDeBase64(base64))).toBe(texte);
  });
});

describe('octetsDeBase64', () => {
  it('ignore les blancs et refuse un texte qui n’est pas du base64', () => {
    expect(Array.from(octetsDeBase64('QU\nJD'))).toEqual([65, 66, 67]);
    expect(() => octetsDeBase64('QU*D')).toThrow();
  });
});

it.each([
  ['texte', 'texte'],
  [new Error('disque plein'), 'disque plein'],
  [{ message: 'refus du plug-in' }, 'refus du plug-in'],
  [42, '42'],
])("texte d'erreur de %j", (erreur, attendu) => {
  expect(texteErreur(erreur)).toBe(attendu);
});
