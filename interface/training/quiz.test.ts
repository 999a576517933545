import { describe, expect, it } from 'vitest';
import { MODULES, type DefinitionModule } from '../domaine/catalogue';
import {
  MESSAGE_EVALUATION_INCOMPLETE,
  corrigerEvaluation,
  diplomeDebloque,
  progressionApprenant,
  questionsModule,
  type ProgressionModule,
  type Reponses,
} from './quiz';

const module1 = MODULES[0];
// 14 March 2026, 10:00 local time; the clock's last four digits are fixed by the date.
const lundi = new Date(2026, 2, 14, 10, 0, 0, 0);
const mardi = new Date(2026, 2, 17, 9, 30, 0, 0);
const chiffres = (d: Date) => String(d.getTime()).slice(-4);

/** Answers with the first `bonnes` questions right and the others wrong. */
function reponses(module: DefinitionModule, bonnes: number): Reponses {
  return Object.fromEntries(
    questionsModule(module).map((q, i) => [
      q.id,
      i < bonnes ? q.bonneIndex : (q.bonneIndex + 1) % 3,
    ]),
  );
}

function corriger(bonnes: number, stocke?: ProgressionModule, maintenant = lundi) {
  const issue = corrigerEvaluation({
    module: module1,
    apprenant: 'Awa Diop',
    reponses: reponses(module1, bonnes),
    stocke,
    maintenant,
  });
  if (!issue.ok) throw new Error(issue.message);
  return issue;
}

describe('questions of a module', () => {
  it('builds the five fixed questions from the catalogue', () => {
    const q = questionsModule(module1);
    expect(q.map((x) => x.id)).toEqual(['q1', 'q2', 'q3', 'q4', 'q5']);
    expect(q[0].enonce).toBe(`Quel objet métier principal gère le module « ${module1.nom} » ?`);
    expect(q[0].options[0]).toBe('Contrat gardiennage');
    expect(q[1].options).toEqual([
      'Clé API distante',
      'N° contrat / facture',
      'Mot de passe serveur',
    ]);
    expect(q[2].options[1]).toBe(module1.documents[0].nom);
    expect(q.map((x) => x.bonneIndex)).toEqual([0, 1, 1, 0, 1]);
  });

  it.each([
    [
      'no mandatory field: the first field',
      [
        { cle: 'a', libelle: 'Libellé A', type: 'texte' },
        { cle: 'b', libelle: 'Libellé B', type: 'texte' },
      ],
      'Libellé A',
    ],
    [
      'a later mandatory field wins over the first one',
      [
        { cle: 'a', libelle: 'Libellé A', type: 'texte' },
        { cle: 'b', libelle: 'Libellé B', type: 'texte', obligatoire: true },
      ],
      'Libellé B',
    ],
    ['no field at all', [], 'Référence'],
  ] as const)('question 2 — %s', (_cas, champs, attendu) => {
    const module = { ...module1, champs, documents: [] } as DefinitionModule;
    const [, q2, q3] = questionsModule(module);
    expect(q2.options[1]).toBe(attendu);
    expect(q3.options[1]).toBe(`Document ${module1.nom} A4`);
  });
});

describe('marking an evaluation', () => {
  it('5/5 gives 20, "reussi", both dates today and the success message', () => {
    const issue = corriger(5);
    expect(issue.resultat).toEqual({
      id: 'Awa Diop::module1',
      apprenant_id: 'Awa Diop',
      module_id: 'module1',
      etat: 'reussi',
      note: 20,
      date_reussite: '14/03/2026',
      date_delivrance: '14/03/2026',
      reference: `CERT-SEC-MODULE1-${chiffres(lundi)}`,
    });
    expect(issue.message).toBe(
      `Évaluation réussie pour « ${module1.nom} » : 20/20 (5/5 bonnes réponses). Certificat officiel débloqué !`,
    );
  });

  it('3/5 gives 12, "en_cours", a reference, no dates and the failure message', () => {
    const issue = corriger(3);
    expect(issue.resultat.note).toBe(12);
    expect(issue.resultat.etat).toBe('en_cours');
    expect(issue.resultat.reference).toBe(`CERT-SEC-MODULE1-${chiffres(lundi)}`);
    expect(issue.resultat).not.toHaveProperty('date_reussite');
    expect(issue.resultat).not.toHaveProperty('date_delivrance');
    expect(issue.message).toBe(
      'Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.',
    );
  });

  it('a stored 16 then 8 keeps 16, "reussi" and the first dates, with the failure message', () => {
    const stocke = {
      note: 16,
      dateReussite: '02/03/2026',
      dateDelivrance: '02/03/2026',
      reference: 'CERT-SEC-MODULE1-0042',
    };
    const issue = corriger(2, stocke, mardi);
    expect(issue.resultat).toMatchObject({
      etat: 'reussi',
      note: 16,
      date_reussite: '02/03/2026',
      date_delivrance: '02/03/2026',
      reference: 'CERT-SEC-MODULE1-0042',
    });
    expect(issue.message).toBe(
      'Note obtenue : 8/20 (2/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.',
    );
  });

  it('a first 12 then 16 keeps the first reference and sets both dates on the day of the 16', () => {
    const premier = corriger(3, undefined, lundi).resultat;
    const stocke = progressionApprenant([premier], 'Awa Diop').module1;
    const second = corriger(4, stocke, mardi).resultat;
    expect(second).toMatchObject({
      etat: 'reussi',
      note: 16,
      reference: premier.reference,
      date_reussite: '17/03/2026',
      date_delivrance: '17/03/2026',
    });
  });

  it('refuses an evaluation with an unanswered question', () => {
    const incompletes = { ...reponses(module1, 5), q4: undefined };
    expect(
      corrigerEvaluation({
        module: module1,
        apprenant: 'Awa Diop',
        reponses: incompletes,
        stocke: undefined,
        maintenant: lundi,
      }),
    ).toEqual({ ok: false, message: MESSAGE_EVALUATION_INCOMPLETE });
  });
});

describe('progress of a learner', () => {
  it('keeps the learner’s rows and the values of the right kind only', () => {
    const lignes = [
      {
        apprenant_id: 'Awa Diop',
        module_id: 'module1',
        note: 16,
        reference: 'R1',
        date_reussite: '01/03/2026',
      },
      { apprenant_id: 'Awa Diop', module_id: 'module2', note: '20', reference: 7 },
      { apprenant_id: 'Moussa Ba', module_id: 'module3', note: 20 },
      { apprenant_id: 'Awa Diop', module_id: 4, note: 20 },
      null,
      'ligne abîmée',
    ];
    expect(progressionApprenant(lignes, 'Awa Diop')).toEqual({
      module1: { note: 16, reference: 'R1', dateReussite: '01/03/2026' },
      module2: {},
    });
  });

  it.each([
    ['four modules passed', [20, 16, 14, 20, 12], false],
    ['one module not attempted', [20, 20, 20, 20, undefined], false],
    ['five modules passed', [20, 16, 14, 20, 14], true],
  ])('diploma — %s', (_cas, notes, attendu) => {
    const progression = Object.fromEntries(MODULES.map((m, i) => [m.id, { note: notes[i] }]));
    expect(diplomeDebloque(MODULES, progression)).toBe(attendu);
  });

  it('gives no diploma without modules', () => {
    expect(diplomeDebloque([], {})).toBe(false);
  });
});
