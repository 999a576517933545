// Automatic encrypted backups: the key derived once from the owner's passphrase (kept in the
// store as a non-extractable Web Crypto key with its salt and iterations, never the phrase),
// the backup decrypted back in the page, then written by the host from the envelope's parts into
// "Sauvegardes automatiques" (the host checks the bytes it got against the page's digest and
// reads the flushed file back) before older files are rotated away, its state and journal
// entries, and the check of a file.

import { DOSSIER_APP } from '../documents/sorties';
import { appelerCommandeBureau, pontBureau } from '../hote/pont';
import { MODULES } from '../domaine/catalogue';
import { lireTable } from '../magasin/store';
import { enTransaction, magasin } from '../magasin/store-base';
import { lireStructureStockee } from '../magasin/store-parametres';
import { ajouterEntreeJournal } from '../magasin/journal';
import { partiesEnveloppeHote, preparerSauvegarde } from './sauvegarde';
import {
  dechiffrerOctets,
  dechiffrerSauvegarde,
  preparerCleSauvegarde,
  sha256Hexa,
  type CleSauvegarde,
} from './sauvegarde-chiffrement';
import {
  nomSauvegardeAuto,
  sauvegardeDue,
  sauvegardesASupprimer,
  dateSauvegardeAuto,
  type EtatSauvegardeAuto,
  type MotifSauvegardeAuto,
} from './sauvegarde-auto-calendrier';
import {
  lireContenuSauvegarde,
  lireEnveloppe,
  longueurEnveloppe,
  type EnveloppeOctets,
} from './sauvegarde-enveloppe';
import { texteErreur } from '../documents/sorties-outils';

const CLE_CLE = 'sauvegarde_auto_cle';
const CLE_ETAT = 'sauvegarde_auto_etat';

export const RAISON_ENDOMMAGEE = 'fichier endommagé ou incomplet.';
export const RAISON_AUTRE_PHRASE =
  'sauvegarde chiffrée avec une autre phrase secrète que celle enregistrée.';
export const RAISON_RELECTURE = 'la relecture du fichier écrit a échoué.';
export const RAISON_CONTROLE = 'la sauvegarde chiffrée ne se déchiffre pas à l’identique.';

type AppelHote = <T>(commande: string, args: Record<string, unknown>) => Promise<T>;
let appelHote: AppelHote = appelerCommandeBureau;

/** Puts another host in place of the desktop bridge's file commands (null: the bridge again). */
export function remplacerHoteSauvegardesAuto(appel: AppelHote | null): void {
  appelHote = appel ?? appelerCommandeBureau;
}

/** Whether this page can write automatic backups (the desktop host's file commands). */
export function sauvegardesAutoDisponibles(): boolean {
  return appelHote !== appelerCommandeBureau || pontBureau() !== null;
}

// ---------------------------------------------------------------------------------------------
// Key and state in the store

const abonnes = new Set<() => void>();
/** Called after every attempt and key change; returns the unsubscription. */
export function suivreSauvegardesAuto(f: () => void): () => void {
  abonnes.add(f);
  return () => abonnes.delete(f);
}

function prevenir(): void {
  for (const f of abonnes) f();
}

export async function lireCleAuto(): Promise<CleSauvegarde | null> {
  const ligne = (await magasin().table('meta').get(CLE_CLE)) as
    { valeur?: { cle?: unknown; sel?: unknown; iterations?: unknown } } | undefined;
  const v = ligne?.valeur;
  if (!v || !(v.cle instanceof CryptoKey) || !(v.sel instanceof Uint8Array)) return null;
  if (typeof v.iterations !== 'number') return null;
  return { cle: v.cle, sel: v.sel, iterations: v.iterations };
}

/**
 * Derives the key from the passphrase (fresh salt, 600,000 iterations; a short phrase is
 * refused) and keeps it, replacing any earlier one, with a journal entry.
 */
export async function choisirPhraseAuto(
  phrase: string,
  utilisateur: string,
  iterations?: number,
): Promise<void> {
  const cle = await preparerCleSauvegarde(phrase, iterations);
  await enTransaction(['meta', 'journal'], async () => {
    const avant = await magasin().table('meta').get(CLE_CLE);
    await magasin().table('meta').put({ cle: CLE_CLE, valeur: cle });
    await ajouterEntreeJournal(
      utilisateur || 'proprietaire',
      avant ? 'SAUVEGARDE_AUTO_PHRASE_CHANGEE' : 'SAUVEGARDE_AUTO_PHRASE_CHOISIE',
      'sauvegardes_automatiques',
      `iterations=${cle.iterations}`,
    );
  });
  prevenir();
}

export async function lireEtatAuto(): Promise<EtatSauvegardeAuto> {
  const ligne = (await magasin().table('meta').get(CLE_ETAT)) as
    { valeur?: EtatSauvegardeAuto } | undefined;
  return ligne?.valeur ?? {};
}

async function noterEtat(etat: EtatSauvegardeAuto): Promise<void> {
  await magasin().table('meta').put({ cle: CLE_ETAT, valeur: etat });
  prevenir();
}

// ---------------------------------------------------------------------------------------------
// Host files

export interface FichierSauvegardeAuto {
  nom: string;
  taille: number;
  date: Date;
  /** False when the host found the file is not a backup (its opening or closing bytes). */
  enveloppe: boolean;
}

/** The automatic backups of the folder (regular files only, links left out), newest first. */
export async function listerSauvegardesAuto(): Promise<FichierSauvegardeAuto[]> {
  const liste = await appelHote<{ nom: string; taille: number; enveloppe?: unknown }[]>(
    'sauvegardes_auto_lister',
    { dossierApp: DOSSIER_APP },
  );
  return liste
    .flatMap((f) => {
      const date = dateSauvegardeAuto(f.nom);
      return date ? [{ nom: f.nom, taille: f.taille, date, enveloppe: f.enveloppe !== false }] : [];
    })
    .sort((a, b) => b.date.getTime() - a.date.getTime());
}

function lireFichierAuto(nom: string): Promise<string> {
  return appelHote<string>('sauvegarde_auto_lire', {
    dossierApp: DOSSIER_APP,
    nomFichier: nom,
  });
}

// ---------------------------------------------------------------------------------------------
// Checking a file

export interface ComparaisonModule {
  module: string;
  table: string;
  sauvegarde: number;
  base: number;
}

export type ResultatVerification =
  { ok: true; fiches: number; modules: ComparaisonModule[] } | { ok: false; raison: string };

/** Decrypts a backup's text with the kept key and counts its records per module table. */
async function lireSauvegardeAuto(
  texte: string,
  cle: CleSauvegarde,
): Promise<{ ok: true; tables: Map<string, number> } | { ok: false; raison: string }> {
  const enveloppe = lireEnveloppe(texte);
  if (!enveloppe) return { ok: false, raison: RAISON_ENDOMMAGEE };
  const memeCle =
    enveloppe.iterations === cle.iterations &&
    enveloppe.sel.length === cle.sel.length &&
    enveloppe.sel.every((o, i) => o === cle.sel[i]);
  if (!memeCle) return { ok: false, raison: RAISON_AUTRE_PHRASE };
  let contenu;
  try {
    contenu = lireContenuSauvegarde(await dechiffrerSauvegarde(enveloppe, cle.cle));
  } catch {
    return { ok: false, raison: RAISON_ENDOMMAGEE };
  }
  if (!contenu) return { ok: false, raison: RAISON_ENDOMMAGEE };
  return {
    ok: true,
    tables: new Map([...contenu.tables].map(([t, l]) => [t, l.length])),
  };
}

/**
 * "Vérifier": reads a backup file, decrypts it with the kept key and compares its record counts
 * per module with the store's. Changes nothing.
 */
export async function verifierSauvegardeAuto(nom: string): Promise<ResultatVerification> {
  const cle = await lireCleAuto();
  if (!cle) return { ok: false, raison: 'aucune phrase secrète enregistrée.' };
  let texte;
  try {
    texte = await lireFichierAuto(nom);
  } catch (e) {
    return { ok: false, raison: `${texteErreur(e)}.` };
  }
  const lu = await lireSauvegardeAuto(texte, cle);
  if (!lu.ok) return lu;
  const modules: ComparaisonModule[] = [];
  for (const m of MODULES) {
    modules.push({
      module: m.nomCourt,
      table: m.table,
      sauvegarde: lu.tables.get(m.table) ?? 0,
      base: (await lireTable(m.table)).length,
    });
  }
  return { ok: true, fiches: modules.reduce((n, m) => n + m.sauvegarde, 0), modules };
}

// ---------------------------------------------------------------------------------------------
// Making a backup

/** Whether the envelope decrypts with the key into exactly the plain bytes it was made from. */
async function dechiffreALIdentique(
  enveloppe: EnveloppeOctets,
  cle: CryptoKey,
  clair: Uint8Array,
): Promise<boolean> {
  let relu: Uint8Array;
  try {
    relu = await dechiffrerOctets(enveloppe, cle);
  } catch {
    return false;
  }
  if (relu.length !== clair.length) return false;
  for (let i = 0; i < relu.length; i += 1) if (relu[i] !== clair[i]) return false;
  return true;
}

export type ResultatSauvegardeAuto =
  | { etat: 'faite'; nom: string; fiches: number; supprimees: string[] }
  | { etat: 'inutile' }
  | { etat: 'sans-phrase' }
  | { etat: 'echec'; raison: string };

let enCours: Promise<ResultatSauvegardeAuto> | null = null;

/**
 * Makes an automatic backup when one is due (see `sauvegardeDue`): the encrypted bytes are
 * decrypted with the kept key and compared with the plain bytes, the file is written by the
 * host (which refuses bytes other than those the page digested, and reads the flushed file back
 * against the text it wrote) and its size checked, and only then are older files rotated away.
 * A failure changes no earlier file; it is journaled and kept in the state. Never throws.
 * Concurrent calls share the run in progress.
 */
export function sauvegarderAutomatiquement(
  motif: MotifSauvegardeAuto,
  maintenant: () => Date = () => new Date(),
): Promise<ResultatSauvegardeAuto> {
  if (enCours) return enCours;
  enCours = executer(motif, maintenant).finally(() => {
    enCours = null;
  });
  return enCours;
}

async function executer(
  motif: MotifSauvegardeAuto,
  maintenant: () => Date,
): Promise<ResultatSauvegardeAuto> {
  let etat: EtatSauvegardeAuto = {};
  try {
    if (!sauvegardesAutoDisponibles()) return { etat: 'inutile' };
    const cle = await lireCleAuto();
    if (!cle) return { etat: 'sans-phrase' };
    etat = await lireEtatAuto();
    const instant = maintenant();
    if (!sauvegardeDue(etat, instant, motif)) return { etat: 'inutile' };
    const nom = nomSauvegardeAuto(instant);
    const { clair, enveloppe, fiches } = await preparerSauvegarde(
      await lireStructureStockee(),
      cle,
      instant,
    );
    if (!(await dechiffreALIdentique(enveloppe, cle.cle, clair))) {
      throw new Error(RAISON_CONTROLE);
    }
    const ecrit = await appelHote<{ taille?: unknown } | null>('sauvegarde_auto_ecrire', {
      dossierApp: DOSSIER_APP,
      nomFichier: nom,
      ...partiesEnveloppeHote(enveloppe),
      sha256Donnees: await sha256Hexa(enveloppe.donnees),
    });
    if (ecrit?.taille !== longueurEnveloppe(enveloppe)) throw new Error(RAISON_RELECTURE);
    const supprimees: string[] = [];
    const restants = await listerSauvegardesAuto();
    for (const ancien of sauvegardesASupprimer(restants, instant)) {
      if (ancien === nom) continue;
      try {
        await appelHote('sauvegarde_auto_supprimer', {
          dossierApp: DOSSIER_APP,
          nomFichier: ancien,
        });
        supprimees.push(ancien);
      } catch {
        // left for the next rotation
      }
    }
    const le = instant.toISOString();
    await noterEtat({ derniere: { le, fiches, nom }, tentative: { le, ok: true } });
    await ajouterEntreeJournal(
      'systeme',
      'SAUVEGARDE_AUTO',
      nom,
      `motif=${motif};lignes=${fiches};supprimees=${supprimees.length}`,
    );
    return { etat: 'faite', nom, fiches, supprimees };
  } catch (e) {
    const raison = raisonEchec(e);
    try {
      await noterEtat({
        ...etat,
        tentative: { le: maintenant().toISOString(), ok: false, raison },
      });
      await ajouterEntreeJournal(
        'systeme',
        'SAUVEGARDE_AUTO_ECHEC',
        'sauvegardes_automatiques',
        `motif=${motif};raison=${raison}`,
      );
    } catch {
      // the store itself failed: nothing more can be kept
    }
    return { etat: 'echec', raison };
  }
}

function raisonEchec(e: unknown): string {
  const texte = texteErreur(e).trim();
  if (texte === '') return 'cause inconnue.';
  const phrase = texte.charAt(0).toLowerCase() + texte.slice(1);
  return /[.!?…]$/.test(phrase) ? phrase : `${phrase}.`;
}
