// When automatic backups are due, what their files are called, and which older files go once a
// new backup has been written and read back: the newest backup of each of the 7 latest days,
// and of each of the 4 latest weeks before those days.

/** Every automatic backup: "sauvegarde-auto-2026-12-14_21-30-05.riviro.json" (local time). */
const MOTIF_NOM = /^sauvegarde-auto-(\d{4})-(\d{2})-(\d{2})_(\d{2})-(\d{2})-(\d{2})\.riviro\.json$/;

export const JOURS_CONSERVES = 7;
export const SEMAINES_CONSERVEES = 4;
const HEURE_MS = 3_600_000;
/** A close-time backup only when the last one is older than this. */
export const ECART_FERMETURE_MS = HEURE_MS;
/** After a failed attempt, the next daily try waits this long. */
export const ECART_APRES_ECHEC_MS = HEURE_MS;
/** Older than this, the dashboard warns. */
export const AGE_ALERTE_MS = 7 * 24 * HEURE_MS;

const deux = (n: number) => String(n).padStart(2, '0');

export function nomSauvegardeAuto(d: Date): string {
  return (
    `sauvegarde-auto-${d.getFullYear()}-${deux(d.getMonth() + 1)}-${deux(d.getDate())}_` +
    `${deux(d.getHours())}-${deux(d.getMinutes())}-${deux(d.getSeconds())}.riviro.json`
  );
}

/** The local instant a name carries, or null for any other file. */
export function dateSauvegardeAuto(nom: string): Date | null {
  const m = MOTIF_NOM.exec(nom);
  if (!m) return null;
  const [a, mo, j, h, mi, s] = m.slice(1).map(Number);
  const d = new Date(a, mo - 1, j, h, mi, s);
  return d.getMonth() === mo - 1 && d.getDate() === j && d.getHours() === h ? d : null;
}

function jourLocal(d: Date): string {
  return `${d.getFullYear()}-${deux(d.getMonth() + 1)}-${deux(d.getDate())}`;
}

/** The Monday (local) that starts the week of `d`, as a day key. */
function semaineLocale(d: Date): string {
  const lundi = new Date(d.getFullYear(), d.getMonth(), d.getDate());
  lundi.setDate(lundi.getDate() - ((lundi.getDay() + 6) % 7));
  return jourLocal(lundi);
}

/** The newest file of each group, groups taken newest first, at most `n`. */
function plusRecentParGroupe(
  fichiers: readonly { nom: string; date: Date }[],
  groupe: (d: Date) => string,
  n: number,
): { nom: string; date: Date }[] {
  const vus = new Map<string, { nom: string; date: Date }>();
  for (const f of fichiers) {
    const cle = groupe(f.date);
    const deja = vus.get(cle);
    if (!deja || f.date > deja.date) vus.set(cle, f);
  }
  return [...vus.values()].sort((a, b) => b.date.getTime() - a.date.getTime()).slice(0, n);
}

/** A file of the folder as the rotation sees it: its name, and whether it reads as a backup. */
export type FichierRotation = string | { nom: string; enveloppe?: boolean };

/** Files dated this far ahead of the clock still count as now (a clock set a little fast). */
const AVANCE_TOLEREE_MS = 5 * 60_000;

/**
 * The automatic backups to delete among the folder's files: among those that read as backups
 * (a file given by name alone does) and are not dated in the future, the newest of each of the
 * 7 latest days are kept, then the newest of each of the 4 latest weeks among the older files.
 * Files whose name is not an automatic backup's, files that do not read as backups and files
 * dated after `maintenant` take no slot and are never deleted.
 */
export function sauvegardesASupprimer(
  dossier: readonly FichierRotation[],
  maintenant: Date = new Date(),
): string[] {
  const limite = maintenant.getTime() + AVANCE_TOLEREE_MS;
  const fichiers = dossier.flatMap((f) => {
    const { nom, enveloppe } = typeof f === 'string' ? { nom: f, enveloppe: true } : f;
    const date = dateSauvegardeAuto(nom);
    return date && enveloppe !== false && date.getTime() <= limite ? [{ nom, date }] : [];
  });
  const quotidiennes = plusRecentParGroupe(fichiers, jourLocal, JOURS_CONSERVES);
  const gardees = new Set(quotidiennes.map((f) => f.nom));
  const plusAncienne = quotidiennes.at(-1)?.date;
  const anciennes = plusAncienne
    ? fichiers.filter((f) => !gardees.has(f.nom) && jourLocal(f.date) < jourLocal(plusAncienne))
    : [];
  for (const f of plusRecentParGroupe(anciennes, semaineLocale, SEMAINES_CONSERVEES)) {
    gardees.add(f.nom);
  }
  return fichiers.filter((f) => !gardees.has(f.nom)).map((f) => f.nom);
}

/** What the store remembers of automatic backups. */
export interface EtatSauvegardeAuto {
  /** The last backup written and read back. */
  derniere?: { le: string; fiches: number; nom: string };
  /** The last attempt, successful or not. */
  tentative?: { le: string; ok: boolean; raison?: string };
}

export type MotifSauvegardeAuto = 'quotidienne' | 'fermeture' | 'demandee';

/**
 * Whether an automatic backup is due now: the daily one when none succeeded today (local day)
 * and no attempt failed within the hour; the close-time one when the last success is older than
 * an hour; one asked for, always.
 */
export function sauvegardeDue(
  etat: EtatSauvegardeAuto,
  maintenant: Date,
  motif: MotifSauvegardeAuto,
): boolean {
  if (motif === 'demandee') return true;
  const derniere = etat.derniere ? new Date(etat.derniere.le) : null;
  if (motif === 'fermeture') {
    return !derniere || maintenant.getTime() - derniere.getTime() > ECART_FERMETURE_MS;
  }
  if (derniere && jourLocal(derniere) === jourLocal(maintenant)) return false;
  const t = etat.tentative;
  if (t && !t.ok && maintenant.getTime() - new Date(t.le).getTime() < ECART_APRES_ECHEC_MS) {
    return false;
  }
  return true;
}

/** The dashboard's state: to set up, fine, or a warning with its French reason. */
export type AlerteSauvegardeAuto =
  | { type: 'a-configurer' }
  | { type: 'ok'; texte: string }
  | { type: 'alerte'; texte: string; raison: string };

export function dateCourte(iso: string): string {
  const d = new Date(iso);
  return `${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${d.getFullYear()} à ${deux(d.getHours())}h${deux(d.getMinutes())}`;
}

export function texteDerniereSauvegarde(d: { le: string; fiches: number }): string {
  return `Dernière sauvegarde : ${dateCourte(d.le)} (${d.fiches} fiches)`;
}

export const TEXTE_AUCUNE_SAUVEGARDE = 'Aucune sauvegarde automatique pour le moment.';
export const RAISON_TROP_ANCIENNE = 'La dernière sauvegarde date de plus de 7 jours.';

export function alerteSauvegardeAuto(
  configuree: boolean,
  etat: EtatSauvegardeAuto,
  maintenant: Date,
): AlerteSauvegardeAuto {
  if (!configuree) return { type: 'a-configurer' };
  const texte = etat.derniere ? texteDerniereSauvegarde(etat.derniere) : TEXTE_AUCUNE_SAUVEGARDE;
  const t = etat.tentative;
  if (t && !t.ok) {
    return {
      type: 'alerte',
      texte,
      raison: `Échec de la sauvegarde automatique : ${t.raison ?? 'cause inconnue'}`,
    };
  }
  if (
    etat.derniere &&
    maintenant.getTime() - new Date(etat.derniere.le).getTime() > AGE_ALERTE_MS
  ) {
    return { type: 'alerte', texte, raison: RAISON_TROP_ANCIENNE };
  }
  return { type: 'ok', texte };
}
