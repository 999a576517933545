// The module evaluations: five fixed questions built from a module's definition, marking out of
// 20, the best mark kept per learner and module, the certificate reference and the dates of
// first success. Pure: the screen reads and writes the results through the store.

import { APP, type DefinitionModule } from '../domaine/catalogue';
import { aujourdhui } from '../domaine/dates';

/** Pass mark, out of 20. */
export const SEUIL_REUSSITE = 14;
export const NOMBRE_QUESTIONS = 5;
export const POINTS_PAR_REPONSE = 4;

export const MESSAGE_EVALUATION_INCOMPLETE =
  "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.";

export interface QuestionQuiz {
  readonly id: string;
  readonly enonce: string;
  readonly options: readonly [string, string, string];
  readonly bonneIndex: number;
}

export type EtatFormation = 'reussi' | 'en_cours';

/** One record of table `formation`: a learner's best result in one module. */
export interface ResultatFormation {
  readonly id: string;
  readonly apprenant_id: string;
  readonly module_id: string;
  readonly etat: EtatFormation;
  readonly note: number;
  readonly date_reussite?: string;
  readonly date_delivrance?: string;
  readonly reference: string;
}

/** What the screen keeps of a stored result. */
export interface ProgressionModule {
  readonly note?: number;
  readonly dateReussite?: string;
  readonly dateDelivrance?: string;
  readonly reference?: string;
}

export type Progression = Readonly<Record<string, ProgressionModule>>;

// ---------------------------------------------------------------------------------------------
// Questions

function libelleQuestion2(module: DefinitionModule): string {
  const champ = module.champs.find((c) => c.obligatoire === true) ?? module.champs[0];
  return champ?.libelle ?? 'Référence';
}

function nomDocument(module: DefinitionModule): string {
  return module.documents[0]?.nom ?? `Document ${module.nom} A4`;
}

/** The module's five questions, in their fixed order, options never shuffled. */
export function questionsModule(module: DefinitionModule): QuestionQuiz[] {
  const nom = module.nom;
  return [
    {
      id: 'q1',
      enonce: `Quel objet métier principal gère le module « ${nom} » ?`,
      options: [module.objetCentral, 'Un compte cloud distant', "Un réglage d'imprimante système"],
      bonneIndex: 0,
    },
    {
      id: 'q2',
      enonce: `Lequel de ces champs appartient au formulaire du module « ${nom} » ?`,
      options: ['Clé API distante', libelleQuestion2(module), 'Mot de passe serveur'],
      bonneIndex: 1,
    },
    {
      id: 'q3',
      enonce: "Quel document officiel ce module permet-il d'éditer ?",
      options: ['Aucun document', nomDocument(module), 'Une page web externe'],
      bonneIndex: 1,
    },
    {
      id: 'q4',
      enonce: 'Où sont enregistrées vos données saisies en mode formation ?',
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        'Sur un serveur externe sur Internet',
      ],
      bonneIndex: 0,
    },
    {
      id: 'q5',
      enonce:
        "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
      options: [
        'Attendre une connexion Internet obligatoire',
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        'Supprimer la base locale avant chaque saisie',
      ],
      bonneIndex: 1,
    },
  ];
}

// ---------------------------------------------------------------------------------------------
// Stored results

export function idResultat(apprenant: string, moduleId: string): string {
  return `${apprenant}::${moduleId}`;
}

function texteOuRien(valeur: unknown): string | undefined {
  return typeof valeur === 'string' ? valeur : undefined;
}

/**
 * The learner's progress from the rows of table `formation`: rows of other learners, rows
 * without a module id and values of the wrong kind are left out.
 */
export function progressionApprenant(lignes: readonly unknown[], apprenant: string): Progression {
  const progression: Record<string, ProgressionModule> = {};
  for (const ligne of lignes) {
    if (typeof ligne !== 'object' || ligne === null) continue;
    const r = ligne as Record<string, unknown>;
    if (String(r.apprenant_id) !== apprenant || typeof r.module_id !== 'string') continue;
    const note = typeof r.note === 'number' && Number.isFinite(r.note) ? r.note : undefined;
    progression[r.module_id] = {
      note,
      dateReussite: texteOuRien(r.date_reussite),
      dateDelivrance: texteOuRien(r.date_delivrance),
      reference: texteOuRien(r.reference),
    };
  }
  return progression;
}

export function estReussi(note: number | undefined): boolean {
  return typeof note === 'number' && note >= SEUIL_REUSSITE;
}

export function nombreReussis(modules: readonly DefinitionModule[], p: Progression): number {
  return modules.filter((m) => estReussi(p[m.id]?.note)).length;
}

/** The diploma needs every module passed, and at least one module. */
export function diplomeDebloque(modules: readonly DefinitionModule[], p: Progression): boolean {
  return modules.length > 0 && nombreReussis(modules, p) === modules.length;
}

// ---------------------------------------------------------------------------------------------
// Marking

/** The last four digits of the millisecond clock. */
export function quatreChiffres(maintenant: Date): string {
  return String(maintenant.getTime()).slice(-4);
}

export function referenceCertificat(moduleId: string, maintenant?: Date): string {
  const base = `CERT-${APP.prefixeHwid}-${moduleId.toUpperCase()}`;
  return maintenant ? `${base}-${quatreChiffres(maintenant)}` : base;
}

export function referenceDiplome(maintenant: Date): string {
  return `DIPL-${APP.prefixeHwid}-${quatreChiffres(maintenant)}`;
}

/** Chosen option index per question id; a question without an answer is absent. */
export type Reponses = Readonly<Record<string, number | undefined>>;

export type IssueEvaluation =
  | { readonly ok: false; readonly message: string }
  | {
      readonly ok: true;
      readonly resultat: ResultatFormation;
      readonly bonnes: number;
      readonly noteObtenue: number;
      readonly message: string;
    };

/**
 * Marks an evaluation against the learner's stored result for the module: the new mark is 4
 * per correct answer, the stored mark is the best one so far, the reference is fixed at the
 * first evaluation and the two dates at the first success. The message speaks of the new mark.
 */
export function corrigerEvaluation(e: {
  readonly module: DefinitionModule;
  readonly apprenant: string;
  readonly reponses: Reponses;
  readonly stocke: ProgressionModule | undefined;
  readonly maintenant: Date;
}): IssueEvaluation {
  const questions = questionsModule(e.module);
  const repondues = questions.filter((q) => typeof e.reponses[q.id] === 'number').length;
  if (repondues < NOMBRE_QUESTIONS) return { ok: false, message: MESSAGE_EVALUATION_INCOMPLETE };

  const bonnes = questions.filter((q) => e.reponses[q.id] === q.bonneIndex).length;
  const noteObtenue = POINTS_PAR_REPONSE * bonnes;
  const note = Math.max(e.stocke?.note ?? 0, noteObtenue);
  const reussi = note >= SEUIL_REUSSITE;
  const jour = aujourdhui(e.maintenant);
  const dateReussite = reussi ? (e.stocke?.dateReussite ?? jour) : e.stocke?.dateReussite;
  const dateDelivrance = reussi ? (e.stocke?.dateDelivrance ?? jour) : e.stocke?.dateDelivrance;
  const resultat: ResultatFormation = {
    id: idResultat(e.apprenant, e.module.id),
    apprenant_id: e.apprenant,
    module_id: e.module.id,
    etat: reussi ? 'reussi' : 'en_cours',
    note,
    ...(dateReussite !== undefined ? { date_reussite: dateReussite } : {}),
    ...(dateDelivrance !== undefined ? { date_delivrance: dateDelivrance } : {}),
    reference: e.stocke?.reference ?? referenceCertificat(e.module.id, e.maintenant),
  };
  const message =
    noteObtenue >= SEUIL_REUSSITE
      ? `Évaluation réussie pour « ${e.module.nom} » : ${noteObtenue}/20 (${bonnes}/5 bonnes réponses). Certificat officiel débloqué !`
      : `Note obtenue : ${noteObtenue}/20 (${bonnes}/5). Le seuil requis est de ${SEUIL_REUSSITE}/20 — relisez le guide et réessayez.`;
  return { ok: true, resultat, bonnes, noteObtenue, message };
}
