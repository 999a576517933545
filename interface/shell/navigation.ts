// Navigation of the application frame as functions of values: the history stack, the
// capability check of restricted screens, the unsaved-changes hold, the back steps and the
// entry-screen decision. The frame keeps one `EtatNavigation` and replaces it with what these
// functions return; a refused request returns the very same object.

import type { IdEcran } from './ecrans';

export const MAX_HISTORIQUE = 40;

export interface EntreeNavigation {
  readonly ecran: IdEcran;
  /** Only on screen "module". */
  readonly moduleId?: string;
}

export type VueModule = 'liste' | 'formulaire' | 'fiche';

export type DemandeNavigation =
  | { readonly type: 'module'; readonly moduleId: string }
  | { readonly type: 'ecran'; readonly ecran: IdEcran; readonly reinitialiser: boolean };

export interface EtatNavigation {
  readonly ecran: IdEcran;
  readonly moduleId: string;
  readonly historique: readonly EntreeNavigation[];
  readonly vueModule: VueModule;
  readonly modifsNonEnregistrees: boolean;
  /** The navigation held behind the unsaved-changes dialog (the dialog shows while set). */
  readonly enAttente: DemandeNavigation | null;
  readonly tiroirOuvert: boolean;
  readonly plusOuvert: boolean;
  /** Counts the screen changes, so the frame can run what follows one (scroll, recount). */
  readonly numero: number;
  /** Whether the last screen change asks for the page to scroll to the top. */
  readonly defilerEnHaut: boolean;
  /**
   * Counts the module openings from a menu, so that opening the module already shown starts
   * it afresh on its list (a back step keeps the view: it does not change this).
   */
  readonly ouvertureModule: number;
}

/** The capabilities that open restricted screens (a subset of the role's rights). */
export interface DroitsNavigation {
  readonly peutGererEquipe: boolean;
  readonly peutGererParametres: boolean;
  readonly peutVoirAudit: boolean;
}

export interface Acces {
  readonly droits: DroitsNavigation;
  readonly estSecondaire: boolean;
}

export function etatInitial(moduleId: string): EtatNavigation {
  return {
    ecran: 'accueil',
    moduleId,
    historique: [],
    vueModule: 'liste',
    modifsNonEnregistrees: false,
    enAttente: null,
    tiroirOuvert: false,
    plusOuvert: false,
    numero: 0,
    defilerEnHaut: false,
    ouvertureModule: 0,
  };
}

// ---------------------------------------------------------------------------------------------
// History

export function entreesEgales(a: EntreeNavigation, b: EntreeNavigation): boolean {
  return a.ecran === b.ecran && (a.moduleId ?? '') === (b.moduleId ?? '');
}

/** The entry standing for where the frame is: the screen, plus the module on "module". */
export function entreeCourante(etat: Pick<EtatNavigation, 'ecran' | 'moduleId'>): EntreeNavigation {
  return etat.ecran === 'module'
    ? { ecran: 'module', moduleId: etat.moduleId }
    : { ecran: etat.ecran };
}

/** Appends the current entry unless it equals the target; keeps the last 40 entries. */
export function pousserHistorique(
  historique: readonly EntreeNavigation[],
  courante: EntreeNavigation,
  cible: EntreeNavigation,
): readonly EntreeNavigation[] {
  if (entreesEgales(courante, cible)) return historique;
  const suite = [...historique, courante];
  return suite.length > MAX_HISTORIQUE ? suite.slice(suite.length - MAX_HISTORIQUE) : suite;
}

// ---------------------------------------------------------------------------------------------
// Requests

/** Team, journal and settings need their capability, and stay closed on a secondary device. */
export function ecranAccessible(ecran: IdEcran, acces: Acces): boolean {
  const restreint =
    (ecran === 'equipe' && !acces.droits.peutGererEquipe) ||
    (ecran === 'journal' && !acces.droits.peutVoirAudit) ||
    (ecran === 'parametres' && !acces.droits.peutGererParametres);
  if (restreint) return false;
  const reserveAuMaitre = ecran === 'equipe' || ecran === 'journal' || ecran === 'parametres';
  return !(reserveAuMaitre && acces.estSecondaire);
}

function executer(etat: EtatNavigation, demande: DemandeNavigation): EtatNavigation {
  const courante = entreeCourante(etat);
  const commun = {
    modifsNonEnregistrees: false,
    vueModule: 'liste' as const,
    enAttente: null,
    tiroirOuvert: false,
    plusOuvert: false,
    numero: etat.numero + 1,
    defilerEnHaut: true,
  };
  if (demande.type === 'module') {
    const cible = { ecran: 'module' as const, moduleId: demande.moduleId };
    return {
      ...etat,
      ...commun,
      ecran: 'module',
      moduleId: demande.moduleId,
      ouvertureModule: etat.ouvertureModule + 1,
      historique: pousserHistorique(etat.historique, courante, cible),
    };
  }
  const vider = demande.reinitialiser || demande.ecran === 'accueil';
  const historique = vider
    ? []
    : pousserHistorique(etat.historique, courante, { ecran: demande.ecran });
  return { ...etat, ...commun, ecran: demande.ecran, historique };
}

/**
 * Opens a module or a screen. A screen the account may not open is refused silently (same
 * object back). While the module screen holds unsaved changes, the request waits for the
 * unsaved-changes dialog and both menus close.
 */
export function naviguer(
  etat: EtatNavigation,
  demande: DemandeNavigation,
  acces: Acces,
): EtatNavigation {
  if (demande.type === 'ecran' && !ecranAccessible(demande.ecran, acces)) return etat;
  if (etat.ecran === 'module' && etat.modifsNonEnregistrees) {
    return { ...etat, enAttente: demande, tiroirOuvert: false, plusOuvert: false };
  }
  return executer(etat, demande);
}

/** "Continuer la saisie": the held navigation is dropped. */
export function continuerSaisie(etat: EtatNavigation): EtatNavigation {
  return etat.enAttente ? { ...etat, enAttente: null } : etat;
}

/** "Quitter sans enregistrer": the unsaved flag is cleared, then the held navigation runs. */
export function quitterSansEnregistrer(etat: EtatNavigation): EtatNavigation {
  if (!etat.enAttente) return etat;
  return executer({ ...etat, modifsNonEnregistrees: false }, etat.enAttente);
}

/** After an unlock or an initialisation: the dashboard, the history kept as it is. */
export function afficherAccueil(etat: EtatNavigation): EtatNavigation {
  return {
    ...etat,
    ecran: 'accueil',
    enAttente: null,
    tiroirOuvert: false,
    plusOuvert: false,
    numero: etat.numero + 1,
    defilerEnHaut: true,
  };
}

/** What the module screen reports: whether its open form holds unsaved changes. */
export function signalerModifications(etat: EtatNavigation, modifs: boolean): EtatNavigation {
  return etat.modifsNonEnregistrees === modifs ? etat : { ...etat, modifsNonEnregistrees: modifs };
}

/** What the module screen reports: the view it shows. */
export function signalerVue(etat: EtatNavigation, vue: VueModule): EtatNavigation {
  return etat.vueModule === vue ? etat : { ...etat, vueModule: vue };
}

// ---------------------------------------------------------------------------------------------
// Menus

export function basculerTiroir(etat: EtatNavigation): EtatNavigation {
  return { ...etat, tiroirOuvert: !etat.tiroirOuvert, plusOuvert: false };
}

export function basculerPlus(etat: EtatNavigation): EtatNavigation {
  return { ...etat, plusOuvert: !etat.plusOuvert, tiroirOuvert: false };
}

export function fermerMenus(etat: EtatNavigation): EtatNavigation {
  return etat.tiroirOuvert || etat.plusOuvert
    ? { ...etat, tiroirOuvert: false, plusOuvert: false }
    : etat;
}

// ---------------------------------------------------------------------------------------------
// Back

export interface SituationRetour {
  readonly calendrierOuvert: boolean;
  readonly dialogueSauvegardeOuvert: boolean;
  readonly conflitsEnAttente: boolean;
}

export type EtapeRetour =
  | 'fermer-calendrier'
  | 'fermer-dialogue-modifications'
  | 'fermer-dialogue-sauvegarde'
  | 'effacer-conflits'
  | 'fermer-menus'
  | 'module-puis-depiler';

/** The first applicable back step, before the module screen is asked. */
export function etapeRetour(etat: EtatNavigation, situation: SituationRetour): EtapeRetour {
  if (situation.calendrierOuvert) return 'fermer-calendrier';
  if (etat.enAttente) return 'fermer-dialogue-modifications';
  if (situation.dialogueSauvegardeOuvert) return 'fermer-dialogue-sauvegarde';
  if (situation.conflitsEnAttente) return 'effacer-conflits';
  if (etat.tiroirOuvert || etat.plusOuvert) return 'fermer-menus';
  return 'module-puis-depiler';
}

/**
 * The pop step: the last history entry, else the dashboard when elsewhere, else nothing (same
 * object back). The module view and the unsaved flag are left as they are.
 */
export function depiler(etat: EtatNavigation): EtatNavigation {
  const derniere = etat.historique[etat.historique.length - 1];
  let cible: EntreeNavigation | null = null;
  let historique = etat.historique;
  if (derniere) {
    cible = derniere;
    historique = etat.historique.slice(0, -1);
  } else if (etat.ecran !== 'accueil') {
    cible = { ecran: 'accueil' };
  }
  if (!cible) return etat;
  return {
    ...etat,
    ecran: cible.ecran,
    moduleId: cible.ecran === 'module' && cible.moduleId ? cible.moduleId : etat.moduleId,
    historique,
    numero: etat.numero + 1,
    defilerEnHaut: false,
  };
}

// ---------------------------------------------------------------------------------------------
// Entry screen

export type EcranEntree =
  'chargement' | 'rejoindre' | 'initialisation' | 'connexion' | 'application';

export interface SituationEntree {
  readonly charge: boolean;
  readonly estSecondaire: boolean;
  readonly aCompteSession: boolean;
  readonly verrouille: boolean;
}

export function ecranEntree(s: SituationEntree): EcranEntree {
  if (!s.charge) return 'chargement';
  if (s.estSecondaire && !s.aCompteSession) return 'rejoindre';
  if (!s.aCompteSession) return 'initialisation';
  if (s.verrouille && !s.estSecondaire) return 'connexion';
  return 'application';
}

/**
 * How many back steps lead from here to the root: the pops of the history (a screen reached
 * from a menu with an empty history counts one, back to the dashboard) plus one for the module
 * screen's form or detail view. Open dialogs and menus add their own levels.
 */
export function profondeurRetour(etat: EtatNavigation): number {
  const sousVue = etat.ecran === 'module' && etat.vueModule !== 'liste' ? 1 : 0;
  let pas = 0;
  for (let courant = etat; pas <= MAX_HISTORIQUE; pas += 1) {
    const suivant = depiler(courant);
    if (suivant === courant) break;
    courant = suivant;
  }
  return pas + sousVue;
}
