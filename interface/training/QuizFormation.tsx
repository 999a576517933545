// The evaluation form of one module: five framed questions with three options each, "Annuler"
// and "Corriger et noter (/20)".

import { useEffect, useRef, type FormEvent } from 'react';
import type { DefinitionModule } from '../domaine/catalogue';
import { NOMBRE_QUESTIONS, questionsModule, type Reponses } from './quiz';

export interface ProprietesQuiz {
  readonly module: DefinitionModule;
  readonly reponses: Reponses;
  readonly enCours: boolean;
  readonly surReponse: (question: string, option: number) => void;
  readonly surAnnuler: () => void;
  readonly surCorriger: () => void;
}

export function QuizFormation(p: ProprietesQuiz) {
  const questions = questionsModule(p.module);
  const formulaire = useRef<HTMLFormElement>(null);
  // The form opens above the module cards: bring it into view when a module's button opens it.
  useEffect(() => {
    formulaire.current?.scrollIntoView?.({ block: 'start' });
  }, [p.module.id]);
  const soumettre = (e: FormEvent) => {
    e.preventDefault();
    if (!p.enCours) p.surCorriger();
  };
  return (
    <form
      ref={formulaire}
      className="riviro-carte riviro-quiz"
      data-testid="quiz-formation"
      aria-label={`Évaluation du module ${p.module.nom}`}
      onSubmit={soumettre}
    >
      <h2 className="riviro-quiz-titre">Évaluation vérifiée — {p.module.nom} (notée sur 20)</h2>
      {questions.map((q, i) => (
        <fieldset key={q.id} className="riviro-quiz-question">
          <legend>
            Question {i + 1}/{NOMBRE_QUESTIONS} — {q.enonce}
          </legend>
          {q.options.map((option, j) => (
            <label key={j} className="riviro-quiz-option">
              <input
                type="radio"
                name={`quiz-${p.module.id}-${q.id}`}
                checked={p.reponses[q.id] === j}
                onChange={() => p.surReponse(q.id, j)}
                data-testid={`reponse-${q.id}-${j}`}
              />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      <div className="riviro-quiz-actions">
        <button type="button" className="riviro-btn" onClick={p.surAnnuler}>
          Annuler
        </button>
        <button
          type="submit"
          className="riviro-btn riviro-btn-principal"
          disabled={p.enCours}
          data-testid="soumettre-quiz-formation"
        >
          Corriger et noter (/20)
        </button>
      </div>
    </form>
  );
}
