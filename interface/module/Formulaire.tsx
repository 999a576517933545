// The record form view: title, "S'entraîner sur ce formulaire", the generated grid of fields,
// "Annuler" and the submit button, and the unsaved-changes dialog.

import { useEffect, useMemo, type FormEvent } from 'react';
import type { Structure } from '../domaine/structure';
import type { DefinitionModule } from '../domaine/catalogue';
import { ATTRIBUTS_GRILLE_FORMULAIRE, miseEnPageFormulaire } from '../domaine/mise-en-page';
import { DEVISE_DEFAUT } from '../domaine/nombres';
import { DialogueConflitFormulaire } from './DialogueConflitFormulaire';
import { useDialogue } from '../outils/useDialogue';
import { ChampFormulaire } from './ChampFormulaire';
import { valeursCalculees } from './formulaire-valeurs';
import type { ControleFormulaire, EtatFormulaire } from './useFormulaire';
import './Formulaire.css';

export interface ProprietesFormulaire {
  readonly module: DefinitionModule;
  readonly structure: Structure;
  readonly etat: EtatFormulaire;
  readonly controle: ControleFormulaire;
  readonly formation: boolean;
  readonly surEntrainement?: () => void;
}

export function Formulaire(p: ProprietesFormulaire) {
  const { module, etat, controle } = p;
  const devise = p.structure.devise || DEVISE_DEFAUT;
  const places = useMemo(
    () => miseEnPageFormulaire(module.champs, { devise, paysCode: p.structure.paysCode }),
    [module, devise, p.structure.paysCode],
  );
  const calculees = useMemo(() => valeursCalculees(module, etat.valeurs), [module, etat.valeurs]);
  const nouveau = etat.idEdition === null;
  // A save refused by the checks brings the first field in error into view, with the focus.
  const { erreurs } = etat;
  useEffect(() => {
    const premier = module.champs.find((c) => erreurs[c.cle]);
    const element = premier ? document.getElementById(`f-${premier.cle}`) : null;
    if (!element) return;
    element.focus({ preventScroll: true });
    // (Absent from the test DOM.)
    element.scrollIntoView?.({ block: 'center' });
  }, [erreurs, module]);
  const soumettre = (e: FormEvent) => {
    e.preventDefault();
    void controle.enregistrer();
  };
  return (
    <form className="riviro-carte riviro-formulaire" noValidate onSubmit={soumettre}>
      <div className="riviro-formulaire-titre">
        <h2>
          {nouveau ? 'Enregistrer' : 'Modifier'} — {module.objetCentral}
        </h2>
        {nouveau && !p.formation && p.surEntrainement ? (
          <button type="button" className="riviro-btn" onClick={p.surEntrainement}>
            S&apos;entraîner sur ce formulaire
          </button>
        ) : null}
      </div>
      <div className="riviro-form-grille" {...ATTRIBUTS_GRILLE_FORMULAIRE}>
        {places.map((place) => (
          <ChampFormulaire
            key={place.champ.cle}
            place={place}
            valeur={calculees[place.champ.cle]}
            erreur={etat.erreurs[place.champ.cle]}
            devise={devise}
            onChange={(v) => controle.changer(place.champ.cle, v)}
          />
        ))}
      </div>
      <div className="riviro-formulaire-actions">
        <button type="button" className="riviro-btn" onClick={() => controle.quitter(false)}>
          Annuler
        </button>
        <button
          type="submit"
          className="riviro-btn riviro-btn-principal"
          data-testid="bouton-enregistrer"
          disabled={controle.enregistrement}
        >
          {nouveau ? 'Enregistrer' : 'Mettre à jour'}
        </button>
      </div>
      {etat.dialogue ? <DialogueProtection controle={controle} /> : null}
      {etat.conflit ? (
        <DialogueConflitFormulaire
          module={module}
          enregistree={etat.conflit.enregistree}
          saisie={etat.conflit.saisie}
          versionOuverte={etat.baseVersion ?? 1}
          occupe={controle.enregistrement}
          surGarderSaisie={() => void controle.garderSaisie()}
          surGarderEnregistree={controle.garderEnregistree}
        />
      ) : null}
    </form>
  );
}

function DialogueProtection({ controle }: { controle: ControleFormulaire }) {
  const racine = useDialogue<HTMLDivElement>(controle.fermerDialogue);
  return (
    <div className="riviro-voile" data-testid="modal-protection-saisie" ref={racine}>
      <div
        className="riviro-dialogue"
        role="dialog"
        aria-modal="true"
        aria-label="Modifications non enregistrées"
      >
        <h2>Modifications non enregistrées</h2>
        <p>
          Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter
          ou abandonner vos modifications ?
        </p>
        <div className="riviro-dialogue-actions">
          <button
            type="button"
            className="riviro-btn"
            data-testid="btn-continuer-saisie"
            onClick={controle.fermerDialogue}
          >
            Continuer la saisie
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-danger"
            data-testid="btn-abandonner-saisie"
            onClick={() => controle.quitter(true)}
          >
            Abandonner
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            data-testid="btn-enregistrer-quitter"
            disabled={controle.enregistrement}
            onClick={() => void controle.enregistrer()}
          >
            Enregistrer
          </button>
        </div>
      </div>
    </div>
  );
}
