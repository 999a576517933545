import { describe, expect, it } from 'vitest';
import {
  cadreZoome,
  decouperPages,
  hauteurPageNative,
  pageBornee,
  pagesParNombre,
  tranchesDuPdf,
  pourcentageZoom,
  sousTitreApercu,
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
    [11, 'landscape', 2],
  ] as const)('avant mesure, %i lignes en %s : %i page(s)', (lignes, orientation, pages) => {
    const tranches = pagesParNombre(lignes, orientation);
    expect(tranches).toHaveLength(pages);
    expect(tranches.at(-1)?.fin).toBe(lignes);
  });

  // A page of 1000 px, a footer of 50, a header of 200 on the first page, a heading row of 30.
  const feuille = (lignes: number[], queue = 100) => ({
    hauteurUtile: 1000,
    tete: 200,
    enteteTableau: 30,
    lignes,
    queue,
    pied: 50,
  });
  const bornes = (pages: { debut: number; fin: number }[]) => pages.map((p) => [p.debut, p.fin]);

  it.each([
    ['tout tient sur une page', feuille(Array(10).fill(40)), [[0, 10]]],
    // First page: 1000 − 50 − 200 − 30 = 720 px, 18 rows; then 920 px, 23 rows.
    [
      'les lignes suivent la place de chaque page',
      feuille(Array(30).fill(40), 0),
      [
        [0, 18],
        [18, 30],
      ],
    ],
    // 18 rows fill the first page: the signature takes the last two rows with it.
    [
      'la signature garde ses deux dernières lignes',
      feuille(Array(18).fill(40)),
      [
        [0, 16],
        [16, 18],
      ],
    ],
    // A note of 1,500 px: a page to itself, as a row is never split.
    [
      'une ligne plus haute qu’une page a la sienne',
      feuille([40, 1500, 40], 0),
      [
        [0, 1],
        [1, 2],
        [2, 3],
      ],
    ],
    ['sans tableau, une page', feuille([]), [[0, 0]]],
  ])('%s', (_, mesures, attendu) => {
    expect(bornes(decouperPages(mesures))).toEqual(attendu);
  });

  it('reprend les pages du PDF, même une page sans ligne nouvelle', () => {
    expect(bornes(tranchesDuPdf(3, [1, 1, 1, 2, 2, 3]))).toEqual([
      [0, 3],
      [3, 5],
      [5, 6],
    ]);
    // A row that runs over two pages, then the signature alone on the last one.
    expect(bornes(tranchesDuPdf(3, [1, 2]))).toEqual([
      [0, 1],
      [1, 2],
      [2, 2],
    ]);
    expect(bornes(tranchesDuPdf(1, []))).toEqual([[0, 0]]);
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
    ['jamais au-delà de 100 %', mesure({ largeurScene: 3000 }), 1],
    ['scène minuscule : 240 px comptés', mesure({ largeurScene: 50 }), 0.3023],
    ['page entière', mesure({ mode: 'page', hauteurScene: 600 }), 0.5165],
    ['page entière, contenu plus haut', mesure({ mode: 'page', hauteurContenu: 2000 }), 0.39],
    ['paysage en largeur', mesure({ largeurPage: 1123, largeurScene: 700 }), 0.6055],
    ['manuel : inchangé', mesure({ mode: 'manual', zoom: 1.36, largeurScene: 300 }), 1.36],
    ['écart sous 0,004 : inchangé', mesure({ zoom: 0.6015, largeurScene: 500 }), 0.6015],
    ['jamais sous 20 %', mesure({ mode: 'page', hauteurContenu: 20000 }), 0.2],
  ])('%s', (_, m, attendu) => {
    expect(zoomAjuste(m)).toBe(attendu);
  });

  it('« − » cinq fois depuis 100 % donne 40 %, bornes 20 % et 200 %', () => {
    let zoom = 1;
    for (let i = 0; i < 5; i += 1) zoom = zoomMoins(zoom);
    expect(zoom).toBe(0.4);
    expect(pourcentageZoom(zoom)).toBe('40 %');
    expect(zoomMoins(zoomMoins(zoom))).toBe(0.2);
    expect(zoomMoins(0.25)).toBe(0.2);
    expect(zoomPlus(1.95)).toBe(2);
    expect(zoomPlus(0.6045)).toBe(0.725);
    expect(pourcentageZoom(0.6045)).toBe('60 %');
  });

  it('dimensionne le cadre à la taille mise à l’échelle', () => {
    expect(cadreZoome(794, 1123, 0.6045)).toEqual({ largeur: 480, hauteur: 679 });
    expect(hauteurPageNative(794, 1200, 1697)).toBe(1123);
    expect(hauteurPageNative(794, 0, 10)).toBe(7940);
  });
});

it('sous-titre avec et sans colonnes', () => {
  expect(sousTitreApercu('Portrait (A4 vertical)', 'portrait', 4)).toBe(
    'Format Portrait (A4 vertical) (210 × 297 mm) · 4 colonnes',
  );
  expect(sousTitreApercu('Paysage (A4 horizontal)', 'landscape', 0)).toBe(
    'Format Paysage (A4 horizontal) (297 × 210 mm)',
  );
});
