// The browser's own ways out: a download link, printing through a hidden frame, a new window.

import { octetsDeBase64 } from './sorties-outils';

/** Delay before the temporary address of a download is released. */
export const DELAI_LIBERATION_TELECHARGEMENT_MS = 1500;
/** Delay between writing the hidden frame and opening its print dialog. */
export const DELAI_IMPRESSION_CADRE_MS = 180;
/** Delay between opening the print dialog and removing the hidden frame. */
export const DELAI_RETRAIT_CADRE_MS = 3000;

export const MESSAGE_IMPRESSION_CADRE = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MESSAGE_IMPRESSION_FENETRE = "Fenêtre d'impression ouverte.";

/** Downloads the bytes under this name; throws what the browser raises. */
export function telechargerDansNavigateur(nom: string, typeMime: string, base64: string): void {
  const octets = octetsDeBase64(base64);
  const blob = new Blob([octets as BlobPart], { type: typeMime });
  const adresse = URL.createObjectURL(blob);
  const lien = document.createElement('a');
  lien.href = adresse;
  lien.download = nom;
  lien.style.display = 'none';
  document.body.appendChild(lien);
  lien.click();
  lien.remove();
  setTimeout(() => URL.revokeObjectURL(adresse), DELAI_LIBERATION_TELECHARGEMENT_MS);
}

function imprimerFenetrePrincipale(): void {
  try {
    window.print();
  } catch {
    // Nothing else can print; the message still tells the user where to look.
  }
}

function cadreCache(): HTMLIFrameElement {
  const cadre = document.createElement('iframe');
  cadre.setAttribute('aria-hidden', 'true');
  cadre.title = 'Impression A4';
  Object.assign(cadre.style, {
    position: 'fixed',
    right: '0',
    bottom: '0',
    width: '0',
    height: '0',
    border: '0',
    visibility: 'hidden',
  });
  return cadre;
}

/** Prints the HTML page through a hidden frame of its own; returns the message to show. */
export function imprimerDansCadre(html: string): string {
  let cadre: HTMLIFrameElement | null = null;
  try {
    cadre = cadreCache();
    document.body.appendChild(cadre);
    const fenetre = cadre.contentWindow;
    const doc = cadre.contentDocument ?? fenetre?.document;
    if (!fenetre || !doc) {
      cadre.remove();
      imprimerFenetrePrincipale();
      return MESSAGE_IMPRESSION_FENETRE;
    }
    doc.open();
    doc.write(html);
    doc.close();
    const retenu = cadre;
    setTimeout(() => {
      try {
        fenetre.focus();
        fenetre.print();
      } catch {
        imprimerFenetrePrincipale();
      }
      setTimeout(() => retenu.remove(), DELAI_RETRAIT_CADRE_MS);
    }, DELAI_IMPRESSION_CADRE_MS);
    return MESSAGE_IMPRESSION_CADRE;
  } catch {
    cadre?.remove();
    imprimerFenetrePrincipale();
    return MESSAGE_IMPRESSION_FENETRE;
  }
}

/** Opens the address in a new window that knows neither its opener nor the referrer. */
export function ouvrirDansNavigateur(url: string): void {
  window.open(url, '_blank', 'noopener,noreferrer');
}
