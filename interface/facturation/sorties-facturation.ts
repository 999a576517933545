// Output of the invoicing documents through the program's usual flows: PDF saved (Documents
// folder, mobile folder or download), print, CSV, WhatsApp. Every function answers the line
// the screen shows; nothing throws.

import type { DocumentA4 } from '../documents/modele';
import { base64DeTexte, enregistrerFichier, ouvrirWhatsApp } from '../documents/sorties';
import { exporterPdfA4, imprimerDocumentA4 } from '../documents/sorties-documents';
import { texteErreur } from '../documents/sorties-outils';
import { TYPE_MIME_CSV } from '../domaine/csv';

/** A file name part made of a client's name: letters and digits, dashes elsewhere. */
export function partieNomFichier(texte: string): string {
  const simple = texte
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .toLowerCase();
  return simple.slice(0, 40) || 'client';
}

export async function enregistrerPdf(doc: DocumentA4, nomFichier: string): Promise<string> {
  try {
    const { resultat } = await exporterPdfA4(doc, nomFichier, false);
    return resultat.message;
  } catch (erreur) {
    return `PDF non produit : ${texteErreur(erreur)}`;
  }
}

export async function imprimer(doc: DocumentA4): Promise<string> {
  try {
    return (await imprimerDocumentA4(doc)).message;
  } catch (erreur) {
    return `Impression impossible : ${texteErreur(erreur)}`;
  }
}

export async function enregistrerCsv(texte: string, nomFichier: string): Promise<string> {
  const r = await enregistrerFichier(nomFichier, TYPE_MIME_CSV, base64DeTexte(texte));
  return r.message;
}

export async function envoyerWhatsApp(texte: string, numero?: string): Promise<string> {
  const r = await ouvrirWhatsApp(texte, numero);
  return r.message;
}
