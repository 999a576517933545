// QR Code encoder for the invitation links: byte mode, error-correction level L, versions 1 to 8,
// data mask 0, drawn as an SVG data address. One pass per stage over typed arrays; the symbol
// follows the standard's Model 2 layout so that any reader decodes it.

// ---------------------------------------------------------------------------------------------
// GF(256) with x⁸ + x⁴ + x³ + x² + 1 and α = 2

export const POLYNOME_PRIMITIF = 0x11d;

/** α⁰ … α²⁵⁴ twice over, so that a sum of two logarithms needs no reduction. */
const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= POLYNOME_PRIMITIF;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255];
}

export function multiplierGf(a: number, b: number): number {
  return a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]];
}

// ---------------------------------------------------------------------------------------------
// Versions (level L)

export interface VersionQr {
  readonly version: number;
  readonly taille: number;
  /** Data codewords. */
  readonly donnees: number;
  /** Error-correction codewords per block. */
  readonly ecParBloc: number;
  readonly blocs: number;
  readonly alignements: readonly number[];
}

export const VERSIONS_QR: readonly VersionQr[] = Object.freeze([
  { version: 1, taille: 21, donnees: 19, ecParBloc: 7, blocs: 1, alignements: [] },
  { version: 2, taille: 25, donnees: 34, ecParBloc: 10, blocs: 1, alignements: [6, 18] },
  { version: 3, taille: 29, donnees: 55, ecParBloc: 15, blocs: 1, alignements: [6, 22] },
  { version: 4, taille: 33, donnees: 80, ecParBloc: 20, blocs: 1, alignements: [6, 26] },
  { version: 5, taille: 37, donnees: 108, ecParBloc: 26, blocs: 1, alignements: [6, 30] },
  { version: 6, taille: 41, donnees: 136, ecParBloc: 18, blocs: 2, alignements: [6, 34] },
  { version: 7, taille: 45, donnees: 156, ecParBloc: 20, blocs: 2, alignements: [6, 22, 38] },
  { version: 8, taille: 49, donnees: 194, ecParBloc: 24, blocs: 2, alignements: [6, 24, 42] },
]);

/** The largest text a symbol carries, in UTF-8 bytes (version 8). */
export const CAPACITE_MAX_QR = 192;

/** Level L, mask 000, after BCH coding and masking. */
export const MOT_FORMAT = 0x77c4;

/** The 18-bit version words of versions 7 and 8. */
export const MOTS_VERSION: Readonly<Record<number, number>> = Object.freeze({
  7: 0x07c94,
  8: 0x085bc,
});

export const TAILLE_QR_DEFAUT = 220;
const ZONE_CALME = 4;

/** The smallest version holding `octets` bytes plus mode and count; version 8 beyond. */
export function choisirVersion(octets: number): VersionQr {
  return VERSIONS_QR.find((v) => v.donnees >= octets + 2) ?? VERSIONS_QR[VERSIONS_QR.length - 1];
}

// ---------------------------------------------------------------------------------------------
// Codewords

/** Mode 0100, 8-bit count, the bytes, terminator, bit padding, then 0xEC 0x11 alternately. */
export function motsDonnees(octets: Uint8Array, v: VersionQr): Uint8Array {
  const retenus = octets.subarray(0, v.donnees - 2);
  const mots = new Uint8Array(v.donnees);
  // 4 bits of mode then 8 of count put every byte across two codewords at a 4-bit offset.
  mots[0] = 0x40 | (retenus.length >> 4);
  let precedent = retenus.length & 0x0f;
  let i = 1;
  for (const octet of retenus) {
    mots[i++] = (precedent << 4) | (octet >> 4);
    precedent = octet & 0x0f;
  }
  // The last half byte, then the terminator's four zero bits complete codeword i.
  mots[i++] = precedent << 4;
  for (let bourrage = 0xec; i < v.donnees; i++, bourrage ^= 0xec ^ 0x11) mots[i] = bourrage;
  return mots;
}

/** (x − α⁰)(x − α¹)…(x − α^(degre−1)), coefficients from the highest degree, leading 1 kept. */
export function polynomeGenerateur(degre: number): Uint8Array {
  let g = new Uint8Array([1]);
  for (let i = 0; i < degre; i++) {
    const suivant = new Uint8Array(g.length + 1);
    for (let j = 0; j < g.length; j++) {
      suivant[j] ^= g[j];
      suivant[j + 1] ^= multiplierGf(g[j], EXP[i]);
    }
    g = suivant;
  }
  return g;
}

/** The remainder of bloc·x^E divided by the generator of degree E. */
export function resteReedSolomon(bloc: Uint8Array, generateur: Uint8Array): Uint8Array {
  const degre = generateur.length - 1;
  const reste = new Uint8Array(degre);
  for (const octet of bloc) {
    const facteur = octet ^ reste[0];
    reste.copyWithin(0, 1);
    reste[degre - 1] = 0;
    for (let j = 0; j < degre; j++) reste[j] ^= multiplierGf(generateur[j + 1], facteur);
  }
  return reste;
}

/** Data codewords interleaved block by block, then the EC codewords likewise. */
export function sequenceFinale(donnees: Uint8Array, v: VersionQr): Uint8Array {
  const longueurBloc = v.donnees / v.blocs;
  const generateur = polynomeGenerateur(v.ecParBloc);
  const blocs: Uint8Array[] = [];
  const restes: Uint8Array[] = [];
  for (let b = 0; b < v.blocs; b++) {
    const bloc = donnees.subarray(b * longueurBloc, (b + 1) * longueurBloc);
    blocs.push(bloc);
    restes.push(resteReedSolomon(bloc, generateur));
  }
  const sortie = new Uint8Array(v.donnees + v.ecParBloc * v.blocs);
  let k = 0;
  for (let i = 0; i < longueurBloc; i++) for (const bloc of blocs) sortie[k++] = bloc[i];
  for (let i = 0; i < v.ecParBloc; i++) for (const reste of restes) sortie[k++] = reste[i];
  return sortie;
}

// ---------------------------------------------------------------------------------------------
// Matrix

export interface SymboleQr {
  readonly version: number;
  readonly taille: number;
  /** taille × taille cells in row order: 1 dark, 0 light. */
  readonly modules: Uint8Array;
}

class Matrice {
  readonly modules: Uint8Array;
  readonly reserves: Uint8Array;
  constructor(readonly taille: number) {
    this.modules = new Uint8Array(taille * taille);
    this.reserves = new Uint8Array(taille * taille);
  }
  fixer(ligne: number, colonne: number, sombre: boolean): void {
    const i = ligne * this.taille + colonne;
    this.modules[i] = sombre ? 1 : 0;
    this.reserves[i] = 1;
  }
  reserver(ligne: number, colonne: number): void {
    this.reserves[ligne * this.taille + colonne] = 1;
  }
}

function dessinerReperes(m: Matrice): void {
  const n = m.taille;
  for (const [l0, c0] of [
    [0, 0],
    [0, n - 7],
    [n - 7, 0],
  ]) {
    for (let dl = -1; dl <= 7; dl++) {
      for (let dc = -1; dc <= 7; dc++) {
        const l = l0 + dl;
        const c = c0 + dc;
        if (l < 0 || l >= n || c < 0 || c >= n) continue;
        const dansCarre = dl >= 0 && dl <= 6 && dc >= 0 && dc <= 6;
        const bord = dl === 0 || dl === 6 || dc === 0 || dc === 6;
        const centre = dl >= 2 && dl <= 4 && dc >= 2 && dc <= 4;
        m.fixer(l, c, dansCarre && (bord || centre));
      }
    }
  }
}

function dessinerMotifsFixes(m: Matrice, v: VersionQr): void {
  const n = m.taille;
  dessinerReperes(m);
  for (let i = 8; i <= n - 9; i++) {
    m.fixer(6, i, i % 2 === 0);
    m.fixer(i, 6, i % 2 === 0);
  }
  for (const l of v.alignements) {
    for (const c of v.alignements) {
      if ((l === 6 && c === 6) || (l === 6 && c === n - 7) || (l === n - 7 && c === 6)) continue;
      for (let dl = -2; dl <= 2; dl++) {
        for (let dc = -2; dc <= 2; dc++) {
          const anneau = Math.max(Math.abs(dl), Math.abs(dc));
          m.fixer(l + dl, c + dc, anneau !== 1);
        }
      }
    }
  }
  m.fixer(n - 8, 8, true);
  for (let i = 0; i <= 8; i++) {
    if (i === 6) continue;
    m.reserver(8, i);
    m.reserver(i, 8);
  }
  for (let i = n - 8; i < n; i++) {
    m.reserver(8, i);
    m.reserver(i, 8);
  }
  const motVersion = MOTS_VERSION[v.version];
  if (motVersion !== undefined) {
    for (let i = 0; i < 18; i++) {
      const bit = ((motVersion >> i) & 1) === 1;
      const a = Math.floor(i / 3);
      const b = n - 11 + (i % 3);
      m.fixer(a, b, bit);
      m.fixer(b, a, bit);
    }
  }
}

/** Right-to-left column pairs in a zigzag, every free cell a bit (0 once exhausted), mask 0. */
function placerDonnees(m: Matrice, sequence: Uint8Array): void {
  const n = m.taille;
  const totalBits = sequence.length * 8;
  let bit = 0;
  let montant = true;
  for (let droite = n - 1; droite >= 1; droite -= 2) {
    if (droite === 6) droite = 5;
    for (let pas = 0; pas < n; pas++) {
      const ligne = montant ? n - 1 - pas : pas;
      for (let j = 0; j < 2; j++) {
        const colonne = droite - j;
        const i = ligne * n + colonne;
        if (m.reserves[i]) continue;
        let sombre = false;
        if (bit < totalBits) sombre = ((sequence[bit >> 3] >> (7 - (bit & 7))) & 1) === 1;
        bit++;
        if ((ligne + colonne) % 2 === 0) sombre = !sombre;
        m.modules[i] = sombre ? 1 : 0;
      }
    }
    montant = !montant;
  }
}

function ecrireFormat(m: Matrice): void {
  const n = m.taille;
  const bitFormat = (i: number) => ((MOT_FORMAT >> i) & 1) === 1;
  for (let i = 0; i <= 5; i++) m.fixer(i, 8, bitFormat(i));
  m.fixer(7, 8, bitFormat(6));
  m.fixer(8, 8, bitFormat(7));
  for (let i = 8; i <= 14; i++) m.fixer(n - 15 + i, 8, bitFormat(i));
  for (let i = 0; i <= 7; i++) m.fixer(8, n - 1 - i, bitFormat(i));
  m.fixer(8, 7, bitFormat(8));
  for (let i = 9; i <= 14; i++) m.fixer(8, 14 - i, bitFormat(i));
}

/** The symbol of a text's UTF-8 bytes (cut to the version's capacity). */
export function encoderQr(texte: string): SymboleQr {
  const octets = new TextEncoder().encode(texte);
  const v = choisirVersion(octets.length);
  const m = new Matrice(v.taille);
  dessinerMotifsFixes(m, v);
  placerDonnees(m, sequenceFinale(motsDonnees(octets, v), v));
  ecrireFormat(m);
  return { version: v.version, taille: v.taille, modules: m.modules };
}

// ---------------------------------------------------------------------------------------------
// SVG

/** The SVG document: a 4-module quiet zone, a white ground and one unit square per dark module. */
export function svgQr(symbole: SymboleQr, pixels: number): string {
  const cote = symbole.taille + 2 * ZONE_CALME;
  const carres: string[] = [];
  for (let l = 0; l < symbole.taille; l++) {
    for (let c = 0; c < symbole.taille; c++) {
      if (symbole.modules[l * symbole.taille + c])
        carres.push(`M${c + ZONE_CALME},${l + ZONE_CALME}h1v1h-1z`);
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${pixels}" height="${pixels}" ` +
    `viewBox="0 0 ${cote} ${cote}" shape-rendering="crispEdges">` +
    `<rect width="${cote}" height="${cote}" fill="#FFFFFF"/>` +
    `<path d="${carres.join('')}" fill="#111318"/></svg>`
  );
}

/**
 * The QR Code of a text as "data:image/svg+xml;charset=utf-8,{SVG}". Any value is taken as
 * text (none as the empty text); beyond 192 UTF-8 bytes the text is cut. Never fails.
 */
export function qrCodeSvg(texte: unknown, pixels: number = TAILLE_QR_DEFAUT): string {
  const t = texte === null || texte === undefined ? '' : String(texte);
  const taille = Number.isFinite(pixels) && pixels > 0 ? pixels : TAILLE_QR_DEFAUT;
  return 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svgQr(encoderQr(t), taille));
}
