// The alignment toolbar of a module's record table: scope, horizontal, vertical, spacing and
// reset. Every change is saved at once and handed back to the screen.

import type { ReactNode } from 'react';
import './BarreAlignement.css';
import {
  appliquerBouton,
  libelleCible,
  valeursSurlignees,
  type CibleAlignement,
  type MembreAlignement,
  type PorteeAlignement,
} from './reglages-tableau-barre';
import type { AlignementResolu, ReglagesTableau } from './reglages-tableau';
import {
  enregistrerReglagesTableau,
  reinitialiserReglagesTableau,
} from './reglages-tableau-stockage';

export interface ProprietesBarreAlignement {
  idModule: string;
  reglages: ReglagesTableau;
  cible: CibleAlignement | null;
  portee: PorteeAlignement;
  onPortee: (portee: PorteeAlignement) => void;
  /** Receives the settings as saved. */
  onReglages: (reglages: ReglagesTableau) => void;
}

type Choix<M extends MembreAlignement> = readonly (readonly [AlignementResolu[M], string])[];

const HORIZONTAL: Choix<'h'> = [
  ['left', 'Gauche'],
  ['center', 'Centré'],
  ['right', 'Droite'],
];
const VERTICAL: Choix<'v'> = [
  ['top', 'Haut'],
  ['middle', 'Milieu'],
  ['bottom', 'Bas'],
];
const MARGES: Choix<'pad'> = [
  ['compact', 'Compact'],
  ['normal', 'Normal'],
  ['confort', 'Confort'],
];
const PORTEES: readonly (readonly [PorteeAlignement, string])[] = [
  ['cellule', 'Cellule'],
  ['colonne', 'Colonne'],
];

function Groupe(props: { titre: string; children: ReactNode }) {
  return (
    <div className="riviro-alignement-groupe" role="group" aria-label={props.titre}>
      <span className="riviro-alignement-titre">{props.titre}</span>
      {props.children}
    </div>
  );
}

function Bouton(props: {
  libelle: string;
  actif: boolean;
  desactive?: boolean;
  testid: string;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      className={props.actif ? 'riviro-btn riviro-alignement-actif' : 'riviro-btn'}
      aria-pressed={props.actif}
      disabled={props.desactive}
      data-testid={props.testid}
      onClick={props.onClick}
    >
      {props.libelle}
    </button>
  );
}

export function BarreAlignement(props: ProprietesBarreAlignement) {
  const { idModule, reglages, cible, portee } = props;
  const surlignees = valeursSurlignees(reglages, cible);

  function choisir<M extends MembreAlignement>(membre: M, valeur: AlignementResolu[M]) {
    const nouveaux = appliquerBouton(reglages, cible, portee, membre, valeur);
    props.onReglages(enregistrerReglagesTableau(idModule, nouveaux));
  }

  function boutons<M extends MembreAlignement>(membre: M, choix: Choix<M>, desactive: boolean) {
    return choix.map(([valeur, libelle]) => (
      <Bouton
        key={valeur}
        libelle={libelle}
        actif={surlignees[membre] === valeur}
        desactive={desactive}
        testid={`alignement-${membre}-${valeur}`}
        onClick={() => choisir(membre, valeur)}
      />
    ));
  }

  return (
    <div className="riviro-alignement" data-testid={`barre-alignement-${idModule}`}>
      <span className="riviro-alignement-cible" data-testid="alignement-cible">
        {libelleCible(cible)}
      </span>
      <Groupe titre="Portée">
        {PORTEES.map(([valeur, libelle]) => (
          <Bouton
            key={valeur}
            libelle={libelle}
            actif={portee === valeur}
            testid={`alignement-portee-${valeur}`}
            onClick={() => props.onPortee(valeur)}
          />
        ))}
      </Groupe>
      <Groupe titre="Horizontal">{boutons('h', HORIZONTAL, !cible)}</Groupe>
      <Groupe titre="Vertical">{boutons('v', VERTICAL, !cible)}</Groupe>
      <Groupe titre="Marges">{boutons('pad', MARGES, false)}</Groupe>
      <button
        type="button"
        className="riviro-btn"
        data-testid="alignement-reinitialiser"
        onClick={() => props.onReglages(reinitialiserReglagesTableau(idModule))}
      >
        Réinitialiser
      </button>
    </div>
  );
}
