// The boot sequence: secondary-device detection, accounts and session, settings, device
// identifier, collaboration server state when a host is present, record counts. Each step's
// source is a dependency so the order and the decisions can be tested without a browser.

import type { Compte } from '../domaine/comptes';
import { lireComptes } from '../magasin/store-comptes';
import { RAISON_DEMARRAGE, lireMarqueSession } from '../accounts/session';
import { structureParDefaut, type Structure } from '../domaine/structure';
import { appelerCommandeBureau, pontBureau } from '../hote/pont';
import { lireStructureStockee } from '../magasin/store-parametres';
import { compterFiches, type Comptes } from './comptage';
import { detecterAppareilSecondaire, type DetectionSecondaire } from './detection';
import { identifiantCourtAppareil } from '../composants/identifiant';

export interface ResultatDemarrage {
  readonly detection: DetectionSecondaire;
  readonly comptes: Compte[];
  readonly compteSession: Compte | null;
  readonly verrouille: boolean;
  readonly raison: string;
  readonly structure: Structure;
  readonly identifiantCourt: string;
  /** The collaboration server state as the host reports it, when a host answered. */
  readonly etatServeur: unknown;
  readonly comptesParModule: Comptes;
}

export interface DependancesDemarrage {
  detecter(): Promise<DetectionSecondaire>;
  lireComptes(): Promise<Compte[]>;
  lireMarqueSession(): string | null;
  lireStructure(): Promise<Structure>;
  identifiantCourt(): Promise<string>;
  lireEtatServeur(): Promise<unknown>;
  compter(): Promise<Comptes>;
}

async function etatServeurHote(): Promise<unknown> {
  if (!pontBureau()) return null;
  try {
    const texte = await appelerCommandeBureau<unknown>('etat_serveur_wifi', {});
    return typeof texte === 'string' ? JSON.parse(texte) : texte;
  } catch {
    return null;
  }
}

export const DEPENDANCES_NAVIGATEUR: DependancesDemarrage = {
  detecter: () => detecterAppareilSecondaire(),
  lireComptes,
  lireMarqueSession,
  lireStructure: lireStructureStockee,
  identifiantCourt: identifiantCourtAppareil,
  lireEtatServeur: etatServeurHote,
  compter: compterFiches,
};

/** The marked account when it is active (unlocked), else the first account (locked). */
export function sessionAuDemarrage(
  comptes: readonly Compte[],
  marque: string | null,
): { compte: Compte | null; verrouille: boolean; raison: string } {
  if (comptes.length === 0) return { compte: null, verrouille: false, raison: '' };
  const marque_ = marque === null ? undefined : comptes.find((c) => c.id === marque && c.actif);
  if (marque_) return { compte: marque_, verrouille: false, raison: '' };
  const premier = [...comptes].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))[0];
  return { compte: premier, verrouille: true, raison: RAISON_DEMARRAGE };
}

export async function demarrer(
  d: DependancesDemarrage = DEPENDANCES_NAVIGATEUR,
): Promise<ResultatDemarrage> {
  const detection = await d.detecter();
  if (detection.estSecondaire) {
    return {
      detection,
      comptes: [],
      compteSession: null,
      verrouille: false,
      raison: '',
      structure: structureParDefaut(),
      identifiantCourt: await d.identifiantCourt(),
      etatServeur: null,
      comptesParModule: {},
    };
  }
  const comptes = await d.lireComptes();
  const session = sessionAuDemarrage(comptes, d.lireMarqueSession());
  const structure = await d.lireStructure();
  const identifiantCourt = await d.identifiantCourt();
  const etatServeur = await d.lireEtatServeur();
  const comptesParModule = await d.compter();
  return {
    detection,
    comptes,
    compteSession: session.compte,
    verrouille: session.verrouille,
    raison: session.raison,
    structure,
    identifiantCourt,
    etatServeur,
    comptesParModule,
  };
}

/**
 * How long the boot may wait for the local database before the failure screen shows. A
 * database open that never answers (another window holding it, a stalled disk) would
 * otherwise leave the loading line for ever; a large profile on a slow machine reads well
 * within this.
 */
export const DELAI_DEMARRAGE_MS = 20_000;

export interface SuiviDemarrage<R> {
  surResultat(resultat: R): void;
  surEchec(erreur: unknown): void;
  /** The boot has not ended after the delay; its result, if it comes later, is still given. */
  surDelai(): void;
}

/**
 * Follows a boot: its result or failure, and the delay passed first when it hangs. Returns the
 * function that stops following it (a new attempt, the component gone): nothing is reported
 * after that.
 */
export function suivreDemarrage<R>(
  boot: Promise<R>,
  suivi: SuiviDemarrage<R>,
  delaiMs: number = DELAI_DEMARRAGE_MS,
): () => void {
  let actif = true;
  const minuterie = setTimeout(() => {
    if (actif) suivi.surDelai();
  }, delaiMs);
  boot.then(
    (resultat) => {
      clearTimeout(minuterie);
      if (actif) suivi.surResultat(resultat);
    },
    (erreur: unknown) => {
      clearTimeout(minuterie);
      if (actif) suivi.surEchec(erreur);
    },
  );
  return () => {
    actif = false;
    clearTimeout(minuterie);
  };
}
