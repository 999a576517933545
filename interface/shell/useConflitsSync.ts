// The sync conflicts waiting to be settled, oldest first: those the main device's server pulls,
// those the collaboration client meets, those a backup's import finds. Settling one removes it,
// or gives it back with the newest version to compare when the record changed again meanwhile.

import { useCallback, useEffect, useState } from 'react';
import { ConflitWifiRenouvele, ecouterConflitsWifi } from '../accounts/conflits-wifi';
import { resoudreConflit } from '../accounts/sync';
import type { ChoixConflit } from '../accounts/sync-paquet';
import type { ConflitSync } from '../magasin/conflit-sync';

export interface OptionsConflitsSync {
  readonly utilisateur: string;
  readonly estSecondaire: boolean;
  /** After a conflict is settled: the counts change. */
  readonly recompter: () => void;
  readonly afficherMessage: (message: string) => void;
}

export function useConflitsSync(o: OptionsConflitsSync) {
  const [conflits, setConflits] = useState<ConflitSync[]>([]);

  const ajouter = useCallback(
    (nouveaux: readonly ConflitSync[]) => setConflits((l) => [...l, ...nouveaux]),
    [],
  );
  // A record pulled again replaces its pending conflict (the newest version to compare).
  const remplacer = useCallback(
    (nouveaux: readonly ConflitSync[]) =>
      setConflits((l) => [
        ...l.filter((c) => !nouveaux.some((n) => n.table === c.table && n.id === c.id)),
        ...nouveaux,
      ]),
    [],
  );
  const effacer = useCallback(() => setConflits([]), []);

  // Conflicts met by the collaboration client join the pending list, oldest first.
  useEffect(() => ecouterConflitsWifi((c) => setConflits((l) => [...l, c])), []);

  const { utilisateur, estSecondaire, recompter, afficherMessage } = o;
  const resoudre = useCallback(
    async (conflit: ConflitSync, choix: ChoixConflit) => {
      let message: string | null;
      try {
        message = await resoudreConflit(conflit, choix, { utilisateur, estSecondaire });
      } catch (erreur) {
        if (erreur instanceof ConflitWifiRenouvele) {
          // Changed again meanwhile: the same conflict, with the newest version to compare.
          const renouvele = { ...conflit, distant: erreur.distant };
          setConflits((l) => l.map((c) => (c === conflit ? renouvele : c)));
          throw new Error(erreur.message);
        }
        throw erreur;
      }
      setConflits((l) => l.filter((c) => c !== conflit));
      if (message) afficherMessage(message);
      recompter();
    },
    [utilisateur, estSecondaire, recompter, afficherMessage],
  );

  return { conflits, ajouter, remplacer, effacer, resoudre };
}
