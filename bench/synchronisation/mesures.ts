// Page side of the backup, package and CSV import benchmark. Each step runs on its own database
// and returns milliseconds; the bare bulk writes of the same records (and journal entries) are
// measured in the same page so that the ratios compare like with like. Exposed as
// window.riviroBenchSync.

import {
  construireEntree,
  GENESE,
  type EntreeJournal,
} from '../../interface/domaine/journal-chaine';
import {
  enveloppeSauvegarde,
  fichierSauvegarde,
  partiesEnveloppeHote,
  restaurerSauvegarde,
  tablesCompletes,
} from '../../interface/accounts/sauvegarde';
import {
  choisirPhraseAuto,
  remplacerHoteSauvegardesAuto,
  sauvegarderAutomatiquement,
} from '../../interface/accounts/sauvegarde-auto';
import {
  chiffrerOctets,
  preparerCleSauvegarde,
} from '../../interface/accounts/sauvegarde-chiffrement';
import {
  contenuSauvegarde,
  octetsContenuSauvegarde,
  octetsEnveloppe,
  texteEnveloppe,
} from '../../interface/accounts/sauvegarde-enveloppe';
import { structureParDefaut } from '../../interface/domaine/structure';
import { importerPaquet } from '../../interface/accounts/sync';
import { construirePaquet, texteJsonIndente } from '../../interface/accounts/sync-paquet';
import { base64DeTexte } from '../../interface/documents/sorties';
import { base64DOctets, octetsDeBase64 } from '../../interface/documents/sorties-outils';
import { MODULES, moduleParId } from '../../interface/domaine/catalogue';
import { texteCsv } from '../../interface/domaine/csv';
import { importerCsv } from '../../interface/module/operations-csv';
import { configurerMagasin, lireTable } from '../../interface/magasin/store';
import { magasin } from '../../interface/magasin/store-base';
import type { Fiche } from '../../interface/domaine/types';
import { donneesParTable, fichesGenerees } from '../magasin/donnees';

const PHRASE = 'phrase de banc';

let donnees = new Map<string, Fiche[]>();

async function base(nom: string): Promise<void> {
  configurerMagasin({ nom });
  await magasin().open();
}

function fermer(): void {
  configurerMagasin();
}

async function chrono<T>(travail: () => Promise<T>): Promise<[number, T]> {
  const debut = performance.now();
  const r = await travail();
  return [performance.now() - debut, r];
}

/** Every module table read back, sorted by id, as one JSON text (to compare databases). */
async function empreinteTables(): Promise<string> {
  const tables: Record<string, unknown[]> = {};
  for (const m of MODULES) {
    const lues = (await magasin().table(m.table).toArray()) as Fiche[];
    tables[m.table] = lues.sort((a, b) => (a.id < b.id ? -1 : 1));
  }
  return JSON.stringify(tables);
}

function empreinteDonnees(): string {
  const tables: Record<string, unknown[]> = {};
  for (const m of MODULES) {
    tables[m.table] = [...(donnees.get(m.table) ?? [])].sort((a, b) => (a.id < b.id ? -1 : 1));
  }
  return JSON.stringify(tables);
}

/** The same records written with nothing around them: one bulkPut per table, one transaction. */
async function ecritureNue(): Promise<number> {
  const tables = [...donnees.keys()];
  const [ms] = await chrono(() =>
    magasin().transaction('rw', tables, async () => {
      for (const [table, fiches] of donnees) await magasin().table(table).bulkPut(fiches);
    }),
  );
  return ms;
}

/**
 * The backup's steps one by one on the filled database `nom`, each timed alone: tables read
 * (from a freshly opened database, no in-memory copy), the plain content's UTF-8 bytes written
 * record by record (and, to compare, as one JSON text then encoded), AES-GCM,
 * then either the envelope's parts in base64 for the desktop host (which writes the text), or
 * the envelope's text written here and its base64 (mobile host, browser download).
 */
async function detailSauvegarde(
  nom: string,
  cle: Awaited<ReturnType<typeof preparerCleSauvegarde>>,
) {
  await base(nom);
  const [lecture, tables] = await chrono(() => tablesCompletes());
  const instant = new Date().toISOString();
  const [jsonEntier, entier] = await chrono(async () =>
    new TextEncoder().encode(
      JSON.stringify(contenuSauvegarde(instant, structureParDefaut(), tables)),
    ),
  );
  const [json, clair] = await chrono(async () =>
    octetsContenuSauvegarde(instant, structureParDefaut(), tables),
  );
  const memesOctets = entier.length === clair.length && entier.every((o, i) => o === clair[i]);
  const [chiffrement, enveloppe] = await chrono(() => chiffrerOctets(clair, cle));
  const [parties, pourHote] = await chrono(async () => partiesEnveloppeHote(enveloppe));
  const [texte, octets] = await chrono(async () => octetsEnveloppe(enveloppe));
  const [base64] = await chrono(async () => base64DOctets(octets));
  fermer();
  return {
    lecture,
    jsonEntier,
    json,
    memesOctets,
    chiffrement,
    parties,
    texte,
    base64,
    clair: clair.length,
    pourHote: pourHote.donneesBase64.length,
  };
}

/**
 * An automatic backup of the filled database `nom` as the page makes it, once its tables were
 * read (timed apart, as for the manual backup): the kept key (its derivation not timed), the
 * file built, decrypted back and compared with the plain bytes, its
 * encrypted bytes digested, handed to the host, the folder listed for the rotation. The host is
 * stood in for by an in-memory folder whose own work (base64 decoding, writing the text) is
 * timed apart and left out, as are the disk and the bridge.
 */
async function sauvegardeAuto(nom: string) {
  await base(nom);
  await choisirPhraseAuto(PHRASE, 'bench');
  const fichiers = new Map<string, string>();
  let hoteMs = 0;
  const hote = {
    appeler<T>(commande: string, args: Record<string, unknown>): Promise<T> {
      const debut = performance.now();
      let r: unknown = null;
      if (commande === 'sauvegarde_auto_ecrire') {
        const texte = texteEnveloppe({
          iterations: Number(args.iterations),
          sel: octetsDeBase64(String(args.selBase64)),
          iv: octetsDeBase64(String(args.ivBase64)),
          donnees: octetsDeBase64(String(args.donneesBase64)),
        });
        fichiers.set(String(args.nomFichier), texte);
        r = { chemin: String(args.nomFichier), taille: texte.length };
      } else if (commande === 'sauvegarde_auto_lire') {
        r = fichiers.get(String(args.nomFichier));
      } else if (commande === 'sauvegardes_auto_lister') {
        r = [...fichiers].map(([n, t]) => ({ nom: n, taille: t.length, modifie_ms: 0 }));
      }
      hoteMs += performance.now() - debut;
      return Promise.resolve(r as T);
    },
  };
  remplacerHoteSauvegardesAuto((commande, args) => hote.appeler(commande, args));
  try {
    // As in the application, the tables were read once at start (timed apart).
    const [lecture] = await chrono(() => tablesCompletes());
    const [total, r] = await chrono(() => sauvegarderAutomatiquement('demandee'));
    if (r.etat !== 'faite') throw new Error(JSON.stringify(r));
    return { ms: total - hoteMs, hoteMs, lecture, fiches: r.fiches };
  } finally {
    remplacerHoteSauvegardesAuto(null);
    fermer();
  }
}

const bench = {
  preparer(parModule: number) {
    donnees = donneesParTable(parModule);
    return [...donnees.values()].reduce((n, l) => n + l.length, 0);
  },

  async ecritureNue(nom: string) {
    await base(nom);
    const ms = await ecritureNue();
    fermer();
    return ms;
  },

  /**
   * Backup of the filled database: key derivation alone; the tables read once from IndexedDB
   * (what the application does when it starts and counts the records, leaving the store's
   * in-memory copies); then, with those copies, the backup as the desktop makes it (plain JSON,
   * AES-GCM, the envelope's parts in base64 for the host, which writes the text) and as the
   * mobile host and the browser make it (the envelope's text written here, then its base64).
   * Then a restore of that file into an empty database (every table emptied and refilled in one
   * transaction), with the key derivation it includes, and the check that every table came back
   * identical.
   */
  async sauvegardeRestauration(nom: string, nomRestauration: string) {
    await base(nom);
    await ecritureNue();
    const [derivation, cle] = await chrono(() => preparerCleSauvegarde(PHRASE));
    const [lectureFroide] = await chrono(() => tablesCompletes());
    const [sauvegardeBureau, parties] = await chrono(async () =>
      partiesEnveloppeHote(await enveloppeSauvegarde(structureParDefaut(), cle)),
    );
    const [sauvegarde, base64] = await chrono(() => fichierSauvegarde(structureParDefaut(), cle));
    const [decodage, texte] = await chrono(async () =>
      new TextDecoder().decode(octetsDeBase64(base64)),
    );
    fermer();
    await base(nomRestauration);
    const [restauration, r] = await chrono(() => restaurerSauvegarde(texte, PHRASE, 'bench'));
    const identique = (await empreinteTables()) === empreinteDonnees();
    fermer();
    const etapes = await detailSauvegarde(nom, cle);
    const auto = await sauvegardeAuto(nom);
    return {
      etapes,
      auto,
      derivation,
      lectureFroide,
      sauvegardeBureau,
      pourHote: parties.donneesBase64.length,
      sauvegarde,
      decodage,
      restauration,
      octets: texte.length,
      fiches: r.fiches,
      identique,
    };
  },

  /**
   * Package export of the filled database (tables and markers read, indented JSON, base64),
   * then its import into an empty database, checked identical.
   */
  async paquet(nomSource: string, nomCible: string) {
    await base(nomSource);
    await ecritureNue();
    const [exportMs, base64] = await chrono(async () => {
      const tables = new Map(
        await Promise.all(
          MODULES.map(async (m) => [m.table, (await lireTable(m.table)) as Fiche[]] as const),
        ),
      );
      return base64DeTexte(
        texteJsonIndente(construirePaquet('SEC-BENCH000', new Date().toISOString(), tables, [])),
      );
    });
    fermer();
    const texte = new TextDecoder().decode(octetsDeBase64(base64));
    await base(nomCible);
    const [importMs, r] = await chrono(() => importerPaquet(texte, 'bench'));
    const identique = (await empreinteTables()) === empreinteDonnees();
    fermer();
    return { exportMs, importMs, octets: texte.length, message: r.message, identique };
  },

  /**
   * CSV import of `lignes` lines of module1 into an empty database through the real import,
   * then the bare write of the records it stored with their journal entries (chained
   * beforehand) into another empty database.
   */
  async csv(nomImport: string, nomNu: string, lignes: number) {
    const module1 = moduleParId('module1')!;
    const fichier = texteCsv(module1, fichesGenerees(module1, lignes));
    await base(nomImport);
    const [importMs, r] = await chrono(() =>
      importerCsv(fichier, {
        module: module1,
        peutEcrire: true,
        utilisateur: 'bench',
        formation: false,
      }),
    );
    const fiches = (await magasin().table(module1.table).toArray()) as Fiche[];
    const journal = (await magasin().table('journal').toArray()) as EntreeJournal[];
    fermer();

    await base(nomNu);
    let precedent = GENESE;
    const entrees = journal.map((e) => {
      const c = construireEntree({ ...e }, precedent);
      precedent = c.hash_courant;
      return c;
    });
    const [nuMs] = await chrono(() =>
      magasin().transaction('rw', [module1.table, 'journal'], async () => {
        await magasin().table(module1.table).bulkPut(fiches);
        await magasin().table('journal').bulkAdd(entrees);
      }),
    );
    fermer();
    return { importMs, nuMs, message: r.message, fiches: fiches.length, entrees: journal.length };
  },
};

Object.assign(window, { riviroBenchSync: bench });
