// Whether this interface runs on a secondary device (a browser that loaded it from the
// collaboration server). The owner's own window, with a host, or a page the server did not
// mark, is never one. The server enquiry of the collaboration client takes the remaining case;
// until it is wired in, that case also answers "not secondary".

import { pontBureau, pontMobile } from '../hote/pont';

export const META_HOTE_WIFI = 'riviro-wifi-host';
export const CHEMIN_REJOINDRE = '/rejoindre-equipe';

export interface DetectionSecondaire {
  readonly estSecondaire: boolean;
  /** Organisation name announced by the server. */
  readonly nomStructure: string;
  /** Invitation code from the page address. */
  readonly invitation: string;
}

export interface PageDetectee {
  readonly hotePresent: boolean;
  readonly chemin: string;
  readonly invitation: string;
  readonly marquee: boolean;
}

/** True when the page alone decides that this is not a secondary device. */
export function clairementPrincipal(page: PageDetectee): boolean {
  const rejoindre = page.chemin.includes(CHEMIN_REJOINDRE) || page.invitation !== '';
  if (rejoindre) return false;
  return page.hotePresent || !page.marquee;
}

function pageCourante(): PageDetectee {
  const adresse = new URL(globalThis.location?.href ?? 'about:blank');
  return {
    hotePresent: pontBureau() !== null || pontMobile() !== null,
    chemin: adresse.pathname,
    invitation: (adresse.searchParams.get('invite') ?? '').trim(),
    marquee:
      typeof document !== 'undefined' &&
      document.querySelector(`meta[name="${META_HOTE_WIFI}"]`) !== null,
  };
}

export async function detecterAppareilSecondaire(
  page: PageDetectee = pageCourante(),
): Promise<DetectionSecondaire> {
  const principal: DetectionSecondaire = {
    estSecondaire: false,
    nomStructure: '',
    invitation: page.invitation,
  };
  if (clairementPrincipal(page)) return principal;
  return principal;
}
