// The application frame: banners, header, sidebar, contextual bar, the current screen, the
// floating menus, the bottom bar and the shared dialogs.

import type { ReactNode } from 'react';
import { useDialogue } from '../outils/useDialogue';
import { Barres } from './cadre-barres';
import { DialogueModifications } from './DialogueModifications';
import { EnTete } from './EnTete';
import { ECRANS } from './ecrans';
import { MenuPlus, TiroirModules } from './Menus';
import { BanniereFormation } from './Barres';
import type { Acces, EtatNavigation } from './navigation';
import type { Theme } from '../composants/theme';
import type { ActionsCadre } from './actions-cadre';

export interface ProprietesCadre {
  nav: EtatNavigation;
  acces: Acces;
  theme: Theme;
  compact: boolean;
  clavierOuvert: boolean;
  barreLateraleRepliee: boolean;
  formation: boolean;
  identifiant: string;
  actions: ActionsCadre;
  /** The first banner (a secondary device's collaboration banner). */
  banniere?: ReactNode;
  children: ReactNode;
}

/**
 * A floating menu over its veil: Tab stays in it, Escape or a tap outside closes it, and the
 * button that opened it still toggles it.
 */
function PanneauMenu(p: { surFermer(): void; children: ReactNode }) {
  const racine = useDialogue<HTMLDivElement>(p.surFermer, { inerte: false });
  return (
    <div ref={racine}>
      <div className="riviro-voile-menu" onClick={p.surFermer} aria-hidden="true" />
      {p.children}
    </div>
  );
}

export function Cadre(p: ProprietesCadre) {
  const { nav, actions } = p;
  const descripteur = ECRANS[nav.ecran];
  const barreInferieure =
    descripteur.afficherBarreInferieure &&
    !(nav.ecran === 'module' && nav.vueModule !== 'liste') &&
    !p.clavierOuvert;
  const menu = {
    acces: p.acces,
    theme: p.theme,
    ecran: nav.ecran,
    moduleId: nav.moduleId,
    surModule: actions.surModule,
    surEcran: actions.surEcran,
    surTheme: () => {
      actions.surTheme();
      actions.surFermerMenus();
    },
    surVerrou: actions.surVerrou,
  };
  return (
    <div
      className={`riviro-app${p.barreLateraleRepliee ? ' riviro-sidebar-repliee' : ''}${
        barreInferieure ? ' riviro-avec-barre-inferieure' : ''
      }`}
      data-ecran={nav.ecran}
    >
      {p.banniere}
      {p.formation && <BanniereFormation surQuitter={actions.surQuitterFormation} />}
      <EnTete
        compact={p.compact}
        afficherRetour={nav.ecran !== 'accueil'}
        tiroirOuvert={nav.tiroirOuvert}
        barreLateraleRepliee={p.barreLateraleRepliee}
        theme={p.theme}
        afficherParametres={p.acces.droits.peutGererParametres && !p.acces.estSecondaire}
        identifiant={p.identifiant}
        estSecondaire={p.acces.estSecondaire}
        surRetour={actions.surRetour}
        surMenu={actions.surTiroir}
        surBarreLaterale={actions.surBarreLaterale}
        surTheme={actions.surTheme}
        surParametres={() => actions.surEcran('parametres')}
        surVerrou={actions.surVerrou}
      />
      <Barres
        nav={nav}
        acces={p.acces}
        barreLateraleRepliee={p.barreLateraleRepliee}
        barreInferieure={barreInferieure}
        actions={actions}
      >
        {p.children}
      </Barres>
      {(nav.tiroirOuvert || nav.plusOuvert) && (
        <PanneauMenu key={nav.tiroirOuvert ? 'tiroir' : 'plus'} surFermer={actions.surFermerMenus}>
          {nav.tiroirOuvert ? <TiroirModules {...menu} /> : <MenuPlus {...menu} />}
        </PanneauMenu>
      )}
      {nav.enAttente && (
        <DialogueModifications
          surContinuer={actions.surContinuerSaisie}
          surQuitter={actions.surQuitterSansEnregistrer}
        />
      )}
    </div>
  );
}
