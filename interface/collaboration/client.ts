// The secondary device's calls to the collaboration server, all on the page's own origin.
// Every request with a body is JSON; network failures come back as values, never thrown.

import { CLE_TOKEN } from './jeton';
import { lireReponseMutation } from './mutation';
import {
  clairementPrincipal,
  decider,
  type DetectionSecondaire,
  type PageDetectee,
  type ReponseInfo,
} from './detection';
import type { ReponseMutation, RequeteChangement } from './types';

export const ERREUR_SNAPSHOT_REVOQUE = 'Session expirée ou révoquée par le Propriétaire.';
export const ERREUR_RESEAU_SNAPSHOT = 'Réseau Wi-Fi temporairement inaccessible.';

export type Recuperer = typeof fetch;

/**
 * The collaboration server's origin when it is not the page's own: the server came back on
 * another port of its range and this page, still open on the old one, reaches it there. Empty
 * while the server answers on the page's own origin.
 */
let origineServeur = '';

export function lireOrigineServeur(): string {
  return origineServeur;
}

export function changerOrigineServeur(origine: string): void {
  origineServeur = origine;
}

function recuperer(): Recuperer {
  return (entree, init) =>
    globalThis.fetch(
      typeof entree === 'string' && entree.startsWith('/') ? origineServeur + entree : entree,
      init,
    );
}

const JSON_ENTETES = { 'Content-Type': 'application/json', Accept: 'application/json' };

async function corpsJson(reponse: Response): Promise<unknown> {
  try {
    return await reponse.json();
  } catch {
    return {};
  }
}

/**
 * Network failure → null; otherwise status and JSON body (an empty object when unreadable).
 * With `delaiReponseMs`, a request whose answer has not begun by then counts as a failure.
 */
async function appeler(
  chemin: string,
  init: RequestInit,
  f: Recuperer,
  delaiReponseMs?: number,
): Promise<{ statut: number; corps: unknown } | null> {
  const controleur =
    delaiReponseMs !== undefined && typeof AbortController !== 'undefined'
      ? new AbortController()
      : null;
  const minuterie = controleur ? setTimeout(() => controleur.abort(), delaiReponseMs) : undefined;
  let reponse: Response;
  try {
    reponse = await f(chemin, {
      cache: 'no-store',
      ...init,
      ...(controleur ? { signal: controleur.signal } : {}),
    });
  } catch {
    return null;
  } finally {
    clearTimeout(minuterie);
  }
  return { statut: reponse.status, corps: await corpsJson(reponse) };
}

function poster(corps: unknown, token?: string): RequestInit {
  return {
    method: 'POST',
    headers: token ? { ...JSON_ENTETES, Authorization: `Bearer ${token}` } : JSON_ENTETES,
    body: JSON.stringify(corps),
  };
}

export async function detecterModeSecondaire(
  page: PageDetectee,
  f: Recuperer = recuperer(),
): Promise<DetectionSecondaire> {
  if (clairementPrincipal(page)) return decider(page, null);
  let info: ReponseInfo;
  try {
    const r = await f('/api/wifi/info', {
      headers: { Accept: 'application/json' },
      cache: 'no-store',
    });
    const typeContenu = r.headers.get('content-type') ?? '';
    info = {
      reseau: true,
      ok: r.ok,
      typeContenu,
      corps: typeContenu.includes('application/json') ? await corpsJson(r) : null,
    };
  } catch {
    info = { reseau: false };
  }
  return decider(page, info);
}

/** A JSON answer of the server, or null when the network failed. */
export type Reponse = Record<string, unknown> | null;

function objet(corps: unknown): Record<string, unknown> {
  return typeof corps === 'object' && corps !== null && !Array.isArray(corps)
    ? (corps as Record<string, unknown>)
    : {};
}

export async function rejoindreParCode(
  code: string,
  deviceLabel: string,
  f: Recuperer = recuperer(),
): Promise<Reponse> {
  const r = await appeler(
    '/api/wifi/rejoindre',
    poster({ code: code.trim(), device_label: deviceLabel }),
    f,
  );
  return r && objet(r.corps);
}

export async function lireSelCollaborateur(
  identifiant: string,
  f: Recuperer = recuperer(),
): Promise<Reponse> {
  const q = encodeURIComponent(identifiant.trim().toLowerCase());
  const r = await appeler(
    `/api/wifi/salt?identifiant=${q}`,
    { headers: { Accept: 'application/json' } },
    f,
  );
  return r && objet(r.corps);
}

export interface ValeursConnexion {
  identifiant: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex: string;
  code_invite: string;
  nouveau_sel_hex: string;
  nouveau_pin_hash_hex: string;
  nouveau_mdp_hash_hex: string;
  device_label: string;
}

export async function connecterCollaborateur(
  valeurs: ValeursConnexion,
  f: Recuperer = recuperer(),
): Promise<Reponse> {
  const r = await appeler('/api/wifi/login', poster(valeurs), f);
  if (!r) return null;
  const corps = objet(r.corps);
  if (corps.ok === true && typeof corps.token === 'string' && corps.token) {
    ecrireToken(corps.token);
  }
  return corps;
}

/** Longest wait for the start of the answer with the published data. */
const DELAI_SNAPSHOT_MS = 30000;

export type ReponseSnapshot =
  | { ok: true; inchange: false; corps: Record<string, unknown> }
  | { ok: true; inchange: true }
  | { ok: false; revoque?: boolean; erreur: string };

/**
 * The published data. With the revision the device holds, asks for nothing when it is still
 * current (`If-None-Match`, answered 304: `inchange`) and otherwise for the changes since then
 * (`depuis`); the server answers the whole data when it cannot tell them. Without it, the whole
 * data.
 */
export async function lireSnapshot(
  token: string,
  f: Recuperer = recuperer(),
  revisionDetenue: number | null = null,
): Promise<ReponseSnapshot> {
  const entetes: Record<string, string> = {
    Authorization: `Bearer ${token}`,
    Accept: 'application/json',
  };
  let chemin = '/api/wifi/snapshot';
  if (revisionDetenue !== null) {
    entetes['If-None-Match'] = `"${revisionDetenue}"`;
    chemin += `?depuis=${revisionDetenue}`;
  }
  // Refreshes run one after the other: a request left unanswered must not hold the next back.
  const r = await appeler(chemin, { headers: entetes }, f, DELAI_SNAPSHOT_MS);
  if (!r) return { ok: false, erreur: ERREUR_RESEAU_SNAPSHOT };
  if (r.statut === 304 && revisionDetenue !== null) return { ok: true, inchange: true };
  const corps = objet(r.corps);
  if (r.statut === 401 || r.statut === 403) {
    const erreur =
      typeof corps.erreur === 'string' && corps.erreur ? corps.erreur : ERREUR_SNAPSHOT_REVOQUE;
    return { ok: false, revoque: true, erreur };
  }
  if (r.statut !== 200 || corps.ok !== true) {
    return {
      ok: false,
      erreur: typeof corps.erreur === 'string' ? corps.erreur : ERREUR_RESEAU_SNAPSHOT,
    };
  }
  return { ok: true, inchange: false, corps };
}

/**
 * Longest wait for the answer to a change: a port held by a program that never answers must not
 * hold the queue back. A change that did arrive is sent again with the same `op_uuid`, which
 * the server answers as a repeat.
 */
const DELAI_MUTATION_MS = 20000;

export async function envoyerMutation(
  token: string,
  requete: RequeteChangement,
  force: boolean,
  f: Recuperer = recuperer(),
): Promise<ReponseMutation> {
  // Who queued the change stays on this device.
  const { titulaire: _titulaire, ...envoi } = requete;
  const r = await appeler(
    '/api/wifi/mutate',
    poster({ ...envoi, force }, token),
    f,
    DELAI_MUTATION_MS,
  );
  return lireReponseMutation(r ? r.statut : null, r?.corps);
}

/** Forgets the stored token, then tells the server; any failure is ignored. */
export async function deconnecterCollaborateur(token: string, f: Recuperer = recuperer()) {
  ecrireToken(null);
  await appeler('/api/wifi/logout', poster({}, token), f);
}

// ---------------------------------------------------------------------------------------------
// The session token, in session storage: closing the tab ends the session on the device.

export function lireToken(): string | null {
  try {
    return globalThis.sessionStorage?.getItem(CLE_TOKEN) || null;
  } catch {
    return null;
  }
}

export function ecrireToken(token: string | null): void {
  try {
    if (token) globalThis.sessionStorage?.setItem(CLE_TOKEN, token);
    else globalThis.sessionStorage?.removeItem(CLE_TOKEN);
  } catch {
    // Storage refused: the session lasts as long as the page.
  }
}
