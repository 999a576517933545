// Encrypted backups against the store: exporting every module table and the settings into an
// encrypted file through the save-file flow, and restoring such a file in one transaction.

import { enregistrerFichier } from '../documents/sorties';
import { base64DOctets } from '../documents/sorties-outils';
import { MODULES } from '../records/catalogue';
import { lireTable } from '../records/store';
import { remplacerTables, type Progression } from '../records/store-masse';
import type { Fiche } from '../records/types';
import {
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  type CleSauvegarde,
} from './sauvegarde-chiffrement';
import {
  MESSAGE_RESTAURATION_IMPOSSIBLE,
  TYPE_MIME_SAUVEGARDE,
  contenuSauvegarde,
  lireContenuSauvegarde,
  lireEnveloppe,
  messageSauvegardeCreee,
  nomFichierSauvegarde,
  octetsEnveloppe,
} from './sauvegarde-enveloppe';
import { CLE_STRUCTURE, lireStructure, type Structure } from './structure';

/** Every module table read whole, in catalogue order, training and example records included. */
export async function tablesCompletes(): Promise<Map<string, readonly Fiche[]>> {
  const lues = await Promise.all(MODULES.map((m) => lireTable(m.table)));
  return new Map(MODULES.map((m, i) => [m.table, lues[i] as readonly Fiche[]]));
}

/**
 * The backup file's content as base64, ready for the save-file flow: the plain content built
 * now, encrypted with the passphrase (or a derived key), the envelope's text encoded.
 */
export async function fichierSauvegarde(
  structure: Structure,
  cleOuPhrase: string | CleSauvegarde,
  maintenant: Date = new Date(),
): Promise<string> {
  const contenu = contenuSauvegarde(maintenant.toISOString(), structure, await tablesCompletes());
  const enveloppe = await chiffrerSauvegarde(contenu, cleOuPhrase);
  return base64DOctets(octetsEnveloppe(enveloppe));
}

export interface ResultatExportSauvegarde {
  ok: boolean;
  message: string;
}

/**
 * Exports "sec-sauvegarde-{ms}.riviro.json". Building or encrypting failures throw (the dialog
 * stays open with their text); the save flow's outcome is the returned message.
 */
export async function exporterSauvegarde(
  structure: Structure,
  phrase: string,
  maintenant: Date = new Date(),
): Promise<ResultatExportSauvegarde> {
  const base64 = await fichierSauvegarde(structure, phrase, maintenant);
  const sortie = await enregistrerFichier(
    nomFichierSauvegarde(maintenant.getTime()),
    TYPE_MIME_SAUVEGARDE,
    base64,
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

/**
 * Restores a backup file's text with its passphrase. Decrypting and checking come first and
 * change nothing; then every module table of the backup is emptied and refilled, the settings
 * replaced and "RESTAURATION_SAUVEGARDE" journaled in ONE transaction, so that a failure leaves
 * the device exactly as it was. Tables absent from the backup, accounts, markers, invitations
 * and the journal's earlier entries are untouched.
 */
export async function restaurerSauvegarde(
  texte: string,
  phrase: string,
  utilisateur: string,
  progression?: Progression,
): Promise<ResultatRestauration> {
  const enveloppe = lireEnveloppe(texte);
  if (!enveloppe) throw new ErreurRestauration();
  let contenu;
  try {
    contenu = lireContenuSauvegarde(await dechiffrerSauvegarde(enveloppe, phrase));
  } catch {
    throw new ErreurRestauration();
  }
  if (!contenu) throw new ErreurRestauration();
  const { tables, structure } = contenu;
  const fiches = [...tables.values()].reduce((n, l) => n + l.length, 0);
  try {
    await remplacerTables({
      tables,
      parametres: structure ? [{ cle: CLE_STRUCTURE, valeur: structure }] : [],
      journal: [
        {
          utilisateur: utilisateur || 'proprietaire',
          action: 'RESTAURATION_SAUVEGARDE',
          cible: 'base_locale',
          details: `tables=${tables.size};lignes=${fiches}`,
        },
      ],
      progression,
    });
  } catch {
    throw new ErreurRestauration();
  }
  const resultat: ResultatRestauration = { tables: tables.size, fiches };
  if (structure) resultat.structure = lireStructure(structure);
  return resultat;
}
