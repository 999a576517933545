import jsQR from 'jsqr';
import { describe, expect, it } from 'vitest';
import {
  MOT_FORMAT,
  MOTS_VERSION,
  VERSIONS_QR,
  encoderQr,
  multiplierGf,
  polynomeGenerateur,
  qrCodeSvg,
  resteReedSolomon,
  sequenceFinale,
  motsDonnees,
  type SymboleQr,
} from './qr';

const octets = (texte: string) => new TextEncoder().encode(texte);

/** The SVG document inside the data address. */
function svgDe(adresse: string): string {
  const prefixe = 'data:image/svg+xml;charset=utf-8,';
  expect(adresse.startsWith(prefixe)).toBe(true);
  return decodeURIComponent(adresse.slice(prefixe.length));
}

/** Draws the SVG's unit squares at `echelle` pixels per module, as RGBA, for the reader. */
function rasteriser(svg: string, echelle = 4) {
  const cote = Number(/viewBox="0 0 (\d+) \1"/.exec(svg)?.[1]);
  const largeur = cote * echelle;
  const pixels = new Uint8ClampedArray(largeur * largeur * 4).fill(255);
  for (const [, x, y] of svg.matchAll(/M(\d+),(\d+)h1v1h-1z/g)) {
    for (let dy = 0; dy < echelle; dy++) {
      for (let dx = 0; dx < echelle; dx++) {
        const p = ((Number(y) * echelle + dy) * largeur + Number(x) * echelle + dx) * 4;
        pixels[p] = pixels[p + 1] = pixels[p + 2] = 0;
      }
    }
  }
  return { pixels, largeur };
}

function lire(texte: string) {
  const { pixels, largeur } = rasteriser(svgDe(qrCodeSvg(texte)));
  return jsQR(pixels, largeur, largeur, { inversionAttempts: 'dontInvert' });
}

const module_ = (s: SymboleQr, ligne: number, colonne: number) =>
  s.modules[ligne * s.taille + colonne];

/** A text of exactly `n` UTF-8 bytes that reads like an invitation link with accents. */
function lienDeLongueur(n: number): string {
  const base = 'http://192.168.1.20:47820/rejoindre-equipe?invite=004217&équipe=Sécurité';
  let texte = base.slice(0, Math.min(n, base.length));
  while (octets(texte).length < n) texte += octets(texte).length + 2 <= n ? 'é' : 'x';
  return texte;
}

describe('version choice by UTF-8 bytes', () => {
  it.each([
    [0, 1],
    [17, 1],
    [18, 2],
    [32, 2],
    [33, 3],
    [106, 5],
    [107, 6],
    [192, 8],
    [193, 8],
  ])('%i bytes → version %i', (n, version) => {
    expect(encoderQr('a'.repeat(n)).version).toBe(version);
  });

  it('counts bytes, not characters', () => {
    const texte = 'Équipe-Sécurité-é-çà'; // 20 characters, 25 bytes
    expect(texte.length).toBe(20);
    expect(encoderQr(texte).version).toBe(2);
    expect(encoderQr('Equipe-Securite-e-ca').version).toBe(2);
    expect(encoderQr('é'.repeat(9)).version).toBe(2); // 9 characters, 18 bytes
  });

  it('draws the empty text as version 1 in a 29-module view box, 220 px by default', () => {
    const svg = svgDe(qrCodeSvg(''));
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="220" height="220"/);
    expect(svg).toContain('viewBox="0 0 29 29"');
    expect(svg).toContain('<rect width="29" height="29" fill="#FFFFFF"/>');
    expect(svg).toContain('fill="#111318"');
    expect(motsDonnees(octets(''), VERSIONS_QR[0]).slice(0, 4)).toEqual(
      new Uint8Array([0x40, 0x00, 0xec, 0x11]),
    );
    expect(svgDe(qrCodeSvg('x', 200))).toContain('width="200" height="200"');
    expect(svgDe(qrCodeSvg(null))).toBe(svgDe(qrCodeSvg('')));
    expect(svgDe(qrCodeSvg(12))).toBe(svgDe(qrCodeSvg('12')));
  });
});

describe('fixed words', () => {
  function motVersionLu(s: SymboleQr, transpose: boolean): number {
    let mot = 0;
    for (let i = 0; i < 18; i++) {
      const a = Math.floor(i / 3);
      const b = s.taille - 11 + (i % 3);
      const bit = transpose ? module_(s, b, a) : module_(s, a, b);
      mot |= bit << i;
    }
    return mot;
  }

  it.each([
    [7, 31892],
    [8, 34236],
  ])('version %i carries both 6 × 3 version blocks reading %i', (version, mot) => {
    const v = VERSIONS_QR[version - 1];
    const s = encoderQr('a'.repeat(v.donnees - 2));
    expect(s.version).toBe(version);
    expect(MOTS_VERSION[version]).toBe(mot);
    expect(motVersionLu(s, false)).toBe(mot);
    expect(motVersionLu(s, true)).toBe(mot);
  });

  it('writes the format word twice in the standard places', () => {
    const s = encoderQr('format');
    const n = s.taille;
    const premiere = [0, 1, 2, 3, 4, 5, 7, 8].map((l) => module_(s, l, 8));
    for (let l = n - 7; l < n; l++) premiere.push(module_(s, l, 8));
    const seconde: number[] = [];
    for (let c = n - 1; c >= n - 8; c--) seconde.push(module_(s, 8, c));
    seconde.push(module_(s, 8, 7));
    for (let c = 5; c >= 0; c--) seconde.push(module_(s, 8, c));
    const mot = (bits: number[]) => bits.reduce((m, bit, i) => m | (bit << i), 0);
    expect(mot(premiere)).toBe(MOT_FORMAT);
    expect(mot(seconde)).toBe(MOT_FORMAT);
    expect(module_(s, n - 8, 8)).toBe(1);
  });
});

describe('Reed–Solomon', () => {
  it('gives the well-known remainder of a 16-codeword block with 10 EC codewords', () => {
    const bloc = new Uint8Array([
      32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17,
    ]);
    expect([...resteReedSolomon(bloc, polynomeGenerateur(10))]).toEqual([
      196, 35, 39, 119, 235, 215, 231, 226, 93, 23,
    ]);
  });

  it.each(VERSIONS_QR.map((v) => [v.version, v]))(
    'version %i: every block with its EC codewords vanishes at α⁰…α^(E−1)',
    (_, v) => {
      const donnees = motsDonnees(octets(lienDeLongueur(v.donnees - 2)), v);
      const sequence = sequenceFinale(donnees, v);
      const longueurBloc = v.donnees / v.blocs;
      for (let b = 0; b < v.blocs; b++) {
        // Undo the interleaving: block b's codewords sit every `blocs` positions.
        const mots: number[] = [];
        for (let i = 0; i < longueurBloc; i++) mots.push(sequence[i * v.blocs + b]);
        for (let i = 0; i < v.ecParBloc; i++) mots.push(sequence[v.donnees + i * v.blocs + b]);
        expect(mots.slice(0, longueurBloc)).toEqual([
          ...donnees.subarray(b * longueurBloc, (b + 1) * longueurBloc),
        ]);
        for (let r = 0, alpha = 1; r < v.ecParBloc; r++, alpha = multiplierGf(alpha, 2)) {
          let valeur = 0;
          for (const mot of mots) valeur = multiplierGf(valeur, alpha) ^ mot;
          expect(valeur).toBe(0);
        }
      }
    },
  );
});

describe('a standard reader decodes the drawing', () => {
  it.each(VERSIONS_QR.map((v) => [v.version, v.donnees - 2]))(
    'version %i, %i bytes of an accented link',
    (version, longueur) => {
      const texte = lienDeLongueur(longueur);
      expect(octets(texte).length).toBe(longueur);
      expect(encoderQr(texte).version).toBe(version);
      const lu = lire(texte);
      expect(lu?.version).toBe(version);
      expect(lu?.data).toBe(texte);
    },
  );

  it.each([
    ['', 1],
    ['http://192.168.1.20:47820/rejoindre-equipe?invite=004217', 4],
    ['Équipe à Pointe-Noire — « Sécurité » ✓', 3],
  ])('%j', (texte, version) => {
    expect(lire(texte)?.version).toBe(version);
    expect(lire(texte)?.data).toBe(texte);
  });

  it('keeps the first 192 bytes of a longer text, even inside a character', () => {
    const texte = 'a'.repeat(191) + 'éèà';
    const lu = lire(texte);
    expect(lu?.version).toBe(8);
    expect(lu?.binaryData).toEqual([...octets(texte).subarray(0, 192)]);
    const ascii = 'b'.repeat(250);
    expect(lire(ascii)?.data).toBe('b'.repeat(192));
  });
});
