import { describe, expect, it } from 'vitest';
import {
  alerteSauvegardeAuto,
  dateSauvegardeAuto,
  nomSauvegardeAuto,
  sauvegardeDue,
  sauvegardesASupprimer,
} from './sauvegarde-auto-calendrier';

const JOUR = 24 * 3_600_000;

describe('automatic backup names', () => {
  it('carry the local date and time and read back; other files are not backups', () => {
    const d = new Date(2026, 11, 4, 9, 5, 7);
    expect(nomSauvegardeAuto(d)).toBe('sauvegarde-auto-2026-12-04_09-05-07.riviro.json');
    expect(dateSauvegardeAuto(nomSauvegardeAuto(d))).toEqual(d);
    for (const autre of [
      'sec-sauvegarde-1765000000000.riviro.json',
      'sauvegarde-auto-2026-02-30_09-05-07.riviro.json',
      'sauvegarde-auto-2026-12-04_09-05-07.riviro.json.tmp',
      'notes.txt',
    ]) {
      expect(dateSauvegardeAuto(autre)).toBeNull();
    }
  });
});

describe('rotation', () => {
  it('keeps 7 daily and 4 weekly backups over 60 days, deleting only after each new one', () => {
    // Two backups a day (at 9:00 in use, at 18:30 when closing) for 60 days.
    const debut = new Date(2026, 9, 1);
    let dossier: string[] = ['notes.txt'];
    for (let j = 0; j < 60; j += 1) {
      for (const [h, m] of [
        [9, 0],
        [18, 30],
      ]) {
        const nouveau = nomSauvegardeAuto(new Date(2026, 9, 1 + j, h, m));
        dossier.push(nouveau);
        const aSupprimer = sauvegardesASupprimer(dossier);
        // The file just written is never among the deleted, nor any other kind of file.
        expect(aSupprimer).not.toContain(nouveau);
        expect(aSupprimer).not.toContain('notes.txt');
        dossier = dossier.filter((n) => !aSupprimer.includes(n));
      }
    }
    const dates = dossier.flatMap((n) => dateSauvegardeAuto(n) ?? []).sort((a, b) => +b - +a);
    expect(dossier).toContain('notes.txt');
    expect(dates).toHaveLength(11);
    // The 7 latest days, each by its latest backup...
    const fin = new Date(debut.getTime() + 59 * JOUR);
    expect(dates.slice(0, 7).map((d) => [d.getDate(), d.getHours()])).toEqual(
      Array.from({ length: 7 }, (_, i) => [new Date(fin.getTime() - i * JOUR).getDate(), 18]),
    );
    // ...then one per week, Monday to Sunday, each the newest of its week.
    const semaines = dates.slice(7);
    for (const d of semaines) expect(d.getDay()).toBe(0);
    for (let i = 1; i < semaines.length; i += 1) {
      expect(Math.round((+semaines[i - 1] - +semaines[i]) / JOUR)).toBe(7);
    }
    expect(semaines[0] < dates[6]).toBe(true);
  });

  it('counts only readable backups of the past: look-alikes, damaged and future files take no slot', () => {
    const maintenant = new Date(2026, 11, 20, 12);
    // Nine genuine daily backups at 9:00, from the 11th to the 19th.
    const vraies = Array.from({ length: 9 }, (_, i) =>
      nomSauvegardeAuto(new Date(2026, 11, 11 + i, 9)),
    );
    const illisibles = [
      // Later the same day as five genuine ones: junk, empty, truncated, links...
      ...[15, 16, 17, 18, 19].map((j) => nomSauvegardeAuto(new Date(2026, 11, j, 20))),
      // ...and seven junk files dated 2030.
      ...Array.from({ length: 7 }, (_, i) => nomSauvegardeAuto(new Date(2030, 0, 1 + i, 9))),
    ];
    // A genuine-looking file from a clock set years ahead.
    const future = nomSauvegardeAuto(new Date(2030, 5, 1, 9));
    const dossier = [
      ...vraies.map((nom) => ({ nom, enveloppe: true })),
      ...illisibles.map((nom) => ({ nom, enveloppe: false })),
      { nom: future, enveloppe: true },
    ];
    const aSupprimer = sauvegardesASupprimer(dossier, maintenant);
    // The 13th to the 19th fill the days; the 11th and 12th share a week whose newest, the
    // 12th, is kept. Nothing unreadable or future is touched.
    expect(aSupprimer).toEqual([vraies[0]]);
    // Every later day still keeps the newest genuine backup of the day before.
    const lendemain = nomSauvegardeAuto(new Date(2026, 11, 20, 9));
    const apres = sauvegardesASupprimer(
      [...dossier, { nom: lendemain, enveloppe: true }],
      maintenant,
    );
    expect(apres).not.toContain(vraies.at(-1));
  });

  it('deletes nothing while fewer than 7 days are kept, whatever their age', () => {
    const vieilles = [0, 40, 90].map((j) => nomSauvegardeAuto(new Date(2026, 0, 1 + j, 12)));
    expect(sauvegardesASupprimer(vieilles)).toEqual([]);
  });
});

describe('schedule', () => {
  const maintenant = new Date(2026, 11, 14, 15, 0);
  const il = (ms: number) => new Date(maintenant.getTime() - ms).toISOString();
  const faite = (ms: number) => ({ derniere: { le: il(ms), fiches: 3, nom: 'x' } });
  it.each([
    ['daily, never made', {}, 'quotidienne', true],
    ['daily, made this morning', faite(6 * 3_600_000), 'quotidienne', false],
    ['daily, made yesterday evening', faite(20 * 3_600_000), 'quotidienne', true],
    [
      'daily, failed 20 minutes ago',
      { ...faite(2 * JOUR), tentative: { le: il(20 * 60_000), ok: false, raison: 'x' } },
      'quotidienne',
      false,
    ],
    [
      'daily, failed 2 hours ago',
      { ...faite(2 * JOUR), tentative: { le: il(2 * 3_600_000), ok: false, raison: 'x' } },
      'quotidienne',
      true,
    ],
    ['closing, last 30 minutes ago', faite(30 * 60_000), 'fermeture', false],
    ['closing, last 61 minutes ago', faite(61 * 60_000), 'fermeture', true],
    ['closing, never made', {}, 'fermeture', true],
    ['asked for, just made', faite(1000), 'demandee', true],
  ] as const)('%s', (_cas, etat, motif, due) => {
    expect(sauvegardeDue(etat, maintenant, motif)).toBe(due);
  });

  it('warns when the last backup is older than 7 days or the last attempt failed', () => {
    expect(alerteSauvegardeAuto(false, {}, maintenant)).toEqual({ type: 'a-configurer' });
    expect(alerteSauvegardeAuto(true, faite(6 * JOUR), maintenant)).toMatchObject({
      type: 'ok',
      texte: expect.stringMatching(
        /^Dernière sauvegarde\u00a0: 08\/12\/2026 à 15h00 \(3 fiches\)$/,
      ),
    });
    expect(alerteSauvegardeAuto(true, faite(8 * JOUR), maintenant)).toMatchObject({
      type: 'alerte',
      raison: 'La dernière sauvegarde date de plus de 7 jours.',
    });
    const echec = {
      ...faite(JOUR),
      tentative: { le: il(60_000), ok: false, raison: 'disque plein.' },
    };
    expect(alerteSauvegardeAuto(true, echec, maintenant)).toMatchObject({
      type: 'alerte',
      raison: 'Échec de la sauvegarde automatique : disque plein.',
    });
  });
});
