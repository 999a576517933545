// Invoice and credit-note numbers: "FAC-2027-0001", "AV-2027-0001". One counter per series and
// year; the next number is one above both the counter and the highest number already present
// for that series and year, so a counter read from an older copy can never hand out a number
// that some record already holds.

export type Serie = 'FAC' | 'AV';

export const CHIFFRES_RANG = 4;

/** Counters by series, then by year ("2027"): the last rank given. */
export type Compteurs = Record<Serie, Record<string, number>>;

export function numeroFormate(serie: Serie, annee: number, rang: number): string {
  return `${serie}-${annee}-${String(rang).padStart(CHIFFRES_RANG, '0')}`;
}

const FORME = /^(FAC|AV)-(\d{4})-(\d+)$/;

export function lireNumero(numero: unknown): { serie: Serie; annee: number; rang: number } | null {
  if (typeof numero !== 'string') return null;
  const m = FORME.exec(numero);
  if (!m) return null;
  const rang = Number(m[3]);
  if (!Number.isSafeInteger(rang) || rang < 1) return null;
  return { serie: m[1] as Serie, annee: Number(m[2]), rang };
}

/** Stored counters laid over empty ones; anything malformed counts as never used. */
export function lireCompteurs(valeur: unknown): Compteurs {
  const compteurs: Compteurs = { FAC: {}, AV: {} };
  if (typeof valeur !== 'object' || valeur === null) return compteurs;
  for (const serie of ['FAC', 'AV'] as const) {
    const parAnnee = (valeur as Record<string, unknown>)[serie];
    if (typeof parAnnee !== 'object' || parAnnee === null) continue;
    for (const [annee, rang] of Object.entries(parAnnee as Record<string, unknown>)) {
      if (/^\d{4}$/.test(annee) && Number.isSafeInteger(rang) && (rang as number) > 0) {
        compteurs[serie][annee] = rang as number;
      }
    }
  }
  return compteurs;
}

/** The highest rank of a series and year among existing numbers. */
export function rangMaximal(numeros: Iterable<string>, serie: Serie, annee: number): number {
  let max = 0;
  for (const numero of numeros) {
    const lu = lireNumero(numero);
    if (lu && lu.serie === serie && lu.annee === annee && lu.rang > max) max = lu.rang;
  }
  return max;
}

/**
 * The next `nombre` numbers of a series and year, and the counters that record them. Nothing
 * is mutated.
 */
export function numerosSuivants(
  compteurs: Compteurs,
  serie: Serie,
  annee: number,
  existants: Iterable<string>,
  nombre: number,
): { numeros: string[]; compteurs: Compteurs } {
  const cle = String(annee);
  const depart = Math.max(compteurs[serie][cle] ?? 0, rangMaximal(existants, serie, annee));
  const numeros = Array.from({ length: nombre }, (_, i) =>
    numeroFormate(serie, annee, depart + i + 1),
  );
  return {
    numeros,
    compteurs: {
      ...compteurs,
      [serie]: { ...compteurs[serie], [cle]: depart + nombre },
    },
  };
}
