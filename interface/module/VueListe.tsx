// The list view: tools, info message, indicator cards, the list bar (search, status filter,
// "+"), the selection bar, and the table or an empty state.

import type { ReactNode } from 'react';
import type { DefinitionModule } from '../domaine/catalogue';
import { champStatut } from '../domaine/catalogue';
import type { FicheLue } from '../magasin/store';
import { FILTRE_TOUS, type CriteresListe, type IndicateurAffiche } from './liste-visible';

export interface ProprietesVueListe {
  readonly module: DefinitionModule;
  readonly outils: ReactNode;
  readonly message: ReactNode;
  readonly indicateurs: readonly IndicateurAffiche[];
  readonly criteres: CriteresListe;
  readonly chargement: boolean;
  readonly nombreFiches: number;
  readonly visibles: readonly FicheLue[];
  readonly nombreSelection: number;
  readonly peutEcrire: boolean;
  readonly peutSupprimer: boolean;
  readonly table: ReactNode;
  readonly onRecherche: (texte: string) => void;
  readonly onFiltre: (statut: string) => void;
  readonly onAjouter: () => void;
  readonly onSupprimerSelection: () => void;
  readonly onPdfSelection: () => void;
  readonly onEffacerFiltres: () => void;
}

function EtatVide(p: ProprietesVueListe) {
  if (p.nombreFiches === 0) {
    return (
      <div className="riviro-carte riviro-carte-vide">
        <p>Aucun élément enregistré dans {p.module.nom}.</p>
        {p.peutEcrire ? (
          <button type="button" className="riviro-btn riviro-btn-principal" onClick={p.onAjouter}>
            Créer le premier élément
          </button>
        ) : null}
      </div>
    );
  }
  return (
    <div className="riviro-carte riviro-carte-vide">
      <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
      <button type="button" className="riviro-btn" onClick={p.onEffacerFiltres}>
        Effacer les filtres
      </button>
    </div>
  );
}

export function VueListe(p: ProprietesVueListe) {
  const { module, criteres } = p;
  const statut = champStatut(module);
  let contenu: ReactNode;
  if (p.chargement) {
    contenu = <div className="riviro-carte">Chargement des données locales...</div>;
  } else if (p.visibles.length === 0) {
    contenu = <EtatVide {...p} />;
  } else {
    contenu = p.table;
  }
  return (
    <>
      {p.outils}
      {p.message}
      <div className="riviro-module-indicateurs">
        {p.indicateurs.map((indicateur) => (
          <div key={indicateur.libelle} className="riviro-carte riviro-module-indicateur">
            <span className="riviro-module-indicateur-libelle">{indicateur.libelle}</span>
            <strong className="riviro-module-indicateur-valeur">{indicateur.texte}</strong>
          </div>
        ))}
      </div>
      <div className="riviro-barre-liste">
        <input
          type="search"
          className="riviro-input riviro-recherche"
          placeholder="Rechercher…"
          aria-label={`Rechercher dans ${module.nom}`}
          data-testid={`recherche-${module.id}`}
          value={criteres.recherche}
          onChange={(e) => p.onRecherche(e.target.value)}
        />
        <select
          className="riviro-input"
          aria-label="Filtrer par statut"
          data-testid={`filtre-${module.id}`}
          value={criteres.filtreStatut}
          onChange={(e) => p.onFiltre(e.target.value)}
        >
          <option value={FILTRE_TOUS}>Tous</option>
          {(statut?.options ?? []).map((option) => (
            <option key={option} value={option}>
              {option}
            </option>
          ))}
        </select>
        {p.peutEcrire ? (
          <button
            type="button"
            className="riviro-btn riviro-btn-principal riviro-btn-ajouter"
            aria-label={`Ajouter ${module.objetCentral}`}
            data-testid={`ajouter-${module.id}`}
            onClick={p.onAjouter}
          >
            +
          </button>
        ) : null}
      </div>
      {p.nombreSelection > 0 ? (
        <div className="riviro-barre-selection">
          {p.peutSupprimer ? (
            <button
              type="button"
              className="riviro-btn riviro-btn-danger"
              onClick={p.onSupprimerSelection}
            >
              Supprimer ({p.nombreSelection})
            </button>
          ) : null}
          <button type="button" className="riviro-btn" onClick={p.onPdfSelection}>
            Exporter PDF sélection
          </button>
        </div>
      ) : null}
      {contenu}
    </>
  );
}
