// The six collaboration-server operations of the host, each routed to the desktop bridge, then
// the mobile plug-in, then a plain-browser answer. JSON text from the host is parsed here.

import { appelerCommandeBureau, pontBureau, pontMobile } from '../hote/pont';

export const PORT_WIFI = 47820;

export interface SessionWifi {
  token: string;
  compte_id?: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  derniere_activite_ms: number;
}

export interface StatutServeur {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: SessionWifi[];
  revision: number;
  /** The host's warning about the server (empty when all is well). */
  alerte_etat?: string;
}

export interface ResultatTirage {
  mutations: unknown[];
  comptes_maj: unknown[] | null;
  invitations_maj: unknown[] | null;
  sessions: SessionWifi[];
  revision: number;
}

export function statutParDefaut(): StatutServeur {
  return {
    actif: false,
    ip: '127.0.0.1',
    port: PORT_WIFI,
    url_base: '',
    sessions: [],
    revision: 0,
  };
}

function objet(v: unknown): Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v)
    ? (v as Record<string, unknown>)
    : {};
}

function analyser(v: unknown): unknown {
  if (typeof v === 'string') return v === '' ? {} : JSON.parse(v);
  const json = objet(v).json;
  if (typeof json === 'string') return JSON.parse(json);
  return v;
}

function sessions(v: unknown): SessionWifi[] {
  return Array.isArray(v)
    ? v.filter((s): s is SessionWifi => typeof objet(s).token === 'string')
    : [];
}

/** A status as the host sent it, over the defaults. */
export function lireStatut(v: unknown): StatutServeur {
  const o = objet(v);
  const d = statutParDefaut();
  return {
    actif: o.actif === true,
    ip: typeof o.ip === 'string' ? o.ip : d.ip,
    port: typeof o.port === 'number' ? o.port : d.port,
    url_base: typeof o.url_base === 'string' ? o.url_base : '',
    sessions: sessions(o.sessions),
    revision: typeof o.revision === 'number' ? o.revision : 0,
    alerte_etat: typeof o.alerte_etat === 'string' ? o.alerte_etat : '',
  };
}

export function lireTirage(v: unknown): ResultatTirage {
  const o = objet(v);
  return {
    mutations: Array.isArray(o.mutations) ? o.mutations : [],
    comptes_maj: Array.isArray(o.comptes_maj) ? o.comptes_maj : null,
    invitations_maj: Array.isArray(o.invitations_maj) ? o.invitations_maj : null,
    sessions: sessions(o.sessions),
    revision: typeof o.revision === 'number' ? o.revision : 0,
  };
}

export function hotePresent(): boolean {
  return pontBureau() !== null || pontMobile() !== null;
}

async function appeler(
  commande: string,
  methodeMobile: string,
  args: Record<string, unknown>,
): Promise<unknown | undefined> {
  if (pontBureau()) return analyser(await appelerCommandeBureau<unknown>(commande, args));
  const mobile = pontMobile();
  const methode = mobile?.[methodeMobile];
  if (typeof methode === 'function') {
    return analyser(await (methode as (a: unknown) => Promise<unknown>).call(mobile, args));
  }
  return undefined;
}

export async function demarrerServeur(
  snapshotJson: string,
  port = PORT_WIFI,
): Promise<StatutServeur> {
  const r = await appeler('demarrer_serveur_wifi', 'startWifiServer', { port, snapshotJson });
  if (r === undefined) return { ...statutParDefaut(), url_base: globalThis.location?.origin ?? '' };
  return lireStatut(r);
}

export async function arreterServeur(): Promise<{ ok: true }> {
  await appeler('arreter_serveur_wifi', 'stopWifiServer', {});
  return { ok: true };
}

export async function etatServeur(): Promise<StatutServeur> {
  try {
    const r = await appeler('etat_serveur_wifi', 'wifiServerStatus', {});
    return r === undefined ? statutParDefaut() : lireStatut(r);
  } catch {
    return statutParDefaut();
  }
}

export interface ResultatPublication {
  ok: boolean;
  revision: number;
  /** The desktop host's name for this snapshot, the base of the next one sent by changes. */
  base?: string;
  /** Why changes were refused ("base_differente": send the whole snapshot). */
  code?: string;
}

function lirePublication(r: unknown): ResultatPublication {
  const o = objet(r);
  return {
    ok: o.ok === true,
    revision: typeof o.revision === 'number' ? o.revision : 0,
    ...(typeof o.base === 'string' && o.base !== '' ? { base: o.base } : {}),
    ...(typeof o.code === 'string' ? { code: o.code } : {}),
  };
}

export async function publierSnapshot(snapshotJson: string): Promise<ResultatPublication> {
  const r = await appeler('maj_snapshot_wifi', 'updateWifiSnapshot', { snapshotJson });
  if (r === undefined) return { ok: false, revision: 0 };
  return lirePublication(r);
}

/**
 * The snapshot as its changes since the one the desktop host named `base`; null without the
 * desktop bridge (the mobile plug-in and a plain browser only take whole snapshots).
 */
export async function publierChangements(
  base: string,
  changementsJson: string,
): Promise<ResultatPublication | null> {
  if (!pontBureau()) return null;
  const r = await appelerCommandeBureau<unknown>('maj_partielle_snapshot_wifi', {
    base,
    changementsJson,
  });
  return lirePublication(analyser(r));
}

export async function tirerMutations(): Promise<ResultatTirage> {
  const r = await appeler('tirer_mutations_wifi', 'pullWifiMutations', {});
  return lireTirage(r ?? {});
}

export async function revoquerSession(token: string): Promise<{ ok: true }> {
  await appeler('revoquer_session_wifi', 'revokeWifiSession', { token });
  return { ok: true };
}
