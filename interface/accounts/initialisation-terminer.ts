// Completing the first start: hash the PIN, store the owner, the settings and the journal
// entry together, open the session and drop the draft.

import { enregistrerInitialisation } from '../magasin/store-comptes';
import { nouvelUuid } from '../outils/uuid';
import type { Compte } from '../domaine/comptes';
import {
  compteProprietaire,
  effacerBrouillon,
  structureInitiale,
  verifierInitialisation,
  type BrouillonInitialisation,
} from './initialisation';
import { genererSelHex, hacherSecret } from './securite';
import { marquerSession } from './session';
import type { Structure } from '../domaine/structure';

export type ResultatInitialisation =
  { ok: true; compte: Compte; structure: Structure } | { ok: false; message: string };

export async function terminerInitialisation(
  brouillon: BrouillonInitialisation,
  pin: string,
): Promise<ResultatInitialisation> {
  const erreur = verifierInitialisation(brouillon.identifiant, pin);
  if (erreur) return { ok: false, message: erreur };
  const structure = structureInitiale(brouillon);
  const selHex = genererSelHex(16);
  const compte = compteProprietaire({
    id: nouvelUuid(),
    identifiant: brouillon.identifiant,
    signataireNom: brouillon.signataireNom,
    selHex,
    pinHashHex: await hacherSecret(pin, selHex),
    creeLe: new Date().toISOString(),
  });
  await enregistrerInitialisation(compte, structure);
  marquerSession(compte.id);
  effacerBrouillon();
  return { ok: true, compte, structure };
}
