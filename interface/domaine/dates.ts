// Business dates are "JJ/MM/AAAA" texts. This file holds their validation, the check and the
// mask applied while a date is typed, the ISO conversions, and the month grid of the calendar.

export const MESSAGE_FORMAT_DATE = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
export const MESSAGE_MOIS = 'Le mois doit être compris entre 01 et 12.';
export const MESSAGE_ANNEE = "L'année doit être comprise entre 1900 et 2100.";
export const MESSAGE_JOUR = 'Le jour doit être compris entre 01 et 31.';
export const MESSAGE_DATE_OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';

export function messageDateInexistante(texte: string): string {
  return `La date ${texte} n'existe pas dans le calendrier.`;
}

export const ANNEE_MIN_DATE = 1900;
export const ANNEE_MAX_DATE = 2100;
export const LONGUEUR_DATE = 10;

export type ResultatDate =
  | { readonly valide: true; readonly iso: string }
  | { readonly valide: false; readonly erreur: string };

export type ResultatSaisieDate =
  { readonly valide: true } | { readonly valide: false; readonly erreur: string };

const FORME_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;
const DEBUT_ISO = /^(\d{4})-(\d{2})-(\d{2})/;

function deuxChiffres(valeur: number): string {
  return String(valeur).padStart(2, '0');
}

export function joursDansMois(annee: number, mois: number): number {
  return new Date(Date.UTC(annee, mois, 0)).getUTCDate() || 0;
}

function jourExiste(jour: number, mois: number, annee: number): boolean {
  // Date.UTC maps years 0..99 to 1900..1999; the years checked here are 1900..2100.
  return jour >= 1 && jour <= joursDansMois(annee, mois);
}

/** Full validation of a date text; a valid date yields its ISO form "AAAA-MM-JJ". */
export function validerDate(texte: string): ResultatDate {
  const propre = texte.trim();
  const m = FORME_DATE.exec(propre);
  if (!m) return { valide: false, erreur: MESSAGE_FORMAT_DATE };
  const [, jj, mm, aaaa] = m;
  const mois = Number(mm);
  const annee = Number(aaaa);
  if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGE_MOIS };
  if (annee < ANNEE_MIN_DATE || annee > ANNEE_MAX_DATE) {
    return { valide: false, erreur: MESSAGE_ANNEE };
  }
  if (!jourExiste(Number(jj), mois, annee)) {
    return { valide: false, erreur: messageDateInexistante(propre) };
  }
  return { valide: true, iso: `${aaaa}-${mm}-${jj}` };
}

/**
 * The check run after every change of a date field: a partial text only gets the day and month
 * messages; a text of full length is validated in full.
 */
export function verifierDateSaisie(texte: string, obligatoire: boolean): ResultatSaisieDate {
  const propre = texte.trim();
  if (propre === '') {
    return obligatoire ? { valide: false, erreur: MESSAGE_DATE_OBLIGATOIRE } : { valide: true };
  }
  // At full length the full validation speaks alone: 00/05/2026 gets the calendar message.
  if (propre.length === LONGUEUR_DATE) {
    const resultat = validerDate(propre);
    return resultat.valide ? { valide: true } : resultat;
  }
  const chiffres = texte.replace(/\D/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { valide: false, erreur: MESSAGE_JOUR };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGE_MOIS };
  }
  return { valide: true };
}

/** Full validation on leaving a date field: an empty field only fails when required. */
export function validerDateSortie(texte: string, obligatoire: boolean): ResultatSaisieDate {
  if (texte.trim() === '') {
    return obligatoire ? { valide: false, erreur: MESSAGE_DATE_OBLIGATOIRE } : { valide: true };
  }
  const resultat = validerDate(texte);
  return resultat.valide ? { valide: true } : resultat;
}

/** "AAAA-MM-JJ…" to "JJ/MM/AAAA"; a text that does not start with an ISO date is returned as is. */
export function isoVersDate(texte: string): string {
  const m = DEBUT_ISO.exec(texte);
  return m ? `${m[3]}/${m[2]}/${m[1]}` : texte;
}

/** Mask applied to every change of a date input: slashes appear as the digits arrive. */
export function masquerDate(brut: string): string {
  const propre = brut.trim();
  if (DEBUT_ISO.test(propre)) return isoVersDate(propre);
  const chiffres = brut.replace(/\D/g, '').slice(0, 8);
  if (chiffres.length <= 2) return chiffres;
  if (chiffres.length <= 4) return `${chiffres.slice(0, 2)}/${chiffres.slice(2)}`;
  return `${chiffres.slice(0, 2)}/${chiffres.slice(2, 4)}/${chiffres.slice(4)}`;
}

/** A local calendar date as "JJ/MM/AAAA". */
export function formaterDate(d: Date): string {
  const annee = String(d.getFullYear()).padStart(4, '0');
  return `${deuxChiffres(d.getDate())}/${deuxChiffres(d.getMonth() + 1)}/${annee}`;
}

/** Today's local date as "JJ/MM/AAAA". */
export function aujourdhui(maintenant: Date = new Date()): string {
  return formaterDate(maintenant);
}

/** The date made of a day, a month (1 to 12) and a year, zero-padded. */
export function composerDate(jour: number, mois: number, annee: number): string {
  return `${deuxChiffres(jour)}/${deuxChiffres(mois)}/${String(annee).padStart(4, '0')}`;
}

/** The characters to select for a caret position: the day, the month or the year. */
export function segmentDate(position: number): { readonly debut: number; readonly fin: number } {
  if (position <= 2) return { debut: 0, fin: 2 };
  if (position <= 5) return { debut: 3, fin: 5 };
  return { debut: 6, fin: 10 };
}

// ---------------------------------------------------------------------------------------------
// Calendar

export const ANNEE_MIN_CALENDRIER = 1920;
export const ANNEE_MAX_CALENDRIER = 2050;
export const PAS_DECENNIE = 10;
/** Two touch ends closer than this make a double tap. */
export const DELAI_DOUBLE_TAP_MS = 320;

export const NOMS_MOIS = [
  'Janvier',
  'Février',
  'Mars',
  'Avril',
  'Mai',
  'Juin',
  'Juillet',
  'Août',
  'Septembre',
  'Octobre',
  'Novembre',
  'Décembre',
] as const;

export const INITIALES_JOURS = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'] as const;

/** Years offered by the calendar's year list. */
export function anneesCalendrier(): number[] {
  const annees: number[] = [];
  for (let a = ANNEE_MIN_CALENDRIER; a <= ANNEE_MAX_CALENDRIER; a++) annees.push(a);
  return annees;
}

export function borneAnneeCalendrier(annee: number): number {
  return Math.min(ANNEE_MAX_CALENDRIER, Math.max(ANNEE_MIN_CALENDRIER, annee));
}

export interface MoisAffiche {
  /** 1 to 12. */
  readonly mois: number;
  readonly annee: number;
}

/** The month the calendar opens on: the field's valid date, else the current month. */
export function moisInitialCalendrier(valeur: string, maintenant: Date = new Date()): MoisAffiche {
  const resultat = validerDate(valeur);
  if (resultat.valide) {
    const [annee, mois] = resultat.iso.split('-').map(Number);
    return { mois, annee: borneAnneeCalendrier(annee) };
  }
  return { mois: maintenant.getMonth() + 1, annee: borneAnneeCalendrier(maintenant.getFullYear()) };
}

/** Monday-first grid of a month: the empty cells before the 1st, then the day numbers. */
export function grilleMois(mois: number, annee: number): { vides: number; jours: number } {
  const jourSemaine = new Date(Date.UTC(annee, mois - 1, 1)).getUTCDay(); // 0 = Sunday
  return { vides: (jourSemaine + 6) % 7, jours: joursDansMois(annee, mois) };
}

/** The day of the displayed month equal to the field's valid date, or null. */
export function jourSelectionne(valeur: string, affiche: MoisAffiche): number | null {
  const resultat = validerDate(valeur);
  if (!resultat.valide) return null;
  const [annee, mois, jour] = resultat.iso.split('-').map(Number);
  return annee === affiche.annee && mois === affiche.mois ? jour : null;
}
