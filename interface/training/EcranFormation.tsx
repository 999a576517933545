// The training screen: the learner's progress, the status card, the evaluation form, one card
// per module (practice, evaluation, certificate) and the diploma card once every module is
// passed. Progress is read from and written to the store's `formation` table.

import { useCallback, useEffect, useRef, useState } from 'react';
import { APP, type DefinitionModule } from '../domaine/catalogue';
import {
  compterFichesFormation,
  enregistrerResultatFormation,
  lireResultatsFormation,
} from '../magasin/store-formation';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { Icone } from '../composants/Icone';
import { DialogueTitre } from './DialogueTitre';
import {
  SEUIL_REUSSITE,
  corrigerEvaluation,
  diplomeDebloque,
  estReussi,
  nombreReussis,
  progressionApprenant,
  type Progression,
  type Reponses,
} from './quiz';
import { QuizFormation } from './QuizFormation';
import { titreCertificat, titreDiplome, type TitreFormation } from './titre';
import './formation.css';

export interface ProprietesEcranFormation {
  readonly modules: readonly DefinitionModule[];
  /** The signed-in account's full name. */
  readonly apprenant: string;
  /** Turns training mode on and opens the module's screen. */
  readonly surPratiquer: (moduleId: string) => void;
}

interface Evaluation {
  readonly moduleId: string;
  readonly reponses: Reponses;
}

function badge(note: number | undefined): { texte: string; classe: string } {
  if (note === undefined) return { texte: 'À commencer', classe: 'a-commencer' };
  return estReussi(note)
    ? { texte: 'Réussi', classe: 'reussi' }
    : { texte: 'À reprendre', classe: 'a-reprendre' };
}

export function EcranFormation(p: ProprietesEcranFormation) {
  const { modules, apprenant } = p;
  const [progression, setProgression] = useState<Progression>({});
  const [comptes, setComptes] = useState<Record<string, number>>({});
  const [message, setMessage] = useState('');
  const [evaluation, setEvaluation] = useState<Evaluation | null>(null);
  const [enCours, setEnCours] = useState(false);
  const [titre, setTitre] = useState<TitreFormation | null>(null);
  const carteMessage = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let actif = true;
    lireResultatsFormation().then(
      (lignes) => actif && setProgression(progressionApprenant(lignes, apprenant)),
      () => actif && setProgression({}),
    );
    compterFichesFormation().then(
      (c) => actif && setComptes(c),
      () => undefined,
    );
    return () => {
      actif = false;
    };
  }, [apprenant, modules]);

  useEffect(() => {
    if (message !== '') carteMessage.current?.scrollIntoView?.({ block: 'nearest' });
  }, [message]);

  const moduleEvalue = evaluation ? modules.find((m) => m.id === evaluation.moduleId) : undefined;

  async function corriger() {
    if (!evaluation || !moduleEvalue) return;
    const issue = corrigerEvaluation({
      module: moduleEvalue,
      apprenant,
      reponses: evaluation.reponses,
      stocke: progression[moduleEvalue.id],
      maintenant: new Date(),
    });
    if (!issue.ok) {
      setMessage(issue.message);
      return;
    }
    setEnCours(true);
    try {
      await enregistrerResultatFormation(issue.resultat);
    } catch (erreur) {
      setEnCours(false);
      setMessage(`Résultat non enregistré. ${messageErreurMagasin(erreur)}`);
      return;
    }
    const r = issue.resultat;
    setProgression((avant) => ({
      ...avant,
      [r.module_id]: {
        note: r.note,
        dateReussite: r.date_reussite,
        dateDelivrance: r.date_delivrance,
        reference: r.reference,
      },
    }));
    setEnCours(false);
    setMessage(issue.message);
    setEvaluation(null);
  }

  const fermerTitre = useCallback(() => setTitre(null), []);
  const reussis = nombreReussis(modules, progression);

  return (
    <section className="riviro-ecran riviro-formation" data-testid="ecran-formation">
      <div className="riviro-formation-entete">
        <h1 className="riviro-titre-ecran">Formation officielle — {APP.nom}</h1>
        <p className="riviro-sous-titre" data-testid="progression-formation">
          Apprenant : <strong>{apprenant}</strong> · Progression : <strong>{reussis}</strong>{' '}
          module(s) réussi(s) sur <strong>{modules.length}</strong> (seuil de réussite :{' '}
          {SEUIL_REUSSITE}/20).
        </p>
      </div>

      {message !== '' && (
        <div
          ref={carteMessage}
          className="riviro-alert-info riviro-formation-message"
          role="status"
          data-testid="message-formation"
        >
          <span>{message}</span>
          <button type="button" className="riviro-btn" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}

      {moduleEvalue && evaluation && (
        <QuizFormation
          module={moduleEvalue}
          reponses={evaluation.reponses}
          enCours={enCours}
          surReponse={(q, o) =>
            setEvaluation((e) => (e ? { ...e, reponses: { ...e.reponses, [q]: o } } : e))
          }
          surAnnuler={() => setEvaluation(null)}
          surCorriger={() => void corriger()}
        />
      )}

      <div className="riviro-formation-modules">
        {modules.map((m) => {
          const note = progression[m.id]?.note;
          const b = badge(note);
          return (
            <article
              key={m.id}
              className="riviro-carte riviro-formation-module"
              data-testid={`carte-formation-${m.id}`}
            >
              <div className="riviro-formation-module-tete">
                <span className="riviro-rapide-icone">
                  <Icone nom={m.icone} taille={22} />
                </span>
                <h2>{m.nom}</h2>
                <span
                  className={`riviro-badge-formation ${b.classe}`}
                  data-testid={`badge-formation-${m.id}`}
                >
                  {b.texte}
                </span>
              </div>
              <p className="riviro-formation-module-ligne">
                Exercice guidé sur « {m.objetCentral} » · Fiches d&apos;entraînement créées :{' '}
                {comptes[m.id] ?? 0} · Note : {note === undefined ? 'À évaluer' : `${note}/20`}
              </p>
              <div className="riviro-formation-module-actions">
                <button
                  type="button"
                  className="riviro-btn riviro-btn-principal"
                  data-testid={`pratiquer-${m.id}`}
                  onClick={() => p.surPratiquer(m.id)}
                >
                  <Icone nom="formation" />
                  S&apos;entraîner en mode formation
                </button>
                <button
                  type="button"
                  className="riviro-btn"
                  data-testid={`evaluer-${m.id}`}
                  onClick={() => {
                    setEvaluation({ moduleId: m.id, reponses: {} });
                    setMessage('');
                  }}
                >
                  Passer l&apos;évaluation (/20)
                </button>
                {estReussi(note) && (
                  <button
                    type="button"
                    className="riviro-btn riviro-btn-secondaire"
                    data-testid={`certificat-${m.id}`}
                    onClick={() => setTitre(titreCertificat(m, progression[m.id], new Date()))}
                  >
                    <Icone nom="certificat" />
                    Certificat officiel
                  </button>
                )}
              </div>
            </article>
          );
        })}
      </div>

      {diplomeDebloque(modules, progression) && (
        <article className="riviro-carte riviro-formation-diplome" data-testid="carte-diplome">
          <h2>Diplôme officiel RIVIRO de fin de formation acquis</h2>
          <p>
            Tous les {modules.length} modules ont atteint le seuil de {SEUIL_REUSSITE}/20.
          </p>
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            data-testid="ouvrir-diplome"
            onClick={() => setTitre(titreDiplome(new Date()))}
          >
            <Icone nom="diplome" />
            Ouvrir le diplôme officiel RIVIRO
          </button>
        </article>
      )}

      {titre && (
        <DialogueTitre
          titre={{ ...titre, apprenant }}
          surFermer={fermerTitre}
          surMessage={setMessage}
        />
      )}
    </section>
  );
}
