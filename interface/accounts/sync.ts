// Synchronisation packages against the store: exporting the records and deletion markers to a
// file, importing another device's package (markers first, then each table compared by id and
// written in bulk), and resolving a package conflict by storing the chosen side anew.

import { operationsConflitsWifi } from '../collaboration/conflits-wifi';
import { base64DeTexte, enregistrerFichier } from '../documents/sorties';
import { TABLE_FACTURES } from '../facturation/factures';
import { facturesEntrantesAdmises } from '../facturation/store-facturation';
import { nouvelUuid } from '../outils/uuid';
import { MODULES, TABLES_MODULES } from '../records/catalogue';
import { appliquerTombstones, enTransaction, lireTable, lireTombstones } from '../records/store';
import { messageErreurMagasin } from '../records/store-erreurs';
import { ecrireFichesEnMasse, type Progression } from '../records/store-masse';
import type { Fiche } from '../records/types';
import {
  MESSAGE_PAQUET_INVALIDE,
  TYPE_MIME_PAQUET,
  comparerTable,
  construirePaquet,
  ficheResolue,
  lirePaquet,
  messageConflitResolu,
  messagePaquetExporte,
  messageSynchronisation,
  nomFichierPaquet,
  texteJsonIndente,
  versionComparee,
  type BilanImport,
  type ChoixConflit,
  type ConflitSync,
} from './sync-paquet';

export interface ResultatExportPaquet {
  ok: boolean;
  message: string;
}

async function toutesLesTables(): Promise<Map<string, readonly Fiche[]>> {
  const lues = await Promise.all(MODULES.map((m) => lireTable(m.table)));
  return new Map(MODULES.map((m, i) => [m.table, lues[i] as readonly Fiche[]]));
}

/** Writes "sync-sec-{ms}.json" through the save-file flow; the message for the team screen. */
export async function exporterPaquet(
  appareil: string,
  maintenant: Date = new Date(),
): Promise<ResultatExportPaquet> {
  try {
    const [tables, tombstones] = await Promise.all([toutesLesTables(), lireTombstones()]);
    const paquet = construirePaquet(appareil, maintenant.toISOString(), tables, tombstones);
    const sortie = await enregistrerFichier(
      nomFichierPaquet(maintenant.getTime()),
      TYPE_MIME_PAQUET,
      base64DeTexte(texteJsonIndente(paquet)),
      false,
    );
    if (!sortie.ok) return { ok: false, message: sortie.message };
    return { ok: true, message: messagePaquetExporte(tombstones.length, sortie.message) };
  } catch (e) {
    return { ok: false, message: `Export impossible : ${messageErreurMagasin(e)}` };
  }
}

export interface ResultatImportPaquet {
  ok: boolean;
  message: string;
  bilan: BilanImport;
  /** The conflicts to append to the pending list. */
  conflits: ConflitSync[];
}

/** Shown when the store fails during an import: nothing of the package was kept. */
export function messageImportInterrompu(erreur: unknown): string {
  return `Synchronisation impossible : ${messageErreurMagasin(erreur)}`;
}

/**
 * Imports a package's text. A file that cannot be read as a package changes nothing. Otherwise
 * the markers are applied, then each module table present is compared with the local one and
 * its added and replaced records are stored as they come (no journal entry, markers kept), all
 * in one transaction: a store failure leaves the device as it was.
 */
export async function importerPaquet(
  texte: string,
  utilisateur: string,
  progression?: Progression,
): Promise<ResultatImportPaquet> {
  const bilan: BilanImport = { ajoutes: 0, misAJour: 0, supprimes: 0, conflits: 0 };
  const paquet = lirePaquet(texte);
  if (!paquet) return { ok: false, message: MESSAGE_PAQUET_INVALIDE, bilan, conflits: [] };
  const portee = [...TABLES_MODULES, 'meta', 'journal'];
  let ecartees = 0;
  try {
    const conflits = await enTransaction(portee, async () => {
      const trouves: ConflitSync[] = [];
      if (paquet.tombstones.length > 0) {
        bilan.supprimes = await appliquerTombstones(
          paquet.tombstones,
          utilisateur || 'proprietaire',
        );
      }
      const ecritures: [string, Fiche[]][] = [];
      for (const [table, recues] of paquet.tables) {
        // Invoices another post numbered never enter a base that numbers its own.
        let entrantes = recues;
        if (table === TABLE_FACTURES) {
          const tri = await facturesEntrantesAdmises(recues);
          entrantes = tri.admises;
          ecartees = tri.ecartees;
        }
        const locales = (await lireTable(table)) as readonly Fiche[];
        const c = comparerTable(locales, entrantes, table, 'paquet');
        bilan.ajoutes += c.ajoutees.length;
        bilan.misAJour += c.remplacees.length;
        trouves.push(...c.conflits);
        ecritures.push([table, [...c.ajoutees, ...c.remplacees]]);
      }
      const total = ecritures.reduce((n, [, f]) => n + f.length, 0);
      let avant = 0;
      progression?.(0, total);
      for (const [table, fiches] of ecritures) {
        const base = avant;
        await ecrireFichesEnMasse(table, fiches, {
          progression: progression && ((faites) => progression(base + faites, total)),
        });
        avant += fiches.length;
      }
      return trouves;
    });
    bilan.conflits = conflits.length;
    const message =
      messageSynchronisation(bilan) +
      (ecartees > 0
        ? ` ${ecartees} facture(s) numérotée(s) sur un autre poste écartée(s) : les numéros de facture ne se donnent que sur ce poste.`
        : '');
    return { ok: true, message, bilan, conflits };
  } catch (erreur) {
    const vide = { ajoutes: 0, misAJour: 0, supprimes: 0, conflits: 0 };
    return { ok: false, message: messageImportInterrompu(erreur), bilan: vide, conflits: [] };
  }
}

/**
 * Settles a package conflict: the chosen side is stored with a version one above the higher
 * of the two, a new `op_uuid` and `modifie_le` now, journaled in the same transaction. Returns
 * the team screen's message; a failure throws and the conflict stays pending.
 */
export async function resoudreConflitPaquet(
  conflit: ConflitSync,
  choix: ChoixConflit,
  utilisateur: string,
): Promise<string> {
  const fiche = ficheResolue(conflit, choix, nouvelUuid(), new Date().toISOString());
  const action = choix === 'local' ? 'CONFLIT_RESOLU_LOCAL' : 'CONFLIT_RESOLU_DISTANT';
  await ecrireFichesEnMasse(conflit.table, [fiche], {
    journal: () => ({
      utilisateur: utilisateur || 'proprietaire',
      action,
      cible: `${conflit.table}:${conflit.id}`,
      details: `version=${fiche.version_enregistrement}`,
    }),
  });
  return messageConflitResolu(conflit.id, choix);
}

/** Shown when a Wi-Fi conflict is settled without an open collaboration session. */
export const MESSAGE_SANS_SESSION =
  'Session de collaboration fermée : reconnectez-vous au serveur Wi-Fi puis réessayez.';

/**
 * Settles the first pending conflict. A Wi-Fi conflict on a secondary device goes through the
 * collaboration client (the local side sent as a forced change, the offline queue cleaned for
 * the record, a refresh); every other conflict is settled in the store. Returns the team
 * screen's message, or null when there is none to show.
 */
export async function resoudreConflit(
  conflit: ConflitSync,
  choix: ChoixConflit,
  contexte: { utilisateur: string; estSecondaire: boolean },
): Promise<string | null> {
  if (conflit.source === 'wifi' && contexte.estSecondaire) {
    const ops = operationsConflitsWifi();
    if (!ops) throw new Error(MESSAGE_SANS_SESSION);
    if (choix === 'local') {
      await ops.envoyerForce(conflit.table, conflit.local, versionComparee(conflit.distant));
    }
    await ops.nettoyerFile(conflit.table, conflit.id);
    await ops.rafraichir();
    return null;
  }
  return resoudreConflitPaquet(conflit, choix, contexte.utilisateur);
}
