// What runs on the main device once the application is loaded: the collaboration server (its
// status, its pull-and-publish cycle every 2 s while it runs, what the cycle reports back, a
// publish at once after a local change), the automatic backups, and the lock after inactivity
// of the owner's session.

import { useCallback, useEffect, useSyncExternalStore } from 'react';
import { sauvegarderAutomatiquement } from '../accounts/sauvegarde-auto';
import { demarrerSauvegardesAuto } from '../accounts/sauvegarde-auto-planif';
import { creerSurveillanceVerrou } from '../accounts/session';
import { surMomentsDeSauvegarde } from '../hote/fenetre-navigateur';
import type { ConflitSync } from '../magasin/conflit-sync';
import { hotePresent } from '../serveur-wifi/hote-wifi';
import { PERIODE_CYCLE_MS, serveurProprietaire } from '../serveur-wifi/proprietaire';

/** The callbacks must keep their identity from one render to the next. */
export interface OptionsAppareilPrincipal {
  readonly charge: boolean;
  readonly estSecondaire: boolean;
  /** The account of the open session, if any. */
  readonly compteId: string | null;
  readonly verrouiller: (raison: string) => void;
  /** Accounts changed on the server (an invitation accepted, a device revoked). */
  readonly surComptes: () => void;
  /** Records pulled from secondary devices. */
  readonly surDonnees: () => void;
  readonly surConflits: (conflits: readonly ConflitSync[]) => void;
}

export function useAppareilPrincipal(o: OptionsAppareilPrincipal) {
  const { charge, estSecondaire, compteId, verrouiller, surComptes, surDonnees, surConflits } = o;
  const statutServeur = useSyncExternalStore(
    useCallback((abonne: () => void) => serveurProprietaire.abonner(abonne), []),
    () => serveurProprietaire.lire(),
  );

  // After a local change, an account change or a settings change: publish at once.
  const synchroniserServeur = useCallback(() => {
    if (serveurProprietaire.doitTourner()) void serveurProprietaire.cycle();
  }, []);

  useEffect(() => {
    serveurProprietaire.rappels = { surComptes, surDonnees, surConflits };
  }, [surComptes, surDonnees, surConflits]);

  // Automatic backups on the main device, from start-up to the window's close.
  useEffect(
    () => (charge && !estSecondaire ? demarrerSauvegardesAuto() : undefined),
    [charge, estSecondaire],
  );
  // A window that is a browser (Windows) cannot wait at its close: the page backs up itself.
  useEffect(
    () =>
      charge && !estSecondaire
        ? surMomentsDeSauvegarde(() => void sauvegarderAutomatiquement('fermeture'))
        : undefined,
    [charge, estSecondaire],
  );

  useEffect(() => {
    if (!charge || !compteId || estSecondaire) return;
    const surveillance = creerSurveillanceVerrou({ surVerrou: verrouiller });
    return () => surveillance.arreter();
  }, [charge, compteId, estSecondaire, verrouiller]);

  // Main device with the server running: the pull-and-publish cycle every 2 s.
  useEffect(() => {
    if (!charge || estSecondaire || !statutServeur.actif || !hotePresent()) return;
    const minuterie = setInterval(() => void serveurProprietaire.cycle(), PERIODE_CYCLE_MS);
    return () => clearInterval(minuterie);
  }, [charge, estSecondaire, statutServeur.actif]);

  return { synchroniserServeur };
}
