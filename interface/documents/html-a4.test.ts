import { describe, expect, it } from 'vitest';
import { PNG_1PX, structureTest } from './composition-test-outils';
import { echapperHtml, htmlImpressionA4 } from './html-a4';
import type { DocumentA4 } from './modele';

function doc(valeurs: Partial<DocumentA4> = {}): DocumentA4 {
  return {
    titre: 'Contrats',
    dateDocument: '05/03/2026',
    structure: structureTest(),
    entetes: ['Réf.', 'Montant'],
    lignes: [
      ['C-1', '1 000 FCFA'],
      ['C-2', '2 000 FCFA'],
    ],
    signable: true,
    ...valeurs,
  };
}

describe('escaping', () => {
  it('replaces &, <, > and the double quote, ampersand first', () => {
    expect(echapperHtml('<a href="x">&amp;</a>')).toBe(
      '&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;',
    );
  });

  it('escapes every inserted text: title, headings, cells, header and signature', () => {
    const hostile = '<b>"X" & Y</b>';
    const sur = '&lt;b&gt;&quot;X&quot; &amp; Y&lt;/b&gt;';
    const html = htmlImpressionA4(
      doc({
        titre: hostile,
        reference: hostile,
        entetes: [hostile],
        lignes: [[hostile]],
        ligneTotaux: [hostile],
        structure: structureTest({
          nomOrganisme: hostile,
          mentionsDroite: hostile,
          villeSignature: hostile,
          signataireFonction: hostile,
          signataireNom: hostile,
        }),
      }),
    );
    expect(html).not.toContain('<b>');
    expect(html.split(sur).length - 1).toBe(11);
    expect(html).toContain(`<title>${sur}</title>`);
  });

  it('an image address cannot leave its attribute', () => {
    const s = structureTest({
      afficherLogo: true,
      logoDataUrl: 'data:image/png;base64,x"><script>',
    });
    expect(htmlImpressionA4(doc({ structure: s }))).not.toContain('<script>');
  });
});

describe('page', () => {
  it.each([
    ['portrait', '12mm', '12px', 'A4 Portrait'],
    ['landscape', '10mm', '11px', 'A4 Paysage'],
  ] as const)('%s: margin %s, text %s, footer %s', (orientation, marge, taille, format) => {
    const html = htmlImpressionA4(doc({ orientation }));
    expect(html.startsWith('<!doctype html><html lang="fr"><head><meta charset="utf-8">')).toBe(
      true,
    );
    expect(html).toContain(`@page{size:A4 ${orientation};margin:${marge}}`);
    expect(html).toContain(`font-size:${taille};table-layout:auto`);
    expect(html).toContain(`<span>${format} · Page 1 / 1</span>`);
  });

  it('header: name only, mentions then reference then date', () => {
    const s = structureTest({ niveaux: ['Direction générale'] });
    const html = htmlImpressionA4(doc({ structure: s, reference: 'C-1' }));
    expect(html).not.toContain('Direction générale');
    expect(html).toContain(
      '<div class="mentions">République du Congo\nDevise : FCFA (XAF)\nRéf. : C-1\nDate : 05/03/2026</div>',
    );
    expect(htmlImpressionA4(doc({ reference: '' }))).not.toContain('Réf. :');
  });

  it.each([
    [true, PNG_1PX, true],
    [false, PNG_1PX, false],
    [true, undefined, false],
  ])('logo flag %s with image %s → shown %s', (afficherLogo, logoDataUrl, present) => {
    const html = htmlImpressionA4(doc({ structure: structureTest({ afficherLogo, logoDataUrl }) }));
    expect(html.includes(`src="${PNG_1PX}" alt="Logo"`)).toBe(present);
  });
});

describe('table', () => {
  it('cells carry their alignment and padding; alternate rows; totals last', () => {
    const html = htmlImpressionA4(
      doc({
        lignes: [
          ['a', 'b'],
          ['c', 'd'],
          ['e', 'f'],
        ],
        ligneTotaux: ['TOTAL (3)', '3 000 FCFA'],
        alignements: ['center', 'right'],
        alignementsEntetes: [{ h: 'left', v: 'bottom', pad: 'compact' }],
        alignementsCellules: [[{ h: 'right', v: 'top', pad: 'confort' }]],
        densiteTableau: 'compact',
      }),
    );
    expect(html).toContain(
      '<th style="text-align:left;vertical-align:bottom;padding:6px 9px">Réf.</th>',
    );
    expect(html).toContain(
      '<th style="text-align:right;vertical-align:middle;padding:6px 9px">Montant</th>',
    );
    expect(html).toContain(
      '<tr><td style="text-align:right;vertical-align:top;padding:14px 16px">a</td>',
    );
    expect(html).toContain(
      '<tr class="alterne"><td style="text-align:center;vertical-align:middle;padding:6px 9px">c</td>',
    );
    expect(html).toMatch(/<tr><td[^>]*>e<\/td>/);
    expect(html).toMatch(
      /<tr class="totaux"><td style="text-align:center;[^"]*">TOTAL \(3\)<\/td><td class="entier" style="text-align:right;[^"]*">3\u202f000\u00a0FCFA<\/td><\/tr><\/tbody>/,
    );
    expect(html).toContain('tr.totaux td{background:#E4E7EC;font-weight:700}');
  });
});

describe('signature block', () => {
  it('placeholders and fallbacks; nothing when not signable', () => {
    const s = structureTest({ villeSignature: '', signataireFonction: ' ' });
    const html = htmlImpressionA4(doc({ structure: s }));
    expect(html).toContain(
      '<div>Fait à ________, le 05/03/2026</div><div class="fonction">Le Responsable</div>',
    );
    expect(html).toContain('<div class="emplacement">Signature et cachet</div>');
    expect(html).not.toContain('class="nom"');
    expect(htmlImpressionA4(doc({ signable: false }))).not.toContain('class="signature"');
  });

  it('both images, then "Signature importée" and the name', () => {
    const s = structureTest({
      apposerSignature: true,
      signatureDataUrl: PNG_1PX,
      apposerCachet: true,
      cachetDataUrl: PNG_1PX,
      signataireNom: 'Ndinga',
    });
    const html = htmlImpressionA4(doc({ structure: s }));
    expect(html).toMatch(
      /<div class="images"><img class="img-signature"[^>]*><img class="img-cachet"[^>]*><\/div><div class="importee">Signature importée<\/div><div class="nom">Ndinga<\/div>/,
    );
  });
});
