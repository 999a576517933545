// The body of the frame: sidebar, then the column with the phone contextual bar and the main
// area; the phone bottom bar after it.

import type { ReactNode } from 'react';
import { BarreContextuelle, BarreInferieure, BarreLaterale } from './Barres';
import { ECRANS } from './ecrans';
import type { ActionsCadre } from './actions-cadre';
import type { Acces, EtatNavigation } from './navigation';

export function Barres(p: {
  nav: EtatNavigation;
  acces: Acces;
  barreLateraleRepliee: boolean;
  barreInferieure: boolean;
  actions: ActionsCadre;
  children: ReactNode;
}) {
  const { nav, actions } = p;
  const navigation = {
    ecran: nav.ecran,
    moduleId: nav.moduleId,
    surModule: actions.surModule,
    surEcran: actions.surEcran,
  };
  return (
    <>
      <div className="riviro-corps">
        <BarreLaterale {...navigation} acces={p.acces} repliee={p.barreLateraleRepliee} />
        <div className="riviro-colonne">
          {ECRANS[nav.ecran].afficherBarreContextuelle && (
            <BarreContextuelle
              ecran={nav.ecran}
              surRetour={actions.surRetour}
              surAccueil={() => actions.surEcran('accueil', true)}
            />
          )}
          <main className="riviro-main" data-testid="zone-principale">
            {p.children}
          </main>
        </div>
      </div>
      {p.barreInferieure && (
        <BarreInferieure {...navigation} plusOuvert={nav.plusOuvert} surPlus={actions.surPlus} />
      )}
    </>
  );
}
