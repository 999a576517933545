// The entries of the modules drawer, the "Plus" menu and the sidebar, from the account's
// capabilities and the kind of device. A restricted screen is listed only where opening it
// would be accepted.

import { MODULES, type DefinitionModule } from '../domaine/catalogue';
import type { IdEcran } from './ecrans';
import { ecranAccessible, type Acces } from './navigation';

export interface EntreeMenu {
  readonly cle: string;
  readonly libelle: string;
  readonly icone: string;
  readonly ecran: IdEcran;
  readonly reinitialiser?: boolean;
}

function filtrer(entrees: EntreeMenu[], acces: Acces): EntreeMenu[] {
  return entrees.filter((e) => ecranAccessible(e.ecran, acces));
}

export function administrationTiroir(acces: Acces): EntreeMenu[] {
  return filtrer(
    [
      { cle: 'creances', libelle: 'Créances clients', icone: 'banque', ecran: 'creances' },
      { cle: 'parametres', libelle: 'Paramètres', icone: 'parametres', ecran: 'parametres' },
      { cle: 'equipe', libelle: 'Équipe & Wi-Fi', icone: 'equipe', ecran: 'equipe' },
      { cle: 'journal', libelle: 'Journal SHA-256', icone: 'journal', ecran: 'journal' },
      { cle: 'formation', libelle: 'Formation', icone: 'formation', ecran: 'formation' },
      { cle: 'aide', libelle: 'Aide interactive', icone: 'aide', ecran: 'aide' },
      { cle: 'apropos', libelle: 'À propos', icone: 'info', ecran: 'apropos' },
    ],
    acces,
  );
}

export function administrationPlus(acces: Acces): EntreeMenu[] {
  return filtrer(
    [
      {
        cle: 'accueil',
        libelle: 'Tableau de bord',
        icone: 'accueil',
        ecran: 'accueil',
        reinitialiser: true,
      },
      { cle: 'creances', libelle: 'Créances clients', icone: 'banque', ecran: 'creances' },
      { cle: 'parametres', libelle: 'Paramètres', icone: 'parametres', ecran: 'parametres' },
      { cle: 'equipe', libelle: 'Équipe & Wi-Fi', icone: 'equipe', ecran: 'equipe' },
      { cle: 'journal', libelle: 'Audit SHA-256', icone: 'journal', ecran: 'journal' },
      { cle: 'formation', libelle: 'Formation', icone: 'formation', ecran: 'formation' },
      { cle: 'aide', libelle: 'Aide', icone: 'aide', ecran: 'aide' },
      { cle: 'apropos', libelle: 'À propos', icone: 'info', ecran: 'apropos' },
    ],
    acces,
  );
}

/** The sidebar's screens after the modules: team and audit when allowed, then the rest. */
export function ecransBarreLaterale(acces: Acces): EntreeMenu[] {
  return filtrer(
    [
      { cle: 'creances', libelle: 'Créances', icone: 'banque', ecran: 'creances' },
      { cle: 'equipe', libelle: 'Équipe', icone: 'equipe', ecran: 'equipe' },
      { cle: 'journal', libelle: 'Audit', icone: 'journal', ecran: 'journal' },
      { cle: 'formation', libelle: 'Formation', icone: 'formation', ecran: 'formation' },
      { cle: 'aide', libelle: 'Aide', icone: 'aide', ecran: 'aide' },
      { cle: 'apropos', libelle: 'À propos', icone: 'info', ecran: 'apropos' },
    ],
    acces,
  );
}

/** `nomCourt`, or the full name when there is none. */
export function nomCourtModule(module: DefinitionModule): string {
  return module.nomCourt || module.nom;
}

export const MODULES_BARRE_INFERIEURE = MODULES.slice(0, 3);
export const AUTRES_MODULES = MODULES.slice(3);
