// Start-up: opens the store and reads what the first screen needs, waiting no longer than its
// delay, with another try after a failure. Before the application opens, a secondary device
// resumes its collaboration session and the main device reads its server's status.

import { useEffect, useState } from 'react';
import { lireToken } from '../collaboration/client';
import type { SessionSecondaire } from '../collaboration/session-secondaire';
import { reouvrirMagasin } from '../magasin/store';
import { MESSAGES_MAGASIN, messageErreurMagasin } from '../magasin/store-erreurs';
import { lireStatut } from '../serveur-wifi/hote-wifi';
import { serveurProprietaire } from '../serveur-wifi/proprietaire';
import { demarrer, suivreDemarrage, type ResultatDemarrage } from './demarrage';

/**
 * `surOuvert` takes what start-up read into the application's state, in the same render as the
 * result itself; it must keep its identity from one render to the next.
 */
export function useDemarrageApp(
  sessionWifi: SessionSecondaire,
  surOuvert: (r: ResultatDemarrage) => void,
) {
  const [boot, setBoot] = useState<ResultatDemarrage | null>(null);
  const [echec, setEchec] = useState<string | null>(null);
  const [essai, setEssai] = useState(0);

  useEffect(() => {
    let actif = true;
    const ouvrir = async (r: ResultatDemarrage) => {
      if (r.detection.estSecondaire) {
        const token = lireToken();
        if (token) await sessionWifi.reprendre(token);
      } else if (r.etatServeur !== null) {
        serveurProprietaire.initialiser(lireStatut(r.etatServeur));
      }
      if (!actif) return;
      // A database that answers after the delay opens the application by itself.
      setEchec(null);
      surOuvert(r);
      setBoot(r);
    };
    const arreter = suivreDemarrage(demarrer(), {
      surResultat: (r) => void ouvrir(r),
      surEchec: (erreur) => setEchec(messageErreurMagasin(erreur)),
      surDelai: () => setEchec(MESSAGES_MAGASIN.delai),
    });
    return () => {
      actif = false;
      arreter();
    };
  }, [essai, sessionWifi, surOuvert]);

  const reessayer = () => {
    reouvrirMagasin();
    setEchec(null);
    setEssai((n) => n + 1);
  };

  return { boot, echec, reessayer };
}
