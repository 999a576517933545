// Integers and amounts: how an entry field shows and reads them, and the money format used
// wherever an amount is shown (cards, lists, totals, documents, computed fields).

export const DEVISE_DEFAUT = 'FCFA';

const ESPACES = /[ \u00A0\u202F]/g;

/** Between groups of three digits: a narrow no-break space, as French typography wants. */
export const ESPACE_MILLIERS = '\u202F';
/** Between an amount and its currency: a no-break space. */
export const ESPACE_INSECABLE = '\u00A0';

/** Digits of a non-negative integer grouped by three from the right, never broken apart. */
export function grouperMilliers(entier: number): string {
  const chiffres = Number.isSafeInteger(entier) ? String(entier) : BigInt(entier).toString();
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, ESPACE_MILLIERS);
}

function texteNormalise(texte: string): string {
  return texte.replace(ESPACES, '').replace(',', '.');
}

function estVide(valeur: unknown): boolean {
  return valeur === undefined || valeur === null || valeur === '';
}

/**
 * The text an "entier" or "montant" entry field shows for a stored value: plain while the
 * field has focus, else the integer part grouped by three (a fraction is cut, not rounded).
 */
export function nombreAffiche(valeur: unknown, avecFocus: boolean): string {
  if (estVide(valeur)) return '';
  const texte = String(valeur);
  if (avecFocus) return texte;
  const normalise = texteNormalise(texte);
  const nombre = normalise.trim() === '' ? NaN : Number(normalise);
  if (!Number.isFinite(nombre)) return texte;
  return (nombre < 0 ? '-' : '') + grouperMilliers(Math.trunc(Math.abs(nombre)));
}

/**
 * The value an "entier" or "montant" entry field stores for what was typed: a number, or the
 * empty string when nothing readable is left. Only digits and "-" are kept, so 12,5 gives 125.
 */
export function lireNombreSaisi(texte: string): number | '' {
  const garde = texteNormalise(texte).replace(/[^\d-]/g, '');
  if (garde === '' || garde === '-') return '';
  const nombre = Number(garde);
  return Number.isFinite(nombre) ? nombre : '';
}

/**
 * What a focused "entier" or "montant" field shows for what was typed or pasted: the digits
 * it will store, with a minus sign only in front ("12,5" shows 125, "25 000 FCFA" 25000).
 */
export function texteNombreSaisi(texte: string): string {
  const garde = texteNormalise(texte).replace(/[^\d-]/g, '');
  return (garde.startsWith('-') ? '-' : '') + garde.replace(/-/g, '');
}

/** A value as a number for the money format: anything empty or unreadable counts as 0. */
function nombreMontant(valeur: unknown): number {
  if (typeof valeur === 'number') return Number.isFinite(valeur) ? valeur : 0;
  if (typeof valeur !== 'string' || valeur.trim() === '') return 0;
  const nombre = Number(valeur.trim());
  return Number.isFinite(nombre) ? nombre : 0;
}

/** "1 035 000 FCFA": rounded to the unit (halves upward), grouped by three, then the currency. */
export function formatMontant(valeur: unknown, devise: string = DEVISE_DEFAUT): string {
  const arrondi = Math.floor(nombreMontant(valeur) + 0.5);
  const signe = arrondi < 0 ? '-' : '';
  return `${signe}${grouperMilliers(Math.abs(arrondi))}${ESPACE_INSECABLE}${devise}`;
}
