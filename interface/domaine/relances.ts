// Reminder letters: which invoices of a client are overdue, which level the next letter is,
// and the letter's words at each level.

import { formatMontant } from './nombres';
import { soldeAuJour, retardAuJour } from './creances';
import type { Facture, NiveauRelance, Relance } from './factures';

export const TITRES_RELANCE: Readonly<Record<NiveauRelance, string>> = {
  1: 'Relance amiable',
  2: 'Deuxième relance',
  3: 'Mise en demeure',
};

export interface FactureEnRetard {
  readonly facture: Facture;
  readonly solde: number;
  readonly retard: number;
}

/** The client's invoices past due with something owed on day `jour`, oldest due date first. */
export function facturesEnRetard(factures: readonly Facture[], jour: number): FactureEnRetard[] {
  const resultat: FactureEnRetard[] = [];
  for (const facture of factures) {
    const solde = soldeAuJour(facture, jour);
    const retard = retardAuJour(facture, jour);
    if (solde > 0 && retard > 0) resultat.push({ facture, solde, retard });
  }
  resultat.sort((a, b) => b.retard - a.retard || a.facture.numero.localeCompare(b.facture.numero));
  return resultat;
}

/** The last letter sent about any of these invoices, or null. */
export function derniereRelance(enRetard: readonly FactureEnRetard[]): Relance | null {
  let derniere: Relance | null = null;
  for (const { facture } of enRetard) {
    for (const r of facture.relances) {
      if (
        !derniere ||
        r.niveau > derniere.niveau ||
        (r.niveau === derniere.niveau && r.cree_le > derniere.cree_le)
      ) {
        derniere = r;
      }
    }
  }
  return derniere;
}

/** One above the highest level already sent about these invoices, at most a formal notice. */
export function niveauSuivant(enRetard: readonly FactureEnRetard[]): NiveauRelance {
  const derniere = derniereRelance(enRetard);
  return derniere === null ? 1 : (Math.min(3, derniere.niveau + 1) as NiveauRelance);
}

const FORMULE_POLITESSE =
  "Nous vous prions d'agréer, Madame, Monsieur, l'expression de nos salutations distinguées.";

/** The paragraphs before the table of invoices, and the ones after it. */
export function texteLettre(
  niveau: NiveauRelance,
  total: number,
  devise: string,
  precedente: Relance | null,
): { avant: string[]; apres: string[] } {
  const somme = formatMontant(total, devise);
  switch (niveau) {
    case 1:
      return {
        avant: [
          'Madame, Monsieur,',
          "Sauf erreur ou omission de notre part, les factures ci-dessous restent impayées alors que leur échéance est passée. Il s'agit peut-être d'un simple oubli : nous vous remercions de bien vouloir nous en adresser le règlement dans les meilleurs délais.",
        ],
        apres: [
          `Total restant dû : ${somme}.`,
          'Si votre paiement nous est parvenu entre-temps, nous vous prions de ne pas tenir compte de ce courrier.',
          FORMULE_POLITESSE,
        ],
      };
    case 2:
      return {
        avant: [
          'Madame, Monsieur,',
          (precedente
            ? `Malgré notre courrier du ${precedente.date}, `
            : 'Malgré notre précédent courrier, ') +
            'les factures ci-dessous restent impayées à ce jour.',
          `Nous vous demandons de régler la somme de ${somme} sous huit jours à compter de la réception de la présente.`,
        ],
        apres: [
          `Total restant dû : ${somme}.`,
          "À défaut de règlement dans ce délai, nous serions contraints d'envisager la suspension de nos prestations de gardiennage.",
          FORMULE_POLITESSE,
        ],
      };
    case 3:
      return {
        avant: [
          'Madame, Monsieur,',
          'Nos relances précédentes étant restées sans effet, nous vous mettons en demeure, par la présente, de nous régler la somme de ' +
            `${somme} au titre des factures ci-dessous, dans un délai de huit jours à compter de la réception de ce courrier.`,
        ],
        apres: [
          `Total restant dû : ${somme}.`,
          "Passé ce délai, nous nous réservons le droit de suspendre nos prestations et d'engager toute procédure de recouvrement utile, les frais en résultant restant à votre charge.",
          FORMULE_POLITESSE,
        ],
      };
  }
}

/** The WhatsApp message with the same summary as the letter. */
export function texteWhatsAppRelance(
  niveau: NiveauRelance,
  client: string,
  enRetard: readonly FactureEnRetard[],
  devise: string,
  organisme: string,
): string {
  const total = enRetard.reduce((s, e) => s + e.solde, 0);
  const lignes = enRetard.map(
    (e) =>
      `• ${e.facture.numero} du ${e.facture.dateEmission} (échéance ${e.facture.dateEcheance}) : ${formatMontant(e.solde, devise)}`,
  );
  return [
    `${TITRES_RELANCE[niveau]} — ${organisme}`,
    `Bonjour ${client},`,
    `Sauf erreur de notre part, ${enRetard.length} facture(s) restent impayées pour un total de ${formatMontant(total, devise)} :`,
    ...lignes,
    'Merci de nous adresser votre règlement au plus vite.',
    organisme,
  ].join('\n');
}
