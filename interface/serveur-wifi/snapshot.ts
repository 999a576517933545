// The snapshot the owner publishes to the collaboration server, built as JSON text from parts
// that are serialised again only when their store table changed (the store's change counters
// and its in-memory tables say so): an idle cycle re-serialises nothing, and a changed table
// serialises only its changed records (the store hands out each record as one frozen object,
// replaced by a new one on every write, so a record's text is kept by object). After a first
// whole snapshot the owner sends only what changed since the last one the host accepted.

import { lireStructureStockee } from '../magasin/store-parametres';
import { lireComptesBruts, lireValeurMeta } from '../magasin/store-meta';
import { APP, MODULES } from '../domaine/catalogue';
import { compteurTable, lireTable, lireTombstones, type FicheLue } from '../magasin/store';

export const CLE_INVITATIONS = 'invitations_equipe';

/** Every entry with `expire_le_ms`: its own value, else the time of `expire_le`. */
export function invitationsPubliees(liste: unknown): unknown[] {
  if (!Array.isArray(liste)) return [];
  return liste
    .filter((i) => typeof i === 'object' && i !== null)
    .map((i: Record<string, unknown>) => {
      if (typeof i.expire_le_ms === 'number') return i;
      const t = typeof i.expire_le === 'string' ? Date.parse(i.expire_le) : NaN;
      return { ...i, expire_le_ms: Number.isFinite(t) ? t : 0 };
    });
}

/** The records that leave the device: training records stay home. */
export function fichesPubliees(fiches: readonly FicheLue[]): FicheLue[] {
  return fiches.filter((f) => f.est_formation !== true);
}

const TABLES_HORS_MODULES = ['comptes', 'meta', 'parametres'] as const;

/** The change counters of everything a snapshot holds; equal signatures, equal snapshots. */
export function signatureMagasin(): string {
  return [...MODULES.map((m) => m.table), ...TABLES_HORS_MODULES]
    .map((t) => compteurTable(t))
    .join(',');
}

interface Partie {
  compteur: number;
  json: string;
}

/** The members of a snapshot other than the tables, as JSON texts. */
const PARTIES = ['structure', 'comptes', 'invitations', 'tombstones'] as const;
type NomPartie = (typeof PARTIES)[number];

/** What one build of the snapshot holds: each member's text, each table's published records. */
export interface EtatSnapshot {
  parties: Record<NomPartie, string>;
  /** In the catalogue's order, training records left out. */
  tables: readonly (readonly FicheLue[])[];
}

export class ConstructeurSnapshot {
  private readonly publiees = new Map<
    string,
    { source: readonly FicheLue[]; fiches: readonly FicheLue[] }
  >();
  private readonly textesTables = new WeakMap<readonly FicheLue[], string>();
  private readonly textesFiches = new WeakMap<FicheLue, string>();
  private readonly parties = new Map<string, Partie>();
  /** Invitations held by the team screen, used when the store has no list. */
  invitationsMemoire: unknown[] = [];

  private texteFiche(fiche: FicheLue): string {
    let texte = this.textesFiches.get(fiche);
    if (texte === undefined) {
      texte = JSON.stringify(fiche);
      this.textesFiches.set(fiche, texte);
    }
    return texte;
  }

  /** The table's published records: the same array as long as the table has not changed. */
  private async fichesTable(table: string): Promise<readonly FicheLue[]> {
    const source = await lireTable(table);
    const cache = this.publiees.get(table);
    if (cache && cache.source === source) return cache.fiches;
    const fiches = fichesPubliees(source);
    this.publiees.set(table, { source, fiches });
    return fiches;
  }

  /** The text `JSON.stringify(fiches)` gives, from the records' kept texts. */
  private texteTable(fiches: readonly FicheLue[]): string {
    let texte = this.textesTables.get(fiches);
    if (texte === undefined) {
      texte = `[${fiches.map((f) => this.texteFiche(f)).join(',')}]`;
      this.textesTables.set(fiches, texte);
    }
    return texte;
  }

  /** A part read and serialised again only when its table's counter moved. */
  private async partie(nom: string, table: string, lire: () => Promise<unknown>): Promise<string> {
    const compteur = compteurTable(table);
    const cache = this.parties.get(nom);
    if (cache && cache.compteur === compteur) return cache.json;
    const json = JSON.stringify(await lire());
    this.parties.set(nom, { compteur, json });
    return json;
  }

  /** The snapshot's content now, nothing joined yet. */
  async etat(): Promise<EtatSnapshot> {
    const [structure, comptes, invitations, tombstones, ...tables] = await Promise.all([
      this.partie('structure', 'parametres', lireStructureStockee),
      this.partie('comptes', 'comptes', lireComptesBruts),
      this.partie('invitations', 'meta', async () => {
        const stockees = await lireValeurMeta(CLE_INVITATIONS);
        return invitationsPubliees(Array.isArray(stockees) ? stockees : this.invitationsMemoire);
      }),
      this.partie('tombstones', 'meta', lireTombstones),
      ...MODULES.map((m) => this.fichesTable(m.table)),
    ]);
    return { parties: { structure, comptes, invitations, tombstones }, tables };
  }

  /** The whole snapshot as JSON text. */
  texteEntier(etat: EtatSnapshot): string {
    const { structure, comptes, invitations, tombstones } = etat.parties;
    // One join copies every piece once into a flat text; concatenating the joined tables into
    // the rest would leave a text the bridge must copy whole again before sending it.
    const morceaux = [
      `{"app_nom":${JSON.stringify(APP.nom)},"app_version":${JSON.stringify(APP.version)},` +
        `"identifiant_paquet":${JSON.stringify(APP.identifiantPaquet)},"structure":${structure},` +
        `"comptes":${comptes},"invitations":${invitations},"tables":{`,
    ];
    MODULES.forEach((m, i) =>
      morceaux.push(
        `${i > 0 ? ',' : ''}${JSON.stringify(m.table)}:`,
        this.texteTable(etat.tables[i]),
      ),
    );
    morceaux.push(`},"tombstones":${tombstones}}`);
    return morceaux.join('');
  }

  /** The whole snapshot as JSON text, built now. */
  async construire(): Promise<string> {
    return this.texteEntier(await this.etat());
  }

  /**
   * What changed from `avant` to `apres`, as the host's changes text: for each table that
   * changed, the records added or replaced ("maj"), the ids removed ("supprimes") and, when
   * the records that stay do not keep their order with the new ones at the end, every id in
   * order ("ordre"); the other members only when they changed. Null when a table cannot be
   * told by record (an id missing or repeated): the whole snapshot must go.
   */
  changements(avant: EtatSnapshot, apres: EtatSnapshot): string | null {
    const morceaux: string[] = [];
    for (const nom of PARTIES) {
      if (avant.parties[nom] !== apres.parties[nom]) {
        morceaux.push(`${JSON.stringify(nom)}:${apres.parties[nom]}`);
      }
    }
    const tables: string[] = [];
    for (const [i, m] of MODULES.entries()) {
      if (avant.tables[i] === apres.tables[i]) continue;
      const texte = this.changementsTable(avant.tables[i], apres.tables[i]);
      if (texte === null) return null;
      if (texte !== '') tables.push(`${JSON.stringify(m.table)}:${texte}`);
    }
    morceaux.push(`"tables":{${tables.join(',')}}`);
    return `{${morceaux.join(',')}}`;
  }

  /** One table's changes ('' when none), or null when its ids do not allow them. */
  private changementsTable(avant: readonly FicheLue[], apres: readonly FicheLue[]): string | null {
    const anciens = new Map<string, FicheLue>();
    for (const f of avant) {
      if (typeof f.id !== 'string' || f.id === '' || anciens.has(f.id)) return null;
      anciens.set(f.id, f);
    }
    const presents = new Set<string>();
    const maj: string[] = [];
    const gardes: string[] = [];
    let nouvelleVue = false;
    let ordreGarde = true;
    for (const f of apres) {
      if (typeof f.id !== 'string' || f.id === '' || presents.has(f.id)) return null;
      presents.add(f.id);
      const ancienne = anciens.get(f.id);
      if (ancienne === undefined) {
        nouvelleVue = true;
      } else {
        gardes.push(f.id);
        // A record that stays, after a new one: the new ones are not all at the end.
        if (nouvelleVue) ordreGarde = false;
      }
      if (ancienne !== f) maj.push(this.texteFiche(f));
    }
    const supprimes: string[] = [];
    let k = 0;
    for (const f of avant) {
      if (!presents.has(f.id)) supprimes.push(JSON.stringify(f.id));
      else if (gardes[k++] !== f.id) ordreGarde = false;
    }
    if (maj.length === 0 && supprimes.length === 0 && ordreGarde) return '';
    const ordre = ordreGarde
      ? ''
      : `,"ordre":[${apres.map((f) => JSON.stringify(f.id)).join(',')}]`;
    return `{"maj":[${maj.join(',')}],"supprimes":[${supprimes.join(',')}]${ordre}}`;
  }

  /** Forgets the memory of invitations read from the store (the team screen changed them). */
  oublierInvitations(): void {
    this.parties.delete('invitations');
  }
}
