// The module screen's top: on a phone outside the list, the bar with the view's title and its
// back and close buttons; the module's name with its record count (and the desktop's way back
// to the list); the info message.

import { ligneCompte } from './liste-visible';
import type { EtatEcranModule } from './useEcranModule';

export function EnTeteModule({ ecran }: { readonly ecran: EtatEcranModule }) {
  const { module, vue, telephone, fermerVue, liste } = ecran;
  return (
    <>
      {telephone && vue !== 'liste' ? (
        <div className="riviro-barre-contextuelle-module" data-testid="barre-contextuelle-module">
          <button
            type="button"
            className="riviro-btn"
            data-testid="btn-retour-vue-module"
            onClick={fermerVue}
          >
            Retour
          </button>
          <strong>
            {vue === 'fiche'
              ? `Fiche · ${module.objetCentral}`
              : `${ecran.formulaire.etat?.idEdition ? 'Modifier' : 'Nouveau'} · ${module.objetCentral}`}
          </strong>
          <button
            type="button"
            className="riviro-btn"
            data-testid="btn-fermer-vue-module"
            onClick={fermerVue}
          >
            {vue === 'formulaire' ? 'Annuler' : 'Fermer'}
          </button>
        </div>
      ) : null}
      <header className="riviro-module-entete">
        <div>
          <h1>{module.nom}</h1>
          <p className="riviro-module-compte">
            {ligneCompte(liste.fiches ? liste.visibles : [], !ecran.droits.peutEcrire)}
          </p>
        </div>
        {!telephone && vue !== 'liste' ? (
          <button type="button" className="riviro-btn" onClick={fermerVue}>
            Retour à la liste
          </button>
        ) : null}
      </header>
    </>
  );
}

export interface ProprietesMessageModule {
  readonly message: string;
  readonly surFermer: () => void;
}

export function MessageModule(p: ProprietesMessageModule) {
  return (
    <div
      className="riviro-alert-info riviro-message-module"
      data-testid="message-info-module"
      role="status"
    >
      <span>{p.message}</span>
      <button
        type="button"
        className="riviro-btn riviro-btn-petit"
        aria-label="Fermer le message"
        onClick={p.surFermer}
      >
        Fermer
      </button>
    </div>
  );
}
