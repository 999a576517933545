// The screens before the application frame: the first start (the organisation and its owner),
// the login of the main device, and a secondary device joining the main one.

import { EcranConnexion } from '../accounts/EcranConnexion';
import { EcranInitialisation } from '../accounts/EcranInitialisation';
import type { DetectionSecondaire } from '../collaboration/detection';
import { EcranRejoindre } from '../collaboration/EcranRejoindre';
import type { Compte } from '../domaine/comptes';
import type { Structure } from '../domaine/structure';
import { EnTeteEntree } from './EnTete';
import type { EcranEntree } from './navigation';

export interface ProprietesEntreeApp {
  readonly entree: EcranEntree;
  readonly compact: boolean;
  readonly comptes: Compte[];
  /** Why the login shows (a lock after inactivity, a manual lock). */
  readonly raison: string;
  readonly structure: Structure;
  readonly detection: DetectionSecondaire;
  /** The collaboration session's message (a revocation, a logout). */
  readonly messageWifi: string;
  readonly surInitialisee: (compte: Compte, structure: Structure) => void;
  readonly surConnecte: (compte: Compte) => void;
  readonly surRejoint: (token: string, compte: unknown, structure: unknown) => void;
}

export function EntreeApp(p: ProprietesEntreeApp) {
  const { entree } = p;
  return (
    <div className="riviro-entree">
      <EnTeteEntree compact={p.compact} />
      {entree === 'initialisation' && <EcranInitialisation surTerminee={p.surInitialisee} />}
      {entree === 'connexion' && (
        <EcranConnexion
          comptes={p.comptes}
          raison={p.raison}
          structure={p.structure}
          surConnecte={p.surConnecte}
        />
      )}
      {entree === 'rejoindre' && (
        <EcranRejoindre
          detection={p.detection}
          message={p.messageWifi}
          surConnecte={p.surRejoint}
        />
      )}
    </div>
  );
}
