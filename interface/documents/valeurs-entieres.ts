// Cell texts of a document that must never break across lines: an amount ("5 000 000 FCFA"),
// a number grouped by three, a date ("14/12/2026", with its time) and a reference
// ("SEC-CTR-2026-014"). Cell texts come formatted, so they are recognised by their shape;
// the preview and the printable page keep them on one line and let the other columns wrap.

const ESPACE = '[ \\u00A0\\u202F]';
const NOMBRE = new RegExp(
  `^[-+]?\\d{1,3}(?:${ESPACE}\\d{3})*(?:[,.]\\d+)?(?:${ESPACE}?(?:%|[A-Z€$£]{1,5}))?$`,
  'u',
);
const DATE = /^\d{2}\/\d{2}\/\d{4}(?:,? \d{2}:\d{2}(?::\d{2})?)?$/;
// Letters and digits joined by dashes, slashes, dots or underscores, with at least one digit.
const REFERENCE = /^(?=[^\s]*\d)[\p{L}\d]+(?:[-/._][\p{L}\d]+)+$/u;
const LONGUEUR_MAX = 40;

/** Whether a cell's text is an amount, a date or a reference, kept whole on one line. */
export function valeurEntiere(texte: string): boolean {
  const t = texte.trim();
  if (t === '' || t.length > LONGUEUR_MAX) return false;
  return NOMBRE.test(t) || DATE.test(t) || REFERENCE.test(t);
}
