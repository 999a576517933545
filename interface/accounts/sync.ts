// Synchronisation packages against the store: exporting the records and deletion markers to a
// file, importing another device's package (markers first, then each table compared by id and
// written in bulk), and resolving a package conflict by storing the chosen side anew.

import { operationsConflitsWifi } from './conflits-wifi';
import { base64DeTexte, enregistrerFichier } from '../documents/sorties';
import { TABLE_FACTURES } from '../domaine/factures';
import {
  changementsEntrantsProteges,
  facturesEntrantesAdmises,
} from '../magasin/store-facturation';
import { nouvelUuid } from '../outils/uuid';
import { MODULES, TABLES_MODULES } from '../domaine/catalogue';
import {
  appliquerTombstones,
  enTransaction,
  lireTable,
  lireTombstones,
  oublierTombstone,
} from '../magasin/store';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { ecrireFichesDansTransaction, type Progression } from '../magasin/store-masse';
import { ecrireValeurMeta, lireValeurMeta } from '../magasin/store-meta';
import { oublierConflitEnAttente } from '../magasin/store-conflits';
import type { Fiche } from '../domaine/types';
import { ajouterEntreesJournal } from '../magasin/journal';
import {
  baseDe,
  basesPourPaquet,
  cleBase,
  lireBasesAppareil,
  lireBasesEchange,
  valeurBasesEchange,
  type BaseFiche,
  type BasesEchange,
} from './sync-bases';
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
} from './sync-paquet';
import type { ConflitSync } from '../magasin/conflit-sync';

export interface ResultatExportPaquet {
  ok: boolean;
  message: string;
}

async function toutesLesTables(): Promise<Map<string, readonly Fiche[]>> {
  const lues = await Promise.all(MODULES.map((m) => lireTable(m.table)));
  return new Map(MODULES.map((m, i) => [m.table, lues[i] as readonly Fiche[]]));
}

/** The meta key of what was last exchanged with each other device. */
export const CLE_BASES_SYNC = 'bases_sync';

function lireBasesStockees(): Promise<BasesEchange> {
  return lireValeurMeta(CLE_BASES_SYNC).then(lireBasesEchange);
}

/** Writes "sync-sec-{ms}.json" through the save-file flow; the message for the team screen. */
export async function exporterPaquet(
  appareil: string,
  maintenant: Date = new Date(),
): Promise<ResultatExportPaquet> {
  try {
    const [tables, tombstones, bases] = await Promise.all([
      toutesLesTables(),
      lireTombstones(),
      lireBasesStockees(),
    ]);
    const paquet = construirePaquet(
      appareil,
      maintenant.toISOString(),
      tables,
      tombstones,
      basesPourPaquet(bases),
    );
    const sortie = await enregistrerFichier(
      nomFichierPaquet(maintenant.getTime()),
      TYPE_MIME_PAQUET,
      base64DeTexte(texteJsonIndente(paquet)),
      false,
    );
    if (!sortie.ok) return { ok: false, message: sortie.message };
    return { ok: true, message: messagePaquetExporte(tombstones.length, sortie.message) };
  } catch (e) {
    return { ok: false, message: `Export impossible : ${messageErreurMagasin(e)}` };
  }
}

export interface ResultatImportPaquet {
  ok: boolean;
  message: string;
  bilan: BilanImport;
  /** The conflicts to append to the pending list. */
  conflits: ConflitSync[];
}

/** Shown when the store fails during an import: the import is one transaction, undone whole. */
export function messageImportInterrompu(erreur: unknown): string {
  return `Synchronisation impossible : ${messageErreurMagasin(erreur)}`;
}

/**
 * The bases kept for the other device after an import: those of the tables the package did
 * not carry, the ones accounted for now, and the old ones of records left in conflict.
 */
function basesApresImport(
  anciennes: ReadonlyMap<string, BaseFiche> | undefined,
  tablesRecues: ReadonlySet<string>,
  vues: ReadonlyMap<string, BaseFiche>,
  enConflit: readonly ConflitSync[],
): Map<string, BaseFiche> {
  const gardees = new Map<string, BaseFiche>();
  for (const [cle, base] of anciennes ?? []) {
    if (!tablesRecues.has(cle.slice(0, cle.indexOf('|')))) gardees.set(cle, base);
  }
  for (const c of enConflit) {
    const ancienne = anciennes?.get(cleBase(c.table, c.id));
    if (ancienne) gardees.set(cleBase(c.table, c.id), ancienne);
  }
  for (const [cle, base] of vues) gardees.set(cle, base);
  return gardees;
}

/**
 * Imports a package's text, in ONE transaction over the module tables, the markers and the
 * journal: a file that cannot be read as a package, or any store failure, leaves the device as
 * it was. The markers are applied first; then each module table present is compared with the
 * local one (the local markers and the bases exchanged with the sending device in hand) and its
 * added and replaced records are stored as they come (no journal entry). What is now accounted
 * for of the sender's records is kept as its bases. Every write inside returns the database
 * layer's promise: awaiting anything else would end the transaction early.
 */
export async function importerPaquet(
  texte: string,
  utilisateur: string,
  progression?: Progression,
  appareilLocal = '',
): Promise<ResultatImportPaquet> {
  const bilan: BilanImport = { ajoutes: 0, misAJour: 0, supprimes: 0, conflits: 0 };
  const paquet = lirePaquet(texte);
  if (!paquet) return { ok: false, message: MESSAGE_PAQUET_INVALIDE, bilan, conflits: [] };
  const pair = paquet.appareil !== '' && paquet.appareil !== appareilLocal ? paquet.appareil : '';
  const basesLa =
    pair && appareilLocal ? lireBasesAppareil(paquet.bases[appareilLocal]) : undefined;
  const portee = [...TABLES_MODULES, 'meta', 'journal'];
  let ecartees = 0;
  let proteges = 0;
  try {
    // Invoices another post numbered never enter a base that numbers its own. Sorted before
    // the transaction: that reading is not a database request of it.
    const factures = paquet.tables.get(TABLE_FACTURES);
    if (factures) {
      const tri = await facturesEntrantesAdmises(factures);
      paquet.tables.set(TABLE_FACTURES, tri.admises);
      ecartees = tri.ecartees;
    }
    const garde = await changementsEntrantsProteges(paquet.tables, paquet.tombstones);
    paquet.tables = garde.tables;
    paquet.tombstones = garde.marques;
    proteges = garde.ecartes;
    const conflits = await enTransaction(portee, async (tx) => {
      const trouves: ConflitSync[] = [];
      if (paquet.tombstones.length > 0) {
        bilan.supprimes = await appliquerTombstones(
          paquet.tombstones,
          utilisateur || 'proprietaire',
        );
      }
      const marques = await lireTombstones();
      const bases = await lireBasesStockees();
      const basesIci = pair ? bases.appareils.get(pair)?.fiches : undefined;
      const vues = new Map<string, BaseFiche>();
      const ecritures: [string, Fiche[]][] = [];
      for (const [table, entrantes] of paquet.tables) {
        const locales = (await lireTable(table)) as readonly Fiche[];
        const c = comparerTable(locales, entrantes, table, 'paquet', {
          ...(pair ? { appareil: pair } : {}),
          marques: new Map(marques.filter((m) => m.table === table).map((m) => [m.id, m])),
          basesIci,
          basesLa,
        });
        bilan.ajoutes += c.ajoutees.length;
        bilan.misAJour += c.remplacees.length;
        trouves.push(...c.conflits);
        for (const [cle, base] of c.vues) vues.set(cle, base);
        ecritures.push([table, [...c.ajoutees, ...c.remplacees]]);
      }
      const total = ecritures.reduce((n, [, f]) => n + f.length, 0);
      let faites = 0;
      progression?.(0, total);
      for (const [table, fiches] of ecritures) {
        bilan.exemples =
          (bilan.exemples ?? 0) + fiches.filter((f) => f.est_exemple === true).length;
        await ecrireFichesDansTransaction(tx, table, fiches, (n) => {
          faites += n;
          progression?.(faites, total);
        });
      }
      if (pair) {
        bases.appareils.set(pair, {
          vu_le: new Date().toISOString(),
          fiches: basesApresImport(basesIci, new Set(paquet.tables.keys()), vues, trouves),
        });
        await ecrireValeurMeta(CLE_BASES_SYNC, valeurBasesEchange(bases));
      }
      return trouves;
    });
    bilan.conflits = conflits.length;
    bilan.ignorees = paquet.ignorees;
    const message =
      messageSynchronisation(bilan) +
      (ecartees > 0
        ? ` ${ecartees} facture(s) numérotée(s) sur un autre poste écartée(s) : les numéros de facture ne se donnent que sur ce poste.`
        : '') +
      (proteges > 0
        ? ` ${proteges} changement(s) d'une facture numérotée ou d'un règlement écarté(s)\u00a0: ils ne se font que sur le poste de facturation.`
        : '');
    return { ok: true, message, bilan, conflits };
  } catch (erreur) {
    const vide = { ajoutes: 0, misAJour: 0, supprimes: 0, conflits: 0 };
    return { ok: false, message: messageImportInterrompu(erreur), bilan: vide, conflits: [] };
  }
}

/**
 * Settles a package conflict, in one transaction: the chosen side is stored with a version one
 * above the higher of the two, a new `op_uuid` and `modifie_le` now, and journaled; the other
 * device's version is then accounted for in its bases. For a record deleted here, "local"
 * keeps it deleted (nothing stored) and "distant" brings the other version back, its deletion
 * marker removed. Returns the team screen's message; a failure throws and the conflict stays.
 */
export async function resoudreConflitPaquet(
  conflit: ConflitSync,
  choix: ChoixConflit,
  utilisateur: string,
): Promise<string> {
  const fiche = ficheResolue(conflit, choix, nouvelUuid(), new Date().toISOString());
  const action = choix === 'local' ? 'CONFLIT_RESOLU_LOCAL' : 'CONFLIT_RESOLU_DISTANT';
  const supprimee = conflit.supprimee !== undefined;
  const garderSupprimee = supprimee && choix === 'local';
  await enTransaction([conflit.table, 'journal', 'meta'], async (tx) => {
    if (!garderSupprimee) await ecrireFichesDansTransaction(tx, conflit.table, [fiche]);
    if (supprimee && !garderSupprimee) await oublierTombstone(conflit.table, conflit.id);
    // A pulled Wi-Fi change kept until now: settled with the record, in the same transaction.
    if (conflit.source === 'wifi') await oublierConflitEnAttente(conflit.table, conflit.id);
    await ajouterEntreesJournal([
      {
        utilisateur: utilisateur || 'proprietaire',
        action,
        cible: `${conflit.table}:${conflit.id}`,
        details: garderSupprimee ? 'suppression' : `version=${fiche.version_enregistrement}`,
      },
    ]);
    if (conflit.appareil) {
      const bases = await lireBasesStockees();
      const pair = bases.appareils.get(conflit.appareil) ?? {
        vu_le: new Date().toISOString(),
        fiches: new Map<string, BaseFiche>(),
      };
      pair.fiches.set(cleBase(conflit.table, conflit.id), baseDe(conflit.distant));
      bases.appareils.set(conflit.appareil, pair);
      await ecrireValeurMeta(CLE_BASES_SYNC, valeurBasesEchange(bases));
    }
  });
  return messageConflitResolu(conflit.id, choix, supprimee);
}

/** Shown when a Wi-Fi conflict is settled without an open collaboration session. */
export const MESSAGE_SANS_SESSION =
  'Session de collaboration fermée : reconnectez-vous au serveur Wi-Fi puis réessayez.';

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
      // Rejects when it was not sent: the conflict and the queued changes stay.
      await ops.envoyerVersion(conflit.table, conflit.local, versionComparee(conflit.distant));
    }
    await ops.nettoyerFile(conflit.table, conflit.id);
    await ops.rafraichir();
    return null;
  }
  return resoudreConflitPaquet(conflit, choix, contexte.utilisateur);
}
