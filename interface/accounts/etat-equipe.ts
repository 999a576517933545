// What the shell keeps for the team screen while other screens are shown: its message line
// (where messages of actions started elsewhere land too) and the invitation last generated.

import { useCallback, useMemo, useState, type Dispatch, type SetStateAction } from 'react';
import type { Invitation } from '../domaine/invitations';

export interface EtatEquipe {
  readonly message: string;
  /** Grows with every message, so that the same text shown again counts as new. */
  readonly numeroMessage: number;
  afficherMessage(message: string): void;
  readonly invitation: Invitation | null;
  setInvitation: Dispatch<SetStateAction<Invitation | null>>;
  /** Grows when accounts changed outside the screen (pulled from the collaboration server). */
  readonly revisionComptes: number;
  comptesChanges(): void;
}

export function useEtatEquipe(): EtatEquipe {
  const [ligne, setLigne] = useState({ message: '', numero: 0 });
  const [invitation, setInvitation] = useState<Invitation | null>(null);
  const [revisionComptes, setRevisionComptes] = useState(0);
  const comptesChanges = useCallback(() => setRevisionComptes((n) => n + 1), []);
  const afficherMessage = useCallback(
    (message: string) => setLigne((l) => ({ message, numero: l.numero + 1 })),
    [],
  );
  return useMemo(
    () => ({
      message: ligne.message,
      numeroMessage: ligne.numero,
      afficherMessage,
      invitation,
      setInvitation,
      revisionComptes,
      comptesChanges,
    }),
    [ligne, afficherMessage, invitation, revisionComptes, comptesChanges],
  );
}
