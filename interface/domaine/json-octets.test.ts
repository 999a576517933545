import { describe, expect, it } from 'vitest';
import { EcrivainOctets, ecrireJson, octetsJson } from './json-octets';

const attendu = (v: unknown) => new TextEncoder().encode(JSON.stringify(v));
/** Byte-for-byte equality, told quickly (element-wise matching of large arrays is slow). */
const memes = (a: Uint8Array, b: Uint8Array) => Buffer.from(a).equals(Buffer.from(b));

class Date2 {
  constructor(readonly jour: string) {}
}

const troue: number[] = [1];
troue[2] = 3;

describe('JSON written piece by piece into UTF-8 bytes', () => {
  it.each([
    ['empty object and array', { a: [], b: {} }],
    ['accents, symbols beyond one byte and surrogate pairs', { t: [{ n: 'Sécurité € 👮‍♀️ 中' }] }],
    ['a lone surrogate, escaped as JSON does', { t: ['\ud800', 'x\udfff'] }],
    ['quotes, controls and back-slashes in keys and values', { 'k"\n\\': ['"\u0001\\'] }],
    [
      'members left out and array elements made null',
      { u: undefined, f: () => 1, t: [undefined, () => 1, Symbol('s'), null, NaN] },
    ],
    ['holes in an array', { t: troue }],
    [
      'objects with toJSON, class instances and dates',
      { d: new Date(0), c: [new Date2('lundi')], j: { toJSON: () => 'j' } },
    ],
    ['nested records deeper than the written levels', [{ a: { b: [1, { c: 'd' }] } }, [[1, [2]]]]],
    ['a plain value at the top', 'texte'],
    ['numbers and booleans', { n: [0, -0, 1e21, 1.5, true, false] }],
  ])('%s', (_cas, valeur) => {
    for (const profondeur of [0, 1, 2, 4]) {
      expect(memes(octetsJson(valeur, profondeur), attendu(valeur))).toBe(true);
    }
  });

  it('grows its buffer past any starting size, with long texts in one piece', () => {
    const w = new EcrivainOctets(16);
    const grand = { t: Array.from({ length: 300 }, (_, i) => ({ i, x: 'é'.repeat(i * 7) })) };
    ecrireJson(w, grand);
    ecrireJson(w, 'ù'.repeat(100_000), 0);
    const a = attendu(grand);
    const b = attendu('ù'.repeat(100_000));
    const tout = new Uint8Array(a.length + b.length);
    tout.set(a);
    tout.set(b, a.length);
    expect(memes(w.resultat(), tout)).toBe(true);
  });
});
