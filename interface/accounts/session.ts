// Unlocking with a PIN, the session marker that lets a reload of the window stay unlocked, and
// the watch that locks the device (or closes a secondary device's session) after inactivity or a
// long time hidden.

import { identifiantCompare, trouverCompte, type Compte } from '../domaine/comptes';
import { estPinValide, hacherSecret } from './securite';

export const CLE_MARQUE_SESSION = 'riviro-session-uid';

export const PERIODE_VERIFICATION_MS = 15_000;
export const DELAI_INACTIVITE_MS = 900_000;
export const DELAI_ARRIERE_PLAN_MS = 900_000;
export const DELAI_SECONDAIRE_MS = 300_000;

export const RAISON_DEMARRAGE =
  'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';
export const RAISON_VERROU_MANUEL = 'Session verrouillée manuellement.';
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';
export const STATUT_VERROUILLE = 'Session verrouillée — Déverrouillage local par PIN';

export const MESSAGE_DECONNEXION_SECONDAIRE = "Vous avez été déconnecté de l'équipe.";
export const MESSAGE_INACTIVITE_SECONDAIRE = "Session Wi-Fi expirée après 5 minutes d'inactivité.";
export const MESSAGE_ARRIERE_PLAN_SECONDAIRE = "Session Wi-Fi fermée après 5 minutes d'inactivité.";

export const MESSAGE_IDENTIFIANT_VIDE = 'Sélectionnez ou saisissez votre identifiant.';
export const MESSAGE_PIN_CONNEXION = 'Saisissez votre code PIN personnel à 6 chiffres.';
export const MESSAGE_IDENTIFIANT_INCONNU = 'Identifiant introuvable sur cet appareil.';
export const MESSAGE_COMPTE_REVOQUE = 'Ce compte a été révoqué par le Propriétaire.';
export const MESSAGE_PIN_INCORRECT = 'Code PIN incorrect. Veuillez réessayer.';

export type ResultatDeverrouillage =
  { ok: true; compte: Compte } | { ok: false; message: string; viderPin: boolean };

/**
 * Checks a login in the order the screen reports failures; the PIN is hashed only once every
 * other check has passed. Writes nothing.
 */
export async function verifierDeverrouillage(
  comptes: readonly Compte[],
  identifiant: string,
  pin: string,
  hacher: typeof hacherSecret = hacherSecret,
): Promise<ResultatDeverrouillage> {
  const refus = (message: string, viderPin = false) => ({ ok: false as const, message, viderPin });
  if (identifiantCompare(identifiant) === '') return refus(MESSAGE_IDENTIFIANT_VIDE);
  if (!estPinValide(pin)) return refus(MESSAGE_PIN_CONNEXION);
  const compte = trouverCompte(comptes, identifiant);
  if (!compte) return refus(MESSAGE_IDENTIFIANT_INCONNU);
  if (!compte.actif) return refus(MESSAGE_COMPTE_REVOQUE);
  let empreinte = '';
  try {
    empreinte = await hacher(pin, compte.sel_hex);
  } catch {
    // A damaged salt cannot match any PIN.
  }
  if (empreinte === '' || empreinte !== compte.pin_hash_hex.toLowerCase()) {
    return refus(MESSAGE_PIN_INCORRECT, true);
  }
  return { ok: true, compte };
}

function stockageSession(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

/** The id of the account unlocked in this window, or null. */
export function lireMarqueSession(): string | null {
  try {
    const id = stockageSession()?.getItem(CLE_MARQUE_SESSION);
    return id ? id : null;
  } catch {
    return null;
  }
}

export function marquerSession(id: string): void {
  try {
    stockageSession()?.setItem(CLE_MARQUE_SESSION, id);
  } catch {
    // Without session storage a reload simply asks for the PIN again.
  }
}

export function effacerMarqueSession(): void {
  try {
    stockageSession()?.removeItem(CLE_MARQUE_SESSION);
  } catch {
    // Nothing stored, nothing to remove.
  }
}

export interface Delais {
  inactivite: number;
  arrierePlan: number;
  raisonInactivite: string;
  raisonArrierePlan: string;
}

export function delaisSurveillance(secondaire: boolean): Delais {
  return secondaire
    ? {
        inactivite: DELAI_SECONDAIRE_MS,
        arrierePlan: DELAI_SECONDAIRE_MS,
        raisonInactivite: MESSAGE_INACTIVITE_SECONDAIRE,
        raisonArrierePlan: MESSAGE_ARRIERE_PLAN_SECONDAIRE,
      }
    : {
        inactivite: DELAI_INACTIVITE_MS,
        arrierePlan: DELAI_ARRIERE_PLAN_MS,
        raisonInactivite: RAISON_INACTIVITE,
        raisonArrierePlan: RAISON_ARRIERE_PLAN,
      };
}

/** The reason to lock at a periodic check, or null. */
export function raisonApresVerification(
  delais: Delais,
  derniereActivite: number,
  maintenant: number,
): string | null {
  return maintenant - derniereActivite >= delais.inactivite ? delais.raisonInactivite : null;
}

/** The reason to lock when the page shows again after being hidden since `cacheeDepuis`, or null. */
export function raisonAuRetour(
  delais: Delais,
  cacheeDepuis: number,
  maintenant: number,
): string | null {
  return maintenant - cacheeDepuis >= delais.arrierePlan ? delais.raisonArrierePlan : null;
}

export interface OptionsSurveillance {
  /** Called once, with the reason, when the watch locks; the watch then stops itself. */
  surVerrou(raison: string): void;
  /** A secondary device's collaboration session: 5 minutes instead of 15, its own messages. */
  secondaire?: boolean;
  /** Receives pointer-down and key-down (the window by default). */
  cible?: EventTarget;
  /** Its visibility decides the background rule (the document by default). */
  document?: Document;
  maintenant?: () => number;
}

export interface SurveillanceVerrou {
  signalerActivite(): void;
  arreter(): void;
}

/**
 * Starts watching now (counted as activity): a check every 15 s against the inactivity limit,
 * and on showing the page again against the time it stayed hidden.
 */
export function creerSurveillanceVerrou(options: OptionsSurveillance): SurveillanceVerrou {
  const maintenant = options.maintenant ?? Date.now;
  const delais = delaisSurveillance(options.secondaire === true);
  const cible = options.cible ?? (typeof window === 'undefined' ? undefined : window);
  const doc = options.document ?? (typeof document === 'undefined' ? undefined : document);
  let derniereActivite = maintenant();
  let cacheeDepuis: number | null = null;
  let active = true;

  const verrouiller = (raison: string) => {
    arreter();
    options.surVerrou(raison);
  };
  const signalerActivite = () => {
    if (active) derniereActivite = maintenant();
  };
  const verifier = () => {
    if (!active) return;
    const raison = raisonApresVerification(delais, derniereActivite, maintenant());
    if (raison) verrouiller(raison);
  };
  const surVisibilite = () => {
    if (!active || !doc) return;
    if (doc.visibilityState === 'hidden') {
      cacheeDepuis = maintenant();
      return;
    }
    if (cacheeDepuis === null) return;
    const raison = raisonAuRetour(delais, cacheeDepuis, maintenant());
    cacheeDepuis = null;
    if (raison) verrouiller(raison);
  };

  const minuterie = setInterval(verifier, PERIODE_VERIFICATION_MS);
  cible?.addEventListener('pointerdown', signalerActivite, true);
  cible?.addEventListener('keydown', signalerActivite, true);
  doc?.addEventListener('visibilitychange', surVisibilite);
  if (doc?.visibilityState === 'hidden') cacheeDepuis = derniereActivite;

  function arreter() {
    if (!active) return;
    active = false;
    clearInterval(minuterie);
    cible?.removeEventListener('pointerdown', signalerActivite, true);
    cible?.removeEventListener('keydown', signalerActivite, true);
    doc?.removeEventListener('visibilitychange', surVisibilite);
  }

  return { signalerActivite, arreter };
}
