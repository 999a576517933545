import { beforeAll, describe, expect, it } from 'vitest';
import {
  couvertureDePolice,
  definitionDessinable,
  texteDessinable,
  type Couverture,
} from './glyphes';
import { tableDeFontes } from './pdf-a4';
import { octetsDeBase64 } from './sorties-outils';

let roboto: Couverture;

beforeAll(async () => {
  const fontes = await import('pdfmake/build/vfs_fonts');
  const table = tableDeFontes(fontes.default ?? fontes);
  roboto = couvertureDePolice(octetsDeBase64(table['Roboto-Regular.ttf']));
});

describe('the shipped font', () => {
  it.each([
    ['A', true],
    ['é', true],
    ['—', true],
    ['€', true],
    ['«', true],
    ['😀', false],
    ['✅', false],
  ])('%s drawable: %s', (caractere, attendu) => {
    expect(roboto(caractere.codePointAt(0)!)).toBe(attendu);
  });
});

describe('texteDessinable', () => {
  it.each([
    ['Ronde 06h00 — clés', 'Ronde 06h00 — clés'],
    ['Poste 👮‍♂️ nord ✅', 'Poste  nord '],
    ['🇨🇬 Brazzaville', ' Brazzaville'],
    ['ligne 1\nligne 2', 'ligne 1\nligne 2'],
    ['185\u202f000\u00a0FCFA', '185\u00a0000\u00a0FCFA'],
  ])('%j gives %j', (texte, attendu) => {
    expect(texteDessinable(texte, roboto)).toBe(attendu);
  });

  it('turns a space-like character the font lacks into a plain space', () => {
    expect(texteDessinable('a\u3000b', (c) => c < 0x3000)).toBe('a b');
  });

  it('leaves everything to a font without a character map', () => {
    expect(couvertureDePolice(new Uint8Array(12))(0x1f600)).toBe(true);
  });
});

describe('definitionDessinable', () => {
  it('cuts every text down, keeps pictures and functions, and cuts the footer when it runs', () => {
    const image = 'data:image/png;base64,iVBORw0KGgo=';
    const regle = () => 1;
    const definition = {
      content: ['Titre ✅', { text: ['a😀', { text: 'b🔒', bold: true }] }, { image, fit: [1, 1] }],
      footer: (page: number) => ({ text: `Page ${page} 📄` }),
      layout: { hLineWidth: regle },
    };
    const propre = definitionDessinable(definition, roboto);
    expect(propre.content).toEqual([
      'Titre ',
      { text: ['a', { text: 'b', bold: true }] },
      { image, fit: [1, 1] },
    ]);
    expect(propre.footer(2)).toEqual({ text: 'Page 2 ' });
    expect(propre.layout.hLineWidth).toBe(regle);
    expect(definition.content[0]).toBe('Titre ✅');
  });
});
