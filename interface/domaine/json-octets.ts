// Compact JSON written straight into UTF-8 bytes, piece by piece: the bytes are those of
// `new TextEncoder().encode(JSON.stringify(valeur))`, without ever holding the whole text. A
// store of tens of thousands of records makes a text of tens of millions of characters, which
// then costs as much again to encode; each record's text encoded on its own is much cheaper.

const TAILLE_INITIALE = 1 << 20;

/** A growing buffer of UTF-8 bytes. */
export class EcrivainOctets {
  private octets: Uint8Array<ArrayBuffer>;
  private pos = 0;
  private readonly encodeur = new TextEncoder();

  constructor(taille: number = TAILLE_INITIALE) {
    this.octets = new Uint8Array(Math.max(16, taille));
  }

  /** Appends the text's UTF-8 bytes (at most three per UTF-16 unit). */
  texte(t: string): void {
    const max = t.length * 3;
    if (this.octets.length - this.pos < max) this.agrandir(max);
    this.pos += this.encodeur.encodeInto(t, this.octets.subarray(this.pos)).written;
  }

  private agrandir(besoin: number): void {
    let taille = this.octets.length * 2;
    while (taille - this.pos < besoin) taille *= 2;
    const nouveaux = new Uint8Array(taille);
    nouveaux.set(this.octets.subarray(0, this.pos));
    this.octets = nouveaux;
  }

  /** The bytes written, in a buffer of their exact size. */
  resultat(): Uint8Array<ArrayBuffer> {
    return this.octets.slice(0, this.pos);
  }
}

/**
 * Writes `JSON.stringify(valeur)`'s bytes: down to `profondeur` levels, an array's elements
 * and a plain object's members are written one by one, and each in one piece below that.
 * Members that JSON leaves out (undefined, functions, symbols) are left out, and such array
 * elements become null, as `JSON.stringify` does.
 */
export function ecrireJson(w: EcrivainOctets, valeur: unknown, profondeur = 2): void {
  if (profondeur > 0 && Array.isArray(valeur) && !aToJson(valeur)) {
    w.texte('[');
    for (let i = 0; i < valeur.length; i += 1) {
      if (i > 0) w.texte(',');
      ecrireJson(w, valeur[i], profondeur - 1);
    }
    w.texte(']');
    return;
  }
  if (profondeur > 0 && objetSimple(valeur)) {
    w.texte('{');
    let premier = true;
    for (const cle of Object.keys(valeur)) {
      const v = valeur[cle];
      if (!representable(v)) continue;
      w.texte(`${premier ? '' : ','}${JSON.stringify(cle)}:`);
      premier = false;
      ecrireJson(w, v, profondeur - 1);
    }
    w.texte('}');
    return;
  }
  w.texte(JSON.stringify(valeur) ?? 'null');
}

function aToJson(v: object): boolean {
  return typeof (v as { toJSON?: unknown }).toJSON === 'function';
}

/** An object JSON writes member by member: no `toJSON`, plain or null prototype. */
function objetSimple(v: unknown): v is Record<string, unknown> {
  if (typeof v !== 'object' || v === null || aToJson(v)) return false;
  const proto: unknown = Object.getPrototypeOf(v);
  return proto === Object.prototype || proto === null;
}

/** Whether JSON writes the member at all (it leaves out undefined, functions and symbols). */
function representable(v: unknown): boolean {
  return v !== undefined && typeof v !== 'function' && typeof v !== 'symbol';
}

/** The UTF-8 bytes of `JSON.stringify(valeur)`, written piece by piece (see `ecrireJson`). */
export function octetsJson(valeur: unknown, profondeur = 2): Uint8Array<ArrayBuffer> {
  const w = new EcrivainOctets();
  ecrireJson(w, valeur, profondeur);
  return w.resultat();
}
