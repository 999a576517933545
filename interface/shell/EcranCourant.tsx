// The screen in view inside the frame. A screen whose capability is missing renders nothing.

import type { Compte } from '../domaine/comptes';
import type { EtatDialogueSauvegarde } from '../accounts/DialogueSauvegarde';
import { droitsRole } from '../domaine/droits';
import { EcranEquipe } from '../accounts/EcranEquipe';
import { EcranParametres } from '../accounts/EcranParametres';
import type { EtatEquipe } from '../accounts/etat-equipe';
import { JournalEcran } from '../accounts/JournalEcran';
import { PaquetsSync } from '../accounts/PaquetsSync';
import type { Structure } from '../domaine/structure';
import type { ConflitSync } from '../magasin/conflit-sync';
import { CarteCreances } from '../facturation/CarteCreances';
import { EcranCreances } from '../facturation/EcranCreances';
import { MODULES, moduleOuPremier } from '../domaine/catalogue';
import { EcranModule } from '../module/EcranModule';
import { EcranAide } from '../training/EcranAide';
import { EcranAPropos } from '../training/EcranAPropos';
import { EcranFormation } from '../training/EcranFormation';
import type { SoumettreChangement } from '../module/formulaire-valeurs';
import type { TablesCollaboration } from '../collaboration/types';
import type { ActionsCadre } from './actions-cadre';
import type { Comptes } from './comptage';
import { ecranAccessible, type Acces, type EtatNavigation } from './navigation';
import { TableauDeBord } from './TableauDeBord';

export interface ProprietesEcranCourant {
  nav: EtatNavigation;
  acces: Acces;
  compte: Compte;
  structure: Structure;
  comptesParModule: Comptes;
  identifiantCourt: string;
  actions: ActionsCadre;
  surStructure(structure: Structure): void;
  surChargerExemples(): Promise<void>;
  surRecompter(): void;
  formation: boolean;
  sauvegarde: EtatDialogueSauvegarde | null;
  surSauvegarde(etat: EtatDialogueSauvegarde | null): void;
  surConflits(conflits: ConflitSync[]): void;
  /** The team screen's message line and invitation shown, kept by the shell. */
  equipe: EtatEquipe;
  /** The account list changed on the team screen. */
  surComptes(comptes: Compte[]): void;
  /** An account or invitation changed on the team screen (publish, and pull when `tirer`). */
  surEquipeModifiee?(options: { tirer: boolean }): void;
  /** Grows when pulled changes were stored: open lists reload. */
  revisionDonnees?: number;
  /** On a secondary device: the snapshot tables, the change submitter, the connected flag. */
  secondaire?: {
    tables: TablesCollaboration;
    soumettre: SoumettreChangement;
    connecte: boolean;
  };
}

export function EcranCourant(p: ProprietesEcranCourant) {
  const { nav, acces } = p;
  if (!ecranAccessible(nav.ecran, acces)) return null;
  switch (nav.ecran) {
    case 'accueil':
      return (
        <TableauDeBord
          structure={p.structure}
          compte={p.compte}
          comptes={p.comptesParModule}
          identifiantCourt={p.identifiantCourt}
          estSecondaire={acces.estSecondaire}
          connecte={p.secondaire?.connecte === true}
          peutEcrire={droitsRole(p.compte.role).peutEcrire}
          surModule={p.actions.surModule}
          surAide={() => p.actions.surEcran('aide')}
          surParametres={() => p.actions.surEcran('parametres')}
          surChargerExemples={p.surChargerExemples}
          creances={
            <CarteCreances
              devise={p.structure.devise}
              secondaire={acces.estSecondaire}
              tables={p.secondaire?.tables}
              surCreances={() => p.actions.surEcran('creances')}
            />
          }
        />
      );
    case 'creances':
      return (
        <EcranCreances
          structure={p.structure}
          utilisateur={p.compte.identifiant}
          role={p.compte.role}
          formation={p.formation}
          secondaire={acces.estSecondaire}
          tables={p.secondaire?.tables}
          revisionDonnees={p.revisionDonnees}
          surStructure={p.surStructure}
        />
      );
    case 'module': {
      const module = moduleOuPremier(nav.moduleId);
      return (
        <section className="riviro-ecran" data-testid={`ecran-module-${module.id}`}>
          <EcranModule
            key={nav.ouvertureModule}
            module={module}
            compte={p.compte}
            droits={droitsRole(p.compte.role)}
            structure={p.structure}
            formation={p.formation}
            appareil={acces.estSecondaire ? 'secondaire' : 'principal'}
            tablesSnapshot={p.secondaire?.tables}
            soumettreChangement={p.secondaire?.soumettre}
            revisionDonnees={p.revisionDonnees}
            surVue={p.actions.surVue}
            surModifications={p.actions.surModifications}
            surDonneesModifiees={p.actions.surDonneesChangees}
            surEntrainement={p.actions.surPratiquer}
            surCreances={() => p.actions.surEcran('creances')}
          />
        </section>
      );
    }
    case 'journal':
      return (
        <section className="riviro-ecran" data-testid="ecran-journal">
          <JournalEcran />
        </section>
      );
    case 'parametres':
      return (
        <EcranParametres
          structure={p.structure}
          utilisateur={p.compte.identifiant}
          compteId={p.compte.id}
          surStructure={p.surStructure}
          surRecompter={p.surRecompter}
          sauvegarde={p.sauvegarde}
          surSauvegarde={p.surSauvegarde}
        />
      );
    case 'equipe':
      return (
        <EcranEquipe
          compte={p.compte}
          droits={droitsRole(p.compte.role)}
          structure={p.structure}
          etat={p.equipe}
          surComptes={p.surComptes}
          surEquipeModifiee={p.surEquipeModifiee}
          paquets={
            <PaquetsSync
              identifiantCourt={p.identifiantCourt}
              utilisateur={p.compte.identifiant}
              signaler={p.equipe.afficherMessage}
              surConflits={p.surConflits}
              surRecompter={p.surRecompter}
            />
          }
        />
      );
    case 'formation':
      return (
        <EcranFormation
          modules={MODULES}
          apprenant={p.compte.nom_complet}
          surPratiquer={(id) => {
            p.actions.surPratiquer(id);
            p.actions.surModule(id);
          }}
        />
      );
    case 'aide':
      // A new instance at each visit: the help always opens on its first tab.
      return (
        <EcranAide
          key={nav.numero}
          modules={MODULES}
          surModule={p.actions.surModule}
          surFormation={() => p.actions.surEcran('formation')}
        />
      );
    case 'apropos':
      return <EcranAPropos />;
  }
}
