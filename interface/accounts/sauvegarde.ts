// Encrypted backups against the store: exporting every module table and the settings into an
// encrypted file through the save-file flow, and restoring such a file in one transaction.

import {
  DOSSIER_APP,
  enregistrerFichier,
  enregistrerParCommandeBureau,
} from '../documents/sorties';
import { base64DOctets } from '../documents/sorties-outils';
import { pontBureau } from '../hote/pont';
import { MODULES } from '../domaine/catalogue';
import { lireTable } from '../magasin/store';
import { remplacerTables, type Progression } from '../magasin/store-masse';
import type { Fiche } from '../domaine/types';
import {
  chiffrerOctets,
  dechiffrerSauvegarde,
  preparerCleSauvegarde,
  type CleSauvegarde,
} from './sauvegarde-chiffrement';
import {
  MESSAGE_RESTAURATION_IMPOSSIBLE,
  TYPE_MIME_SAUVEGARDE,
  lireContenuSauvegarde,
  lireEnveloppe,
  messageSauvegardeCreee,
  nomFichierSauvegarde,
  octetsContenuSauvegarde,
  octetsEnveloppe,
  type ContenuRestaure,
  type EnveloppeOctets,
} from './sauvegarde-enveloppe';
import { CLE_STRUCTURE, lireStructure, type Structure } from '../domaine/structure';

/** Every module table read whole, in catalogue order, training and example records included. */
export async function tablesCompletes(): Promise<Map<string, readonly Fiche[]>> {
  const lues = await Promise.all(MODULES.map((m) => lireTable(m.table)));
  return new Map(MODULES.map((m, i) => [m.table, lues[i] as readonly Fiche[]]));
}

/** A backup made now: its plain content's bytes, their encrypted envelope, its record count. */
export interface SauvegardePreparee {
  clair: Uint8Array<ArrayBuffer>;
  enveloppe: EnveloppeOctets;
  fiches: number;
}

/**
 * A backup made now: the key first (a passphrase is checked and derived before any other
 * work), then the plain content's bytes written from the module tables (the store's in-memory
 * copies when it holds them) and the settings, then encrypted.
 */
export async function preparerSauvegarde(
  structure: Structure,
  cleOuPhrase: string | CleSauvegarde,
  maintenant: Date = new Date(),
): Promise<SauvegardePreparee> {
  const cle =
    typeof cleOuPhrase === 'string' ? await preparerCleSauvegarde(cleOuPhrase) : cleOuPhrase;
  const tables = await tablesCompletes();
  const clair = octetsContenuSauvegarde(maintenant.toISOString(), structure, tables);
  const fiches = [...tables.values()].reduce((n, l) => n + l.length, 0);
  return { clair, enveloppe: await chiffrerOctets(clair, cle), fiches };
}

/** The encrypted envelope of a backup made now (see `preparerSauvegarde`). */
export async function enveloppeSauvegarde(
  structure: Structure,
  cleOuPhrase: string | CleSauvegarde,
  maintenant: Date = new Date(),
): Promise<EnveloppeOctets> {
  return (await preparerSauvegarde(structure, cleOuPhrase, maintenant)).enveloppe;
}

/** The whole file's text written here, as base64 (the mobile host's and the browser's save). */
export async function fichierSauvegarde(
  structure: Structure,
  cleOuPhrase: string | CleSauvegarde,
  maintenant: Date = new Date(),
): Promise<string> {
  return base64DOctets(
    octetsEnveloppe(await enveloppeSauvegarde(structure, cleOuPhrase, maintenant)),
  );
}

/**
 * What the desktop host's backup commands take: the envelope's parts, from which the host
 * writes the very text `octetsEnveloppe` gives (the encrypted bytes cross the bridge as base64,
 * about 3.5 times less than the finished text would).
 */
export function partiesEnveloppeHote(e: EnveloppeOctets): {
  iterations: number;
  selBase64: string;
  ivBase64: string;
  donneesBase64: string;
} {
  return {
    iterations: e.iterations,
    selBase64: base64DOctets(e.sel),
    ivBase64: base64DOctets(e.iv),
    donneesBase64: base64DOctets(e.donnees),
  };
}

export interface ResultatExportSauvegarde {
  ok: boolean;
  message: string;
}

/**
 * Exports "sec-sauvegarde-{ms}.riviro.json": the desktop host writes the envelope from its
 * parts; elsewhere the text is written here and saved as any file. Building or encrypting failures throw (the dialog
 * stays open with their text); the save flow's outcome is the returned message.
 */
export async function exporterSauvegarde(
  structure: Structure,
  phrase: string,
  maintenant: Date = new Date(),
): Promise<ResultatExportSauvegarde> {
  const enveloppe = await enveloppeSauvegarde(structure, phrase, maintenant);
  const nomFichier = nomFichierSauvegarde(maintenant.getTime());
  const sortie = pontBureau()
    ? await enregistrerParCommandeBureau('enregistrer_sauvegarde_locale', {
        dossierApp: DOSSIER_APP,
        nomFichier,
        ...partiesEnveloppeHote(enveloppe),
      })
    : await enregistrerFichier(
        nomFichier,
        TYPE_MIME_SAUVEGARDE,
        base64DOctets(octetsEnveloppe(enveloppe)),
        false,
      );
  return sortie.ok
    ? { ok: true, message: messageSauvegardeCreee(sortie.message) }
    : { ok: false, message: sortie.message };
}

export interface ResultatRestauration {
  tables: number;
  fiches: number;
  /** The restored settings laid over their defaults, when the backup held them. */
  structure?: Structure;
}

/** Thrown for every failure of a restore; its message is the single one the dialog shows. */
export class ErreurRestauration extends Error {
  constructor() {
    super(MESSAGE_RESTAURATION_IMPOSSIBLE);
    this.name = 'ErreurRestauration';
  }
}

/** A backup decrypted and checked, not yet applied. */
export type SauvegardeOuverte = ContenuRestaure;

/** Decrypts and checks a backup file's text; changes nothing. Throws `ErreurRestauration`. */
export async function ouvrirSauvegarde(texte: string, phrase: string): Promise<SauvegardeOuverte> {
  const enveloppe = lireEnveloppe(texte);
  if (!enveloppe) throw new ErreurRestauration();
  let contenu;
  try {
    contenu = lireContenuSauvegarde(await dechiffrerSauvegarde(enveloppe, phrase));
  } catch {
    throw new ErreurRestauration();
  }
  if (!contenu) throw new ErreurRestauration();
  return contenu;
}

/** One module of the restore's confirmation: its records in the backup and today. */
export interface ModuleARestaurer {
  module: string;
  table: string;
  /** Null when the backup does not hold the table: it is left as it is. */
  sauvegarde: number | null;
  actuelles: number;
}

/** What the confirmation shows before a restore. */
export interface ResumeRestauration {
  /** The backup's export instant, when it has one. */
  exporteLe: string | null;
  modules: ModuleARestaurer[];
  /** Whether the organisation's settings will be replaced. */
  structure: boolean;
}

export async function resumerRestauration(s: SauvegardeOuverte): Promise<ResumeRestauration> {
  const actuelles = await tablesCompletes();
  return {
    exporteLe: s.exporteLe ?? null,
    structure: s.structure !== undefined,
    modules: MODULES.map((m) => ({
      module: m.nomCourt,
      table: m.table,
      sauvegarde: s.tables.get(m.table)?.length ?? null,
      actuelles: actuelles.get(m.table)?.length ?? 0,
    })),
  };
}

/**
 * Applies an opened backup: every module table of the backup is emptied and refilled, the
 * records it removes get a deletion marker (those it brings back lose theirs), the settings are
 * replaced and "RESTAURATION_SAUVEGARDE" journaled, in ONE transaction, so that a failure
 * leaves the device exactly as it was. Tables absent from the backup, accounts, invitations and
 * the journal's earlier entries are untouched.
 */
export async function appliquerSauvegarde(
  s: SauvegardeOuverte,
  utilisateur: string,
  progression?: Progression,
): Promise<ResultatRestauration> {
  const { tables, structure } = s;
  const fiches = [...tables.values()].reduce((n, l) => n + l.length, 0);
  const auteur = utilisateur || 'proprietaire';
  try {
    await remplacerTables({
      tables,
      parametres: structure ? [{ cle: CLE_STRUCTURE, valeur: structure }] : [],
      journal: [
        {
          utilisateur: auteur,
          action: 'RESTAURATION_SAUVEGARDE',
          cible: 'base_locale',
          details: `tables=${tables.size};lignes=${fiches}`,
        },
      ],
      marquer: { utilisateur: auteur, maintenant: new Date().toISOString() },
      progression,
    });
  } catch {
    throw new ErreurRestauration();
  }
  const resultat: ResultatRestauration = { tables: tables.size, fiches };
  if (structure) resultat.structure = lireStructure(structure);
  return resultat;
}

/** Restores a backup file's text with its passphrase: `ouvrirSauvegarde`, then `appliquerSauvegarde`. */
export async function restaurerSauvegarde(
  texte: string,
  phrase: string,
  utilisateur: string,
  progression?: Progression,
): Promise<ResultatRestauration> {
  return appliquerSauvegarde(await ouvrirSauvegarde(texte, phrase), utilisateur, progression);
}
