// A secondary device's collaboration session as React state, and what runs while it is open:
// the lock after 5 minutes without activity, the poll every 4 s (the queue replayed or the
// snapshot refreshed), and the page following the server when it moved to another port.

import { useCallback, useEffect, useMemo, useSyncExternalStore } from 'react';
import { PERIODE_SONDAGE_MS, SessionSecondaire } from '../collaboration/session-secondaire';
import { creerSurveillanceVerrou } from '../accounts/session';
import type { Compte } from '../domaine/comptes';

/** The session object (made once) and its state, read again at every change. */
export function useSessionWifi() {
  const sessionWifi = useMemo(() => new SessionSecondaire(), []);
  const etatWifi = useSyncExternalStore(
    useCallback((abonne: () => void) => sessionWifi.abonner(abonne), [sessionWifi]),
    () => sessionWifi.lire(),
  );
  // The session's account as the interface's account (a secondary device holds no PIN).
  const compteWifi = useMemo(
    () =>
      etatWifi.compte ? ({ sel_hex: '', pin_hash_hex: '', ...etatWifi.compte } as Compte) : null,
    [etatWifi.compte],
  );
  return { sessionWifi, etatWifi, compteWifi };
}

export type SessionWifi = ReturnType<typeof useSessionWifi>;

export interface OptionsAppareilSecondaire {
  readonly wifi: SessionWifi;
  readonly charge: boolean;
  readonly estSecondaire: boolean;
  /** A conflict still to be settled here keeps the page where it is. */
  readonly conflitsEnAttente: boolean;
}

export function useAppareilSecondaire(o: OptionsAppareilSecondaire) {
  const { sessionWifi, etatWifi } = o.wifi;
  const { charge, conflitsEnAttente } = o;
  const sessionOuverte = o.estSecondaire && etatWifi.token !== null && etatWifi.compte !== null;
  useEffect(() => {
    if (!charge || !sessionOuverte) return;
    const surveillance = creerSurveillanceVerrou({
      secondaire: true,
      surVerrou: (raison) => void sessionWifi.deconnecter(raison),
    });
    const sondage = setInterval(() => void sessionWifi.sonder(), PERIODE_SONDAGE_MS);
    return () => {
      surveillance.arreter();
      clearInterval(sondage);
    };
  }, [charge, sessionOuverte, sessionWifi]);

  // Everything queued here reached the server before it moved: the page follows it.
  const serveurDeplace = etatWifi.serveurDeplace;
  useEffect(() => {
    if (!serveurDeplace || !etatWifi.token || conflitsEnAttente) return;
    window.location.replace(sessionWifi.adresseSuivie(serveurDeplace));
  }, [serveurDeplace, etatWifi.token, conflitsEnAttente, sessionWifi]);
}
