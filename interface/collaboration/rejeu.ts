// Sending the offline queue, oldest first, and when to stop: a revoked session stops and keeps
// the whole queue; a network failure stops and keeps the failed change and every later one; a
// conflict hands the change to the conflict list; a refusal takes it out with the server's
// reason, to be shown; an acceptance takes it out.

import type { ReponseMutation, RequeteChangement } from './types';

export const ERREUR_REFUS_REJEU = "Modification refusée par l'appareil maître.";

export interface IssueRejeu {
  /** What stays queued, in order. */
  restante: RequeteChangement[];
  /** Changes answered 409 with the server's record. */
  conflits: { requete: RequeteChangement; current: Record<string, unknown> }[];
  /** Changes the server refused (a role, a missing field…), with its reason. */
  refusees: { requete: RequeteChangement; erreur: string }[];
  revoque: boolean;
  erreur: string;
  horsLigne: boolean;
}

export async function rejouerFile(
  file: readonly RequeteChangement[],
  envoyer: (r: RequeteChangement) => Promise<ReponseMutation>,
): Promise<IssueRejeu> {
  const conflits: IssueRejeu['conflits'] = [];
  const refusees: IssueRejeu['refusees'] = [];
  for (let i = 0; i < file.length; i++) {
    const reponse = await envoyer(file[i]);
    if (reponse.revoque) {
      return {
        restante: [...file],
        conflits,
        refusees,
        revoque: true,
        erreur: reponse.erreur ?? '',
        horsLigne: false,
      };
    }
    if (reponse.horsLigne) {
      return {
        restante: file.slice(i),
        conflits,
        refusees,
        revoque: false,
        erreur: '',
        horsLigne: true,
      };
    }
    if (reponse.conflit && reponse.current)
      conflits.push({ requete: file[i], current: reponse.current });
    else if (!reponse.ok)
      refusees.push({ requete: file[i], erreur: reponse.erreur || ERREUR_REFUS_REJEU });
  }
  return { restante: [], conflits, refusees, revoque: false, erreur: '', horsLigne: false };
}
