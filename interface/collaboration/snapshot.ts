// The snapshot the owner publishes to the collaboration server, built as JSON text from parts
// that are serialised again only when their store table changed (the store's change counters
// and its in-memory tables say so): an idle cycle re-serialises nothing, and a changed table
// serialises only its changed records (the store hands out each record as one frozen object,
// replaced by a new one on every write, so a record's text is kept by object).

import { lireStructureStockee } from '../records/store-parametres';
import { lireComptesBruts, lireValeurMeta } from '../records/store-meta';
import { APP, MODULES } from '../records/catalogue';
import { compteurTable, lireTable, lireTombstones, type FicheLue } from '../records/store';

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

export class ConstructeurSnapshot {
  private readonly tables = new Map<string, { source: readonly FicheLue[]; json: string }>();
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

  /** The text `JSON.stringify(fichesPubliees(source))` gives, from the records' kept texts. */
  private async tableJson(table: string): Promise<string> {
    const source = await lireTable(table);
    const cache = this.tables.get(table);
    if (cache && cache.source === source) return cache.json;
    const textes: string[] = [];
    for (const fiche of fichesPubliees(source)) textes.push(this.texteFiche(fiche));
    const json = `[${textes.join(',')}]`;
    this.tables.set(table, { source, json });
    return json;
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

  /** The whole snapshot as JSON text. */
  async construire(): Promise<string> {
    const [structure, comptes, invitations, tombstones, ...tables] = await Promise.all([
      this.partie('structure', 'parametres', lireStructureStockee),
      this.partie('comptes', 'comptes', lireComptesBruts),
      this.partie('invitations', 'meta', async () => {
        const stockees = await lireValeurMeta(CLE_INVITATIONS);
        return invitationsPubliees(Array.isArray(stockees) ? stockees : this.invitationsMemoire);
      }),
      this.partie('tombstones', 'meta', lireTombstones),
      ...MODULES.map((m) => this.tableJson(m.table)),
    ]);
    // One join copies every piece once into a flat text; concatenating the joined tables into
    // the rest would leave a text the bridge must copy whole again before sending it.
    const morceaux = [
      `{"app_nom":${JSON.stringify(APP.nom)},"app_version":${JSON.stringify(APP.version)},` +
        `"identifiant_paquet":${JSON.stringify(APP.identifiantPaquet)},"structure":${structure},` +
        `"comptes":${comptes},"invitations":${invitations},"tables":{`,
    ];
    MODULES.forEach((m, i) =>
      morceaux.push(`${i > 0 ? ',' : ''}${JSON.stringify(m.table)}:`, tables[i]),
    );
    morceaux.push(`},"tombstones":${tombstones}}`);
    return morceaux.join('');
  }

  /** Forgets the memory of invitations read from the store (the team screen changed them). */
  oublierInvitations(): void {
    this.parties.delete('invitations');
  }
}
