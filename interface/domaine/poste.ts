// The invoicing post: the one database that gives invoice and credit-note numbers. Its code is
// written on every invoice it numbers. A database whose invoices carry another code (received
// from the invoicing post by a package, or restored from its backup) only reads them, until the
// user deliberately makes it the invoicing post in the other's place.

import type { Facture } from './factures';

export interface EtatPoste {
  /** This database may number, record payments, credit and remind. */
  readonly autorise: boolean;
  /** The code found on the invoices when it is not this database's. */
  readonly codeAutre: string | null;
  readonly message: string;
}

export const MESSAGE_POSTE_AUTRE =
  'Les factures de cette base ont été numérotées sur un autre poste : facturez, encaissez et relancez depuis ce poste de facturation.';

/** The code found most often among the invoices, other than `code`. */
function codeDominant(factures: readonly Facture[], code: string | null): string | null {
  const nombres = new Map<string, number>();
  for (const f of factures) {
    if (f.emetteur !== code) nombres.set(f.emetteur, (nombres.get(f.emetteur) ?? 0) + 1);
  }
  let meilleur: string | null = null;
  let max = 0;
  for (const [c, nb] of nombres) {
    if (nb > max) {
      meilleur = c;
      max = nb;
    }
  }
  return meilleur;
}

/** Whether this database (code `code`, null before its first number) is the invoicing post. */
export function etatPoste(code: string | null, factures: readonly Facture[]): EtatPoste {
  const autre = codeDominant(factures, code);
  if (autre === null) return { autorise: true, codeAutre: null, message: '' };
  return { autorise: false, codeAutre: autre, message: MESSAGE_POSTE_AUTRE };
}

/** A new post code: "POSTE-" and eight upper-case hexadecimal digits of a random identifier. */
export function nouveauCodePoste(uuid: string): string {
  return 'POSTE-' + uuid.replace(/-/g, '').slice(0, 8).toUpperCase();
}
