// Whether this interface runs on a secondary device (a browser that loaded it from the
// collaboration server): the page as it is, then the collaboration client's enquiry.

import { detecterModeSecondaire } from '../collaboration/client';
import {
  META_HOTE_WIFI,
  type DetectionSecondaire,
  type PageDetectee,
} from '../collaboration/detection';
import { pontBureau, pontMobile } from '../hote/pont';

export type { DetectionSecondaire, PageDetectee } from '../collaboration/detection';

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

export function detecterAppareilSecondaire(
  page: PageDetectee = pageCourante(),
): Promise<DetectionSecondaire> {
  return detecterModeSecondaire(page);
}
