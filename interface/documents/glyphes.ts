// Which characters a TrueType font can draw, read from its character map, and texts cut down to
// them. A character the font lacks (an emoji, a pictogram) would print as an empty box in a PDF;
// leaving it out reads better. Functions of bytes and values only.

/** Tells whether the font has a glyph for a code point. */
export type Couverture = (codePoint: number) => boolean;

function lecteur(octets: Uint8Array) {
  const vue = new DataView(octets.buffer, octets.byteOffset, octets.byteLength);
  return { u16: (i: number) => vue.getUint16(i), u32: (i: number) => vue.getUint32(i) };
}

/** Ranges [first, last] of code points with a glyph, from a format 4 subtable at `debut`. */
function plagesFormat4(octets: Uint8Array, debut: number): [number, number][] {
  const { u16 } = lecteur(octets);
  const segments = u16(debut + 6) / 2;
  const fins = debut + 14;
  const departs = fins + 2 * segments + 2;
  const deltas = departs + 2 * segments;
  const decalages = deltas + 2 * segments;
  const plages: [number, number][] = [];
  for (let s = 0; s < segments; s += 1) {
    const fin = u16(fins + 2 * s);
    const depart = u16(departs + 2 * s);
    const delta = u16(deltas + 2 * s);
    const decalage = u16(decalages + 2 * s);
    for (let c = depart; c <= fin && c !== 0xffff; c += 1) {
      let glyphe: number;
      if (decalage === 0) glyphe = (c + delta) & 0xffff;
      else {
        const position = decalages + 2 * s + decalage + 2 * (c - depart);
        glyphe = position + 1 < octets.length ? u16(position) : 0;
        if (glyphe !== 0) glyphe = (glyphe + delta) & 0xffff;
      }
      if (glyphe === 0) continue;
      const derniere = plages.at(-1);
      if (derniere && derniere[1] === c - 1) derniere[1] = c;
      else plages.push([c, c]);
    }
  }
  return plages;
}

function plagesFormat12(octets: Uint8Array, debut: number): [number, number][] {
  const { u32 } = lecteur(octets);
  const groupes = u32(debut + 12);
  const plages: [number, number][] = [];
  for (let g = 0; g < groupes; g += 1) {
    plages.push([u32(debut + 16 + 12 * g), u32(debut + 20 + 12 * g)]);
  }
  return plages;
}

/**
 * The coverage of a TrueType font from its bytes: its Unicode character map (format 12 when
 * present, else format 4). A font without a readable map covers everything, so that nothing is
 * ever left out on a guess.
 */
export function couvertureDePolice(octets: Uint8Array): Couverture {
  try {
    const { u16, u32 } = lecteur(octets);
    let cmap = -1;
    for (let t = 0; t < u16(4); t += 1) {
      const entree = 12 + 16 * t;
      if (String.fromCharCode(...octets.subarray(entree, entree + 4)) === 'cmap') {
        cmap = u32(entree + 8);
      }
    }
    if (cmap < 0) return () => true;
    let plages: [number, number][] | null = null;
    for (let e = 0; e < u16(cmap + 2); e += 1) {
      const plateforme = u16(cmap + 4 + 8 * e);
      const encodage = u16(cmap + 6 + 8 * e);
      const debut = cmap + u32(cmap + 8 + 8 * e);
      const format = u16(debut);
      const unicode = plateforme === 0 || (plateforme === 3 && (encodage === 1 || encodage === 10));
      if (!unicode) continue;
      if (format === 12) plages = plagesFormat12(octets, debut);
      else if (format === 4 && !plages) plages = plagesFormat4(octets, debut);
    }
    if (!plages) return () => true;
    const trouvees = plages;
    return (code) => {
      let bas = 0;
      let haut = trouvees.length - 1;
      while (bas <= haut) {
        const milieu = (bas + haut) >> 1;
        const [premier, dernier] = trouvees[milieu];
        if (code < premier) haut = milieu - 1;
        else if (code > dernier) bas = milieu + 1;
        else return true;
      }
      return false;
    };
  } catch {
    return () => true;
  }
}

const ASCII_IMPRIMABLE = /^[\n\r\t\x20-\x7e]*$/;

/**
 * The text without the characters the font cannot draw: control characters (line breaks) are
 * kept, a missing narrow no-break space becomes a no-break space, another missing space-like
 * character a plain space,
 * anything else missing is left out.
 */
export function texteDessinable(texte: string, couvre: Couverture): string {
  if (ASCII_IMPRIMABLE.test(texte)) return texte;
  let resultat = '';
  for (const caractere of texte) {
    const code = caractere.codePointAt(0)!;
    if (code < 0x20 || couvre(code)) resultat += caractere;
    // A narrow no-break space (between thousands) stays unbreakable as a no-break space.
    else if ((code === 0x202f || code === 0x2007) && couvre(0xa0)) resultat += '\u00A0';
    else if (/\s/.test(caractere)) resultat += ' ';
  }
  return resultat;
}

function estObjetSimple(valeur: unknown): valeur is Record<string, unknown> {
  if (typeof valeur !== 'object' || valeur === null) return false;
  const prototype = Object.getPrototypeOf(valeur);
  return prototype === Object.prototype || prototype === null;
}

// Definition members whose value is a function returning content drawn on every page.
const FONCTIONS_DE_CONTENU = new Set(['header', 'footer', 'background']);

/**
 * A copy of a PDF definition whose every text holds only characters the font can draw. Pictures
 * (members named "image") are left as they are, and so are functions, except the header, footer
 * and background, whose content is cut down when they run.
 */
export function definitionDessinable<T>(definition: T, couvre: Couverture): T {
  const nettoyer = (valeur: unknown, cle?: string): unknown => {
    if (typeof valeur === 'string')
      return cle === 'image' ? valeur : texteDessinable(valeur, couvre);
    if (typeof valeur === 'function') {
      if (!cle || !FONCTIONS_DE_CONTENU.has(cle)) return valeur;
      return (...args: unknown[]) => nettoyer((valeur as (...a: unknown[]) => unknown)(...args));
    }
    if (Array.isArray(valeur)) return valeur.map((element) => nettoyer(element));
    if (estObjetSimple(valeur)) {
      const copie: Record<string, unknown> = {};
      for (const [k, v] of Object.entries(valeur)) copie[k] = nettoyer(v, k);
      return copie;
    }
    return valeur;
  };
  return nettoyer(definition) as T;
}
