// Finding the collaboration server when it no longer answers at the page's address: stopped
// and started again, or after the owner's computer restarted, it may have taken another port of
// its range (the default port and the nine after it). The page, still open on the old port,
// asks each of the others on the same host name; a server found there answers this page's
// origin (and no other), so the page can deliver its queued changes there, then follow it.

import { ecrireToken, type Recuperer } from './client';
import { changementsRefusesDe } from './file-hors-ligne';
import { conflitsGardesDe, type ConflitGarde } from './conflits-gardes';
import type { ChangementRefuse } from './types';

export const PREMIER_PORT_PLAGE = 47820;
export const PORTS_PLAGE = 10;
/** Longest wait for one port's answer. */
export const DELAI_SONDE_MS = 2500;

/** The origins of the range on this host name, the current one left out. */
export function originesVoisines(origineCourante: string): string[] {
  let url: URL;
  try {
    url = new URL(origineCourante);
  } catch {
    return [];
  }
  if (url.protocol !== 'http:') return [];
  const courant = Number(url.port || '80');
  const origines: string[] = [];
  for (let port = PREMIER_PORT_PLAGE; port < PREMIER_PORT_PLAGE + PORTS_PLAGE; port++) {
    if (port !== courant) origines.push(`http://${url.hostname}:${port}`);
  }
  return origines;
}

async function repondCommeServeur(origine: string, f: Recuperer): Promise<boolean> {
  const controleur = new AbortController();
  const minuterie = setTimeout(() => controleur.abort(), DELAI_SONDE_MS);
  try {
    const r = await f(`${origine}/api/wifi/info`, {
      headers: { Accept: 'application/json' },
      cache: 'no-store',
      mode: 'cors',
      signal: controleur.signal,
    });
    if (!r.ok || !(r.headers.get('content-type') ?? '').includes('application/json')) return false;
    const corps = (await r.json()) as { mode_principal?: unknown };
    return corps.mode_principal === true;
  } catch {
    return false;
  } finally {
    clearTimeout(minuterie);
  }
}

/** The first origin of the range (lowest port) where a collaboration server answers; null when none does. */
export async function chercherServeurDeplace(
  origineCourante: string,
  f: Recuperer = (...a) => globalThis.fetch(...a),
): Promise<string | null> {
  const origines = originesVoisines(origineCourante);
  const reponses = await Promise.all(origines.map((o) => repondCommeServeur(o, f)));
  return origines.find((_, i) => reponses[i]) ?? null;
}

export function messageServeurRetrouve(origine: string): string {
  return `L'adresse de l'appareil maître a changé (${origine}) : envoi de vos modifications en attente, puis cette page s'ouvrira à la nouvelle adresse.`;
}

export function messageServeurIntrouvable(origine: string, n: number): string {
  const suite =
    n > 0
      ? ` Vos ${n} modification(s) en attente restent sur ce téléphone et partiront dès qu'il répondra : gardez cette page ouverte.`
      : " Gardez cette page ouverte : elle se reconnectera dès qu'il répondra.";
  return `L'appareil maître ne répond plus à l'adresse ${origine} ni sur les ports voisins : son adresse a peut-être changé.${suite}`;
}

export function messageSessionAilleurs(origine: string): string {
  return `L'adresse de l'appareil maître a changé (${origine}) et votre session n'y est plus ouverte : reconnectez-vous ici. Vos modifications en attente restent sur ce téléphone et partiront après la connexion.`;
}

// ---------------------------------------------------------------------------------------------
// Following the server: the page opens the new origin with its session handed over in the
// address's fragment (never sent to a server), read and removed before the application starts.

export const CLE_RELAIS = 'relais-wifi';

export interface Relais {
  token: string;
  /** What this device keeps for its users and cannot send now: shown again at the new address. */
  conserves: ChangementRefuse[];
  /** The conflicts still to settle here, every account's. */
  conflits?: ConflitGarde[];
}

export function adresseRelais(origine: string, relais: Relais): string {
  return `${origine}/#${CLE_RELAIS}=${encodeURIComponent(JSON.stringify(relais))}`;
}

/** The hand-over in a page address's fragment, or null. */
export function lireRelais(fragment: string): Relais | null {
  const prefixe = `#${CLE_RELAIS}=`;
  if (!fragment.startsWith(prefixe)) return null;
  try {
    const v = JSON.parse(decodeURIComponent(fragment.slice(prefixe.length))) as {
      token?: unknown;
      conserves?: unknown;
      conflits?: unknown;
    } | null;
    const token = v?.token;
    if (typeof token !== 'string' || !/^[0-9a-f]{64}$/.test(token)) return null;
    return {
      token,
      conserves: changementsRefusesDe(v?.conserves),
      conflits: conflitsGardesDe(v?.conflits),
    };
  } catch {
    return null;
  }
}

export function raisonAutreCompte(nom: string): string {
  return `Faite par ${nom} hors ligne à l'ancienne adresse de l'appareil maître : elle n'est pas envoyée automatiquement. Copiez-la pour la saisir de nouveau, ou écartez-la.`;
}

let relaisRecu: ChangementRefuse[] = [];
let conflitsRecus: ConflitGarde[] = [];

/**
 * At start-up, before the application reads its session: a hand-over in the address gives the
 * session token, and what came with it waits for that session to be confirmed by the server.
 * The fragment is removed from the address at once.
 */
export function recevoirRelais(): void {
  const relais = lireRelais(globalThis.location?.hash ?? '');
  if (!relais) return;
  ecrireToken(relais.token);
  relaisRecu = relais.conserves;
  conflitsRecus = relais.conflits ?? [];
  try {
    globalThis.history.replaceState(null, '', globalThis.location.pathname);
  } catch {
    // The address keeps its fragment; it is read once anyway.
  }
}

/** What the hand-over brought, once (empty afterwards). */
export function prendreRelaisRecu(): ChangementRefuse[] {
  const recu = relaisRecu;
  relaisRecu = [];
  return recu;
}

/** The conflicts the hand-over brought, once (empty afterwards). */
export function prendreConflitsRecus(): ConflitGarde[] {
  const recus = conflitsRecus;
  conflitsRecus = [];
  return recus;
}
