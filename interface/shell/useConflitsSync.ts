// The sync conflicts waiting to be settled, oldest first. On the main device: those a package's
// import finds (in memory: the same package brings them back) and those of pulled Wi-Fi changes
// (kept in the store, read back at start-up and at each sign-in). On a secondary device: the
// collaboration session's own list, kept on the phone for the signed-in account. Settling one
// removes it, or gives it back with the newest version to compare when the record changed again
// meanwhile; "Reporter" hides them, and a kept conflict is forgotten only once settled.

import { useCallback, useEffect, useMemo, useState } from 'react';
import { ConflitWifiRenouvele } from '../accounts/conflits-wifi';
import { resoudreConflit } from '../accounts/sync';
import type { ChoixConflit } from '../accounts/sync-paquet';
import { memeFiche, type ConflitSync } from '../magasin/conflit-sync';
import { lireConflitsEnAttente } from '../magasin/store-conflits';

/** Settling writes a record: refused to an account that may not write. */
export const MESSAGE_ARBITRAGE_REFUSE =
  'Votre rôle ne permet pas de modifier les fiches\u00a0: un compte autorisé arbitrera ce conflit.';

export interface OptionsConflitsSync {
  readonly utilisateur: string;
  readonly estSecondaire: boolean;
  /** The signed-in account may write records: settling a conflict writes one. */
  readonly peutEcrire: boolean;
  readonly charge: boolean;
  /** The account signed in (null while locked or signed out). */
  readonly compteId: string | null;
  /** A secondary device: its session token and this account's kept conflicts. */
  readonly jetonSecondaire: string | null;
  readonly conflitsSecondaire: readonly ConflitSync[];
  /** After a conflict is settled: the counts change. */
  readonly recompter: () => void;
  readonly afficherMessage: (message: string) => void;
}

/** `liste` with `nouveaux` in it, a conflict on a record already there taking its place. */
function fusionner(liste: readonly ConflitSync[], nouveaux: readonly ConflitSync[]): ConflitSync[] {
  const resultat = [...liste];
  for (const n of nouveaux) {
    const i = resultat.findIndex((c) => memeFiche(c, n) && c.source === n.source);
    if (i < 0) resultat.push(n);
    else resultat[i] = n;
  }
  return resultat;
}

export function useConflitsSync(o: OptionsConflitsSync) {
  const { charge, estSecondaire, compteId, jetonSecondaire, conflitsSecondaire } = o;
  const [principal, setPrincipal] = useState<ConflitSync[]>([]);
  // A secondary device: what "Reporter" hid (the session and its records), until it changes.
  const [reporte, setReporte] = useState<string | null>(null);
  const signature = useMemo(
    () => [jetonSecondaire ?? '', ...conflitsSecondaire.map((c) => `${c.table}|${c.id}`)].join(','),
    [jetonSecondaire, conflitsSecondaire],
  );
  const caches = estSecondaire && reporte === signature;

  // Main device: the kept conflicts come back at start-up and at each sign-in.
  useEffect(() => {
    if (!charge || estSecondaire || !compteId) return;
    let actif = true;
    lireConflitsEnAttente().then(
      (gardes) => {
        if (actif && gardes.length > 0) setPrincipal((l) => fusionner(gardes, l));
      },
      () => undefined,
    );
    return () => {
      actif = false;
    };
  }, [charge, estSecondaire, compteId]);

  // A package's conflicts, or a pulled record's: one on a record already listed takes its place
  // (the newest version to compare).
  const ajouter = useCallback(
    (nouveaux: readonly ConflitSync[]) => setPrincipal((l) => fusionner(l, nouveaux)),
    [],
  );
  const effacer = useCallback(() => {
    if (estSecondaire) setReporte(signature);
    else setPrincipal([]);
  }, [estSecondaire, signature]);
  /** Shows again what "Reporter" hid. */
  const reprendre = useCallback(() => setReporte(null), []);

  const { utilisateur, recompter, afficherMessage, peutEcrire } = o;
  const resoudre = useCallback(
    async (conflit: ConflitSync, choix: ChoixConflit) => {
      if (!peutEcrire) throw new Error(MESSAGE_ARBITRAGE_REFUSE);
      let message: string | null;
      try {
        message = await resoudreConflit(conflit, choix, { utilisateur, estSecondaire });
      } catch (erreur) {
        if (erreur instanceof ConflitWifiRenouvele) {
          // Changed again meanwhile: the same conflict, with the newest version to compare.
          const renouvele = { ...conflit, distant: erreur.distant };
          setPrincipal((l) => l.map((c) => (c === conflit ? renouvele : c)));
          throw new Error(erreur.message);
        }
        throw erreur;
      }
      setPrincipal((l) => l.filter((c) => c !== conflit));
      if (message) afficherMessage(message);
      recompter();
    },
    [utilisateur, estSecondaire, recompter, afficherMessage, peutEcrire],
  );

  // A reader's session leaves them waiting, kept, for an account that may write.
  let conflits: readonly ConflitSync[] = peutEcrire ? principal : [];
  if (estSecondaire) conflits = caches ? [] : conflitsSecondaire;
  /** Conflicts hidden by "Reporter" (a secondary device shows their count). */
  const reportes = caches ? conflitsSecondaire.length : 0;
  return { conflits, reportes, ajouter, remplacer: ajouter, effacer, reprendre, resoudre };
}
