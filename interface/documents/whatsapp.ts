// WhatsApp click-to-chat: the link for a number and a text, and the summary of one record.

import editeur from '../../editeur.json';
import type { Structure } from '../domaine/structure';
import type { DefinitionModule } from '../domaine/catalogue';
import { formatMontant } from '../domaine/nombres';
import type { ValeursFiche } from '../domaine/types';
import { estChampMonetaire } from './composition';

/** The maker's support number (build-time value, digits only), used when none is usable. */
export const NUMERO_SUPPORT_WHATSAPP: string = editeur.supportWhatsApp;

export const HOTE_WHATSAPP: string = editeur.hoteWhatsApp;

export const MESSAGE_WHATSAPP_FICHE = 'WhatsApp ouvert avec le récapitulatif de la fiche.';

/** The digits of the number; the support number when none is given or it holds no digit. */
export function numeroWhatsApp(numero?: string | null): string {
  const chiffres = (numero ?? '').replace(/\D/g, '');
  return chiffres === '' ? NUMERO_SUPPORT_WHATSAPP : chiffres;
}

/** "https://{host}/{digits}?text={text}", the text in URI-component encoding. */
export function lienWhatsApp(texte: string, numero?: string | null): string {
  return `https://${HOTE_WHATSAPP}/${numeroWhatsApp(numero)}?text=${encodeURIComponent(texte)}`;
}

/**
 * The click-to-chat link without a recipient ("https://{host}/?text={text}"): WhatsApp asks
 * whom to send it to. For messages meant for someone whose number is not known, which must not
 * go to the support number.
 */
export function lienWhatsAppSansDestinataire(texte: string): string {
  return `https://${HOTE_WHATSAPP}/?text=${encodeURIComponent(texte)}`;
}

function valeurPresente(valeur: unknown): valeur is string | number | boolean {
  if (typeof valeur === 'string') return valeur.trim() !== '';
  return typeof valeur === 'number' || typeof valeur === 'boolean';
}

/**
 * "*{organisation} — {objet}*", then "- {label} : {value}" for every field that holds a value,
 * in catalogue order, amounts formatted in the organisation's currency.
 */
export function recapitulatifWhatsApp(
  module: DefinitionModule,
  fiche: ValeursFiche,
  structure: Structure,
): string {
  const lignes = [`*${structure.nomOrganisme} — ${module.objetCentral}*`];
  for (const champ of module.champs) {
    const valeur = fiche[champ.cle];
    if (!valeurPresente(valeur)) continue;
    const texte = estChampMonetaire(champ)
      ? formatMontant(valeur, structure.devise)
      : String(valeur).trim();
    lignes.push(`- ${champ.libelle} : ${texte}`);
  }
  return lignes.join('\n');
}
