// The output flows: save, print, share, WhatsApp and native page rendering, each routed to the
// desktop host first, then the mobile plug-in, then the browser. No flow throws: every failure
// comes back as a result with the message to show.

import { appelerCommandeBureau, pontBureau, pontMobile, type PluginMobile } from '../hote/pont';
import { LIBELLES_ORIENTATION_COURTS, type OrientationA4 } from './modele';
import {
  imprimerDansCadre,
  MESSAGE_IMPRESSION_FENETRE,
  ouvrirDansNavigateur,
  telechargerDansNavigateur,
} from './sorties-navigateur';
import { DOSSIER_APP, texteErreur } from './sorties-outils';
import { lienWhatsApp } from './whatsapp';

export { base64DeTexte, DOSSIER_APP, nomDossierApplication } from './sorties-outils';

/** The result of a save: the path (or the downloaded file's name) and the message to show. */
export interface ResultatSortie {
  ok: boolean;
  chemin?: string;
  message: string;
}

export interface ResultatAction {
  ok: boolean;
  message: string;
}

export interface ResultatWhatsApp extends ResultatAction {
  url: string;
}

/** One page image rendered by the mobile host. */
export interface PagePdfRendue {
  dataUrl: string;
  widthPx: number;
  heightPx: number;
}

export interface ResultatRenduPdf {
  ok: boolean;
  pages: PagePdfRendue[];
  message?: string;
}

export const MESSAGE_WHATSAPP_OUVERT =
  "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";
export const MESSAGE_RENDU_INDISPONIBLE = 'Rendu PDF natif indisponible hors Android.';
export const LARGEUR_RENDU_DEFAUT = 1200;

/** A desktop or a mobile host is present. */
export function hotePresent(): boolean {
  return pontBureau() !== null || pontMobile() !== null;
}

function operation(plugin: PluginMobile, nom: string): ((args: object) => unknown) | null {
  const candidat = plugin[nom];
  return typeof candidat === 'function'
    ? (candidat as (args: object) => unknown).bind(plugin)
    : null;
}

/** Calls an operation of the mobile plug-in; a missing one fails like a refused call. */
async function appelerMobile(plugin: PluginMobile, nom: string, args: object): Promise<unknown> {
  const appel = operation(plugin, nom);
  if (!appel) throw `Opération ${nom} indisponible`;
  return await appel(args);
}

function cheminRendu(reponse: unknown): string {
  const chemin = (reponse as { path?: unknown } | null)?.path;
  return typeof chemin === 'string' ? chemin : '';
}

const enregistre = (chemin: string): ResultatSortie => ({
  ok: true,
  chemin,
  message: `Fichier enregistré dans : ${chemin}`,
});

/**
 * Saves through a desktop host command that writes a file and answers its path, with the
 * messages of every desktop save.
 */
export async function enregistrerParCommandeBureau(
  commande: string,
  args: Record<string, unknown>,
): Promise<ResultatSortie> {
  try {
    const chemin = await appelerCommandeBureau<unknown>(commande, args);
    return enregistre(String(chemin ?? ''));
  } catch (erreur) {
    return { ok: false, message: `Échec d'enregistrement Windows : ${texteErreur(erreur)}` };
  }
}

/** Saves a file: the host's Documents folder, the mobile host's folder, or a browser download. */
export async function enregistrerFichier(
  nomFichier: string,
  typeMime: string,
  contenuBase64: string,
  ouvrirApres = false,
): Promise<ResultatSortie> {
  if (pontBureau()) {
    return enregistrerParCommandeBureau('enregistrer_fichier_local', {
      dossierApp: DOSSIER_APP,
      nomFichier,
      contenuBase64,
      ouvrirApres,
    });
  }
  const mobile = pontMobile();
  if (mobile) {
    try {
      const reponse = await appelerMobile(mobile, 'saveFile', {
        filename: nomFichier,
        mimeType: typeMime,
        base64: contenuBase64,
        folder: DOSSIER_APP,
        openAfter: ouvrirApres,
      });
      return enregistre(cheminRendu(reponse));
    } catch (erreur) {
      return { ok: false, message: `Échec d'enregistrement Android : ${texteErreur(erreur)}` };
    }
  }
  try {
    telechargerDansNavigateur(nomFichier, typeMime, contenuBase64);
    return { ok: true, chemin: nomFichier, message: `Fichier « ${nomFichier} » téléchargé.` };
  } catch (erreur) {
    return { ok: false, message: `Échec du téléchargement : ${texteErreur(erreur)}` };
  }
}

/**
 * Prints a document: the mobile host prints the PDF; everywhere else the HTML twin goes through
 * a hidden frame. The PDF is built by the caller in every case.
 */
export async function imprimerPdfOuHtml(
  pdfBase64: string,
  html: string,
  titre: string,
  orientation: OrientationA4 = 'portrait',
): Promise<ResultatAction> {
  const mobile = pontMobile();
  if (mobile) {
    const libelle =
      LIBELLES_ORIENTATION_COURTS[orientation] ?? LIBELLES_ORIENTATION_COURTS.portrait;
    try {
      await appelerMobile(mobile, 'printPdf', {
        filename: `print-${Date.now()}.pdf`,
        base64: pdfBase64,
        jobName: titre,
        orientation,
      });
      return { ok: true, message: `Service d'impression Android ouvert (${libelle}).` };
    } catch (erreur) {
      return { ok: false, message: `Impression Android impossible : ${texteErreur(erreur)}` };
    }
  }
  if (pontBureau()) {
    // The window's engine takes the paper from its print dialog: tell it the orientation first.
    // A host without the command (a browser window) reads the page's own CSS size.
    try {
      await appelerCommandeBureau('preparer_impression', { orientation });
    } catch {
      // Printed in the dialog's orientation; the user can still change it there.
    }
  }
  try {
    return { ok: true, message: imprimerDansCadre(html) };
  } catch {
    return { ok: true, message: MESSAGE_IMPRESSION_FENETRE };
  }
}

/** Shares a file through the mobile host, or saves it where sharing is not offered. */
export async function partagerFichier(
  nomFichier: string,
  typeMime: string,
  contenuBase64: string,
  titre?: string,
): Promise<ResultatAction> {
  const mobile = pontMobile();
  if (mobile && operation(mobile, 'shareFile')) {
    try {
      await appelerMobile(mobile, 'shareFile', {
        filename: nomFichier,
        mimeType: typeMime,
        base64: contenuBase64,
        title: titre || nomFichier,
        folder: DOSSIER_APP,
      });
      return { ok: true, message: 'Fenêtre de partage Android ouverte.' };
    } catch (erreur) {
      return { ok: false, message: `Partage Android impossible : ${texteErreur(erreur)}` };
    }
  }
  const resultat = await enregistrerFichier(nomFichier, typeMime, contenuBase64, false);
  if (!resultat.ok) return { ok: false, message: resultat.message };
  return { ok: true, message: `Fichier prêt à partager : ${resultat.chemin || nomFichier}` };
}

/** Opens WhatsApp with the text; a failing host opening falls back to the next route. */
export function ouvrirWhatsApp(texte: string, numero?: string): Promise<ResultatWhatsApp> {
  return ouvrirLienWhatsApp(lienWhatsApp(texte, numero));
}

/** Opens a WhatsApp link: desktop host, then mobile host, then a new browser window. */
export async function ouvrirLienWhatsApp(url: string): Promise<ResultatWhatsApp> {
  const fini = { ok: true, url, message: MESSAGE_WHATSAPP_OUVERT };
  if (pontBureau()) {
    try {
      await appelerCommandeBureau('ouvrir_url_externe', { url });
      return fini;
    } catch {
      // The mobile plug-in or the browser opens it instead.
    }
  }
  const mobile = pontMobile();
  if (mobile) {
    try {
      await appelerMobile(mobile, 'openWhatsApp', { url });
      return fini;
    } catch {
      // The browser opens it instead.
    }
  }
  try {
    ouvrirDansNavigateur(url);
  } catch {
    // The link is in the result; nothing more can open it.
  }
  return fini;
}

/** The mobile host renders PDF pages to images. */
export function renduPdfNatifDisponible(): boolean {
  const mobile = pontMobile();
  return mobile !== null && operation(mobile, 'renderPdfPages') !== null;
}

function estPageRendue(page: unknown): page is PagePdfRendue {
  const p = page as Partial<PagePdfRendue> | null;
  return (
    typeof p === 'object' &&
    p !== null &&
    typeof p.dataUrl === 'string' &&
    typeof p.widthPx === 'number' &&
    typeof p.heightPx === 'number'
  );
}

/** Page images of a PDF, rendered by the mobile host. */
export async function rendrePagesPdf(
  pdfBase64: string,
  largeurMax = LARGEUR_RENDU_DEFAUT,
): Promise<ResultatRenduPdf> {
  const mobile = pontMobile();
  if (!mobile || !operation(mobile, 'renderPdfPages')) {
    return { ok: false, pages: [], message: MESSAGE_RENDU_INDISPONIBLE };
  }
  try {
    const reponse = await appelerMobile(mobile, 'renderPdfPages', {
      base64: pdfBase64,
      maxWidth: largeurMax,
    });
    const brutes = (reponse as { pages?: unknown } | null)?.pages;
    const pages = Array.isArray(brutes) ? brutes.filter(estPageRendue) : [];
    return { ok: pages.length > 0, pages };
  } catch (erreur) {
    return { ok: false, pages: [], message: `Échec rendu PDF natif : ${texteErreur(erreur)}` };
  }
}
