import { describe, expect, it } from 'vitest';
import {
  cadreZoome,
  hauteurPageNative,
  nombrePagesApercu,
  pageBornee,
  pourcentageZoom,
  sousTitreApercu,
  tranchePage,
  zoomAjuste,
  zoomMoins,
  zoomPlus,
  type MesureAjustement,
} from './apercu-mise-en-page';

describe('pages de l’aperçu', () => {
  it.each([
    [0, 'portrait', 1],
    [16, 'portrait', 1],
    [17, 'portrait', 2],
    [32, 'portrait', 2],
    [10, 'landscape', 1],
    [11, 'landscape', 2],
  ] as const)('%i lignes en %s : %i page(s)', (lignes, orientation, pages) => {
    expect(nombrePagesApercu(lignes, orientation)).toBe(pages);
  });

  it('coupe 17 lignes en 16 puis 1, avec le décalage absolu', () => {
    const lignes = Array.from({ length: 17 }, (_, i) => i);
    expect(tranchePage(lignes, 0, 'portrait')).toEqual({
      decalage: 0,
      lignes: lignes.slice(0, 16),
    });
    expect(tranchePage(lignes, 1, 'portrait')).toEqual({ decalage: 16, lignes: [16] });
    expect(tranchePage(lignes, 1, 'landscape')).toEqual({ decalage: 10, lignes: lignes.slice(10) });
  });

  it('ramène la page courante à la dernière page', () => {
    expect(pageBornee(1, 1)).toBe(0);
    expect(pageBornee(5, 3)).toBe(2);
    expect(pageBornee(-1, 3)).toBe(0);
  });
});

describe('ajustement du zoom', () => {
  const mesure = (m: Partial<MesureAjustement>): MesureAjustement => ({
    mode: 'width',
    zoom: 1,
    largeurScene: 1000,
    hauteurScene: 800,
    largeurPage: 794,
    hauteurContenu: 1123,
    ...m,
  });

  it.each([
    ['scène de 500 px', mesure({ largeurScene: 500 }), 0.6045],
    ['scène de 814 px', mesure({ largeurScene: 814 }), 1],
    ['jamais au-delà de 100 %', mesure({ largeurScene: 3000 }), 1],
    ['scène minuscule : 240 px comptés', mesure({ largeurScene: 50 }), 0.3023],
    ['page entière', mesure({ mode: 'page', hauteurScene: 600 }), 0.5165],
    ['page entière, contenu plus haut', mesure({ mode: 'page', hauteurContenu: 2000 }), 0.39],
    ['paysage en largeur', mesure({ largeurPage: 1123, largeurScene: 700 }), 0.6055],
    ['manuel : inchangé', mesure({ mode: 'manual', zoom: 1.36, largeurScene: 300 }), 1.36],
    ['écart sous 0,004 : inchangé', mesure({ zoom: 0.6015, largeurScene: 500 }), 0.6015],
    ['jamais sous 20 %', mesure({ mode: 'page', hauteurContenu: 20000 }), 0.2],
  ])('%s', (_, m, attendu) => {
    expect(zoomAjuste(m)).toBe(attendu);
  });

  it('« − » cinq fois depuis 100 % donne 40 %, bornes 20 % et 200 %', () => {
    let zoom = 1;
    for (let i = 0; i < 5; i += 1) zoom = zoomMoins(zoom);
    expect(zoom).toBe(0.4);
    expect(pourcentageZoom(zoom)).toBe('40 %');
    expect(zoomMoins(zoomMoins(zoom))).toBe(0.2);
    expect(zoomMoins(0.25)).toBe(0.2);
    expect(zoomPlus(1.95)).toBe(2);
    expect(zoomPlus(0.6045)).toBe(0.725);
    expect(pourcentageZoom(0.6045)).toBe('60 %');
  });

  it('dimensionne le cadre à la taille mise à l’échelle', () => {
    expect(cadreZoome(794, 1123, 0.6045)).toEqual({ largeur: 480, hauteur: 679 });
    expect(hauteurPageNative(794, 1200, 1697)).toBe(1123);
    expect(hauteurPageNative(794, 0, 10)).toBe(7940);
  });
});

it('sous-titre avec et sans colonnes', () => {
  expect(sousTitreApercu('Portrait (A4 vertical)', 'portrait', 4)).toBe(
    'Format Portrait (A4 vertical) (210 × 297 mm) · 4 colonnes',
  );
  expect(sousTitreApercu('Paysage (A4 horizontal)', 'landscape', 0)).toBe(
    'Format Paysage (A4 horizontal) (297 × 210 mm)',
  );
});
