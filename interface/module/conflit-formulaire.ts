// The owner's form and a record changed underneath it (a change pulled from a secondary device,
// or another window): which fields differ between the stored version and the one being saved.

import type { DefinitionModule } from '../domaine/catalogue';
import type { ValeursFiche } from '../domaine/types';

export const MESSAGE_CONFLIT_FORMULAIRE =
  'Cette fiche a été modifiée ailleurs pendant votre saisie (version {stockee} enregistrée, vous aviez ouvert la version {ouverte}). Choisissez la version à conserver.';

export const MESSAGE_SUPPRESSION_FORMULAIRE =
  'Cette fiche a été supprimée ailleurs pendant votre saisie. Garder votre saisie la recrée ; sinon elle reste supprimée.';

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
  enregistree: ValeursFiche | null,
  saisie: ValeursFiche,
): DifferenceChamp[] {
  const stockee = enregistree ?? {};
  return module.champs
    .filter((c) => texte(stockee[c.cle]) !== texte(saisie[c.cle]))
    .map((c) => ({
      cle: c.cle,
      libelle: c.libelle.trim() || c.cle,
      enregistree: texte(stockee[c.cle]),
      saisie: texte(saisie[c.cle]),
    }));
}

export function messageConflitFormulaire(versionStockee: number, versionOuverte: number): string {
  return MESSAGE_CONFLIT_FORMULAIRE.replace('{stockee}', String(versionStockee)).replace(
    '{ouverte}',
    String(versionOuverte),
  );
}
