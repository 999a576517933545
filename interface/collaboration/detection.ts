// Whether this interface runs on a secondary device, from what the page shows and what the
// collaboration server answers on "/api/wifi/info".

export const META_HOTE_WIFI = 'riviro-wifi-host';
export const CHEMIN_REJOINDRE = '/rejoindre-equipe';

export interface DetectionSecondaire {
  readonly estSecondaire: boolean;
  readonly app_nom?: string;
  readonly app_version?: string;
  readonly structure_nom?: string;
  readonly revision?: number;
  /** The invitation code from the page address (possibly empty). */
  readonly inviteParam: string;
}

export interface PageDetectee {
  readonly hotePresent: boolean;
  readonly chemin: string;
  readonly invitation: string;
  readonly marquee: boolean;
}

/** What "/api/wifi/info" gave: a network failure, or a status, content type and body. */
export type ReponseInfo =
  { reseau: false } | { reseau: true; ok: boolean; typeContenu: string; corps: unknown };

/** True when the page alone decides that this is not a secondary device. */
export function clairementPrincipal(page: PageDetectee): boolean {
  const rejoindre = page.chemin.includes(CHEMIN_REJOINDRE) || page.invitation !== '';
  if (rejoindre) return false;
  return page.hotePresent || !page.marquee;
}

export function decider(page: PageDetectee, reponse: ReponseInfo | null): DetectionSecondaire {
  const inviteParam = page.invitation;
  const rejoindre = page.chemin.includes(CHEMIN_REJOINDRE) || inviteParam !== '';
  if (reponse === null || clairementPrincipal(page)) return { estSecondaire: false, inviteParam };
  if (!reponse.reseau || !reponse.ok) return { estSecondaire: rejoindre, inviteParam };
  if (!reponse.typeContenu.includes('application/json'))
    return { estSecondaire: false, inviteParam };
  const c = reponse.corps as Record<string, unknown> | null;
  if (typeof c === 'object' && c !== null && c.mode_principal === true) {
    return {
      estSecondaire: true,
      inviteParam,
      app_nom: typeof c.app_nom === 'string' ? c.app_nom : '',
      app_version: typeof c.app_version === 'string' ? c.app_version : '',
      structure_nom: typeof c.structure_nom === 'string' ? c.structure_nom : '',
      revision: typeof c.revision === 'number' ? c.revision : 0,
    };
  }
  return { estSecondaire: rejoindre, inviteParam };
}

/** Device label from the browser's user-agent text, first match wins. */
export function libelleAppareil(ua: string): string {
  if (/android/i.test(ua)) return 'Téléphone / Tablette Android';
  if (/iPhone|iPad|iOS/.test(ua)) return 'iPhone / iPad';
  if (ua.includes('Windows')) return 'Ordinateur Windows';
  if (ua.includes('Mac')) return 'Ordinateur Mac';
  return 'Navigateur collaborateur';
}
