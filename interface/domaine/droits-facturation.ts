// Who may bill, record payments, credit and remind: the owner and the managers, on the main
// device, outside training mode, on the invoicing post. Everyone else reads.

import type { EtatPoste } from './poste';

export interface SituationFacturation {
  readonly role: string;
  readonly secondaire: boolean;
  readonly formation: boolean;
  readonly poste: Pick<EtatPoste, 'autorise' | 'message'> | null;
}

export const MESSAGE_ROLE_FACTURATION =
  'Lecture seule : la facturation, les règlements et les relances sont réservés au propriétaire et aux gestionnaires.';
export const MESSAGE_SECONDAIRE_FACTURATION =
  'Lecture seule : les factures, règlements et relances se saisissent sur l’ordinateur principal.';
export const MESSAGE_FORMATION_FACTURATION =
  'Mode formation : la facturation et les règlements sont désactivés.';

export function estRoleFacturation(role: string): boolean {
  return role === 'proprietaire' || role === 'gestionnaire';
}

/** '' when the account may act, otherwise the reason it only reads. */
export function raisonLectureSeule(s: SituationFacturation): string {
  if (s.secondaire) return MESSAGE_SECONDAIRE_FACTURATION;
  if (!estRoleFacturation(s.role)) return MESSAGE_ROLE_FACTURATION;
  if (s.formation) return MESSAGE_FORMATION_FACTURATION;
  if (s.poste && !s.poste.autorise) return s.poste.message;
  return '';
}

/** Why a module record may not be edited or deleted from the module screen, or ''. */
export function refusModule(
  table: string,
  fiche: Readonly<Record<string, unknown>>,
  action: 'modifier' | 'supprimer',
): string {
  if (
    table === 'contrats_gardiennage' &&
    typeof fiche.facture_numero === 'string' &&
    fiche.facture_numero !== ''
  ) {
    return action === 'supprimer'
      ? `La facture ${fiche.facture_numero} est numérotée : elle ne se supprime pas. Établissez un avoir depuis sa fiche.`
      : `La facture ${fiche.facture_numero} est numérotée : elle ne se modifie pas. Enregistrez un règlement ou établissez un avoir depuis sa fiche.`;
  }
  if (
    table === 'caisse_zurovaro' &&
    typeof fiche.reglement_facture === 'string' &&
    fiche.reglement_facture !== ''
  ) {
    return action === 'supprimer'
      ? 'Cette opération de caisse est le règlement d’une facture : supprimez le règlement depuis la fiche de la facture.'
      : 'Cette opération de caisse est le règlement d’une facture : elle ne se modifie pas ici.';
  }
  return '';
}
