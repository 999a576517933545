// Sending the offline queue, oldest first, and when to stop: a revoked session stops and keeps
// the whole queue; a network failure stops and keeps the failed change and every later one; a
// conflict hands the change to the conflict list; any other answer takes the change out.

import type { ReponseMutation, RequeteChangement } from './types';

export interface IssueRejeu {
  /** What stays queued, in order. */
  restante: RequeteChangement[];
  /** Changes answered 409 with the server's record. */
  conflits: { requete: RequeteChangement; current: Record<string, unknown> }[];
  revoque: boolean;
  erreur: string;
  horsLigne: boolean;
}

export async function rejouerFile(
  file: readonly RequeteChangement[],
  envoyer: (r: RequeteChangement) => Promise<ReponseMutation>,
): Promise<IssueRejeu> {
  const conflits: IssueRejeu['conflits'] = [];
  for (let i = 0; i < file.length; i++) {
    const reponse = await envoyer(file[i]);
    if (reponse.revoque) {
      return {
        restante: [...file],
        conflits,
        revoque: true,
        erreur: reponse.erreur ?? '',
        horsLigne: false,
      };
    }
    if (reponse.horsLigne) {
      return { restante: file.slice(i), conflits, revoque: false, erreur: '', horsLigne: true };
    }
    if (reponse.conflit && reponse.current)
      conflits.push({ requete: file[i], current: reponse.current });
  }
  return { restante: [], conflits, revoque: false, erreur: '', horsLigne: false };
}
