// The owner's form and a record changed underneath it (a change pulled from a secondary device,
// or another window): which fields differ between the stored version and the one being saved.

import type { DefinitionModule } from '../records/catalogue';
import type { ValeursFiche } from '../records/types';

export const MESSAGE_CONFLIT_FORMULAIRE =
  'Cette fiche a été modifiée ailleurs pendant votre saisie (version {stockee} enregistrée, vous aviez ouvert la version {ouverte}). Choisissez la version à conserver.';

export interface DifferenceChamp {
  cle: string;
  libelle: string;
  enregistree: string;
  saisie: string;
}

function texte(v: unknown): string {
  if (v === undefined || v === null) return '';
  return typeof v === 'string' ? v : String(v);
}

/** Fields of the module whose stored and typed values differ, in catalogue order. */
export function champsDifferents(
  module: DefinitionModule,
  enregistree: ValeursFiche,
  saisie: ValeursFiche,
): DifferenceChamp[] {
  return module.champs
    .filter((c) => texte(enregistree[c.cle]) !== texte(saisie[c.cle]))
    .map((c) => ({
      cle: c.cle,
      libelle: c.libelle.trim() || c.cle,
      enregistree: texte(enregistree[c.cle]),
      saisie: texte(saisie[c.cle]),
    }));
}

export function messageConflitFormulaire(versionStockee: number, versionOuverte: number): string {
  return MESSAGE_CONFLIT_FORMULAIRE.replace('{stockee}', String(versionStockee)).replace(
    '{ouverte}',
    String(versionOuverte),
  );
}
