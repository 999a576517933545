// A secondary device's collaboration session: the token, the session account, the snapshot
// tables with the offline queue laid on top, the connected flag and the queue length. The
// shell subscribes to it; the module screen submits its changes through `soumettreChangement`.

import { lireStructure, type Structure } from '../accounts/structure';
import { nouvelUuid } from '../outils/uuid';
import type { Fiche } from '../records/types';
import type { Changement, ReponseSoumission } from '../records/module/formulaire-valeurs';
import {
  deconnecterCollaborateur,
  ecrireToken,
  envoyerMutation,
  lireSnapshot,
  type Recuperer,
} from './client';
import { brancherConflitsWifi, signalerConflitWifi } from './conflits-wifi';
import {
  ajouterAFileHorsLigne,
  ecrireFileHorsLigne,
  lireFileHorsLigne,
  retirerDeFile,
  type StockageCle,
} from './file-hors-ligne';
import { copieApresReponse, copieEntiere, type CopieSnapshot } from './copie-secondaire';
import { rejouerFile } from './rejeu';
import { appliquerRequete, tablesAvecFile } from './tables-secondaire';
import type {
  ComptePublic,
  ReponseMutation,
  RequeteChangement,
  TablesCollaboration,
} from './types';

export const MESSAGE_REVOCATION = 'Votre session a été révoquée ou a expiré.';
export const MESSAGE_SANS_SESSION = 'Session Wi-Fi non active.';
export const MESSAGE_REVOCATION_ENVOI = 'Session révoquée ou expirée par le Propriétaire.';
export const MESSAGE_HORS_LIGNE_ENVOI =
  'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';
export const MESSAGE_CONFLIT_409 =
  'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.';
export const MESSAGE_REFUS_MAITRE = "Action refusée par l'appareil maître.";
export const MESSAGE_REVOCATION_REJEU = 'Session révoquée ou expirée.';
export const PERIODE_SONDAGE_MS = 4000;

export interface EtatSecondaire {
  readonly token: string | null;
  readonly compte: ComptePublic | null;
  readonly structure: Structure | null;
  readonly tables: TablesCollaboration;
  readonly connecte: boolean;
  readonly enAttente: number;
  /** The join screen's first message (revocation, logout, expiry). */
  readonly message: string;
}

export interface DependancesSession {
  recuperer?: Recuperer;
  stockage?: StockageCle | null;
  maintenant?: () => Date;
}

function compteDe(valeur: unknown): ComptePublic | null {
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return null;
  const c = valeur as ComptePublic;
  return typeof c.identifiant === 'string' ? c : null;
}

function signatureFile(file: readonly RequeteChangement[]): string {
  return file.map((r) => r.op_uuid).join(',');
}

export class SessionSecondaire {
  private etat: EtatSecondaire;
  private readonly abonnes = new Set<(e: EtatSecondaire) => void>();
  /** The data as the server last sent it, without the queue; its revision names the next poll. */
  private copie: CopieSnapshot | null = null;
  /** The refresh running or queued last: refreshes run one after the other. */
  private rafraichissement: Promise<void> = Promise.resolve();
  private rafraichissementsEnCours = 0;
  /** The queue laid over the copy last shown (its `op_uuid`s), to know when to lay it again. */
  private fileMontree = '';
  private readonly d: DependancesSession;

  constructor(d: DependancesSession = {}) {
    this.d = d;
    this.etat = {
      token: null,
      compte: null,
      structure: null,
      tables: tablesAvecFile({}, []),
      connecte: false,
      enAttente: this.file().length,
      message: '',
    };
  }

  lire(): EtatSecondaire {
    return this.etat;
  }

  abonner(abonne: (e: EtatSecondaire) => void): () => void {
    this.abonnes.add(abonne);
    return () => this.abonnes.delete(abonne);
  }

  private changer(partiel: Partial<EtatSecondaire>): void {
    this.etat = { ...this.etat, ...partiel };
    for (const a of this.abonnes) a(this.etat);
  }

  private file(): RequeteChangement[] {
    return lireFileHorsLigne(this.d.stockage);
  }

  private brancher(): void {
    brancherConflitsWifi({
      envoyerForce: async (table, fiche, baseVersion) => {
        const token = this.etat.token;
        if (!token) return;
        await envoyerMutation(
          token,
          {
            op_uuid: nouvelUuid(),
            type: 'upsert',
            table,
            record: { ...fiche },
            base_version: baseVersion,
            cree_le: this.maintenant().toISOString(),
          },
          true,
          this.d.recuperer,
        );
      },
      nettoyerFile: (table, id) => {
        retirerDeFile(table, id, this.d.stockage);
        this.changer({ enAttente: this.file().length });
      },
      rafraichir: () => this.rafraichir(),
    });
  }

  private maintenant(): Date {
    return this.d.maintenant?.() ?? new Date();
  }

  /** A session opened by a login: the token, the account and the settings it gave. */
  ouvrir(token: string, compte: unknown, structure: unknown): void {
    ecrireToken(token);
    this.brancher();
    this.copie = null; // a new session starts from the whole data
    this.changer({
      token,
      compte: compteDe(compte),
      structure: lireStructure(structure),
      message: '',
      connecte: true,
    });
  }

  /** At boot with a kept token: the snapshot decides whether the session still holds. */
  async reprendre(token: string): Promise<boolean> {
    const r = await lireSnapshot(token, this.d.recuperer);
    const compte = r.ok && !r.inchange ? compteDe(r.corps.compte) : null;
    if (!r.ok || r.inchange || !compte) {
      ecrireToken(null);
      this.changer({ message: r.ok ? '' : r.erreur });
      return false;
    }
    this.brancher();
    this.changer({ token });
    this.montrer(copieEntiere(r.corps));
    return true;
  }

  /** Forgets the session (the queue stays) and shows the join screen with `message`. */
  private oublier(message: string): void {
    ecrireToken(null);
    brancherConflitsWifi(null);
    this.copie = null;
    this.changer({
      token: null,
      compte: null,
      tables: tablesAvecFile({}, []),
      connecte: false,
      message,
    });
  }

  /** Keeps the copy and shows it with the queue laid on top. */
  private montrer(copie: CopieSnapshot): void {
    this.copie = copie;
    const file = this.file();
    this.fileMontree = signatureFile(file);
    this.changer({
      connecte: true,
      structure: lireStructure(copie.structure),
      compte: compteDe(copie.compte) ?? this.etat.compte,
      tables: tablesAvecFile(copie.tables, file),
      enAttente: file.length,
    });
  }

  /** Brings the copy up to date; runs after any refresh already started. */
  rafraichir(): Promise<void> {
    this.rafraichissementsEnCours += 1;
    const suite = this.rafraichissement
      .then(() => this.rafraichirUneFois())
      .finally(() => {
        this.rafraichissementsEnCours -= 1;
      });
    this.rafraichissement = suite.catch(() => undefined);
    return suite;
  }

  /**
   * Nothing when the server says the held revision is current; its changes applied to the copy
   * otherwise; the whole data when the answer is whole or cannot be applied with certainty.
   */
  private async rafraichirUneFois(): Promise<void> {
    const token = this.etat.token;
    if (!token) return;
    let r = await lireSnapshot(token, this.d.recuperer, this.copie?.revision ?? null);
    let copie: CopieSnapshot | null = null;
    if (r.ok && !r.inchange) {
      copie = copieApresReponse(this.copie, r.corps);
      if (!copie) {
        r = await lireSnapshot(token, this.d.recuperer);
        if (r.ok && !r.inchange) copie = copieEntiere(r.corps);
      }
    }
    if (token !== this.etat.token) return;
    if (!r.ok) {
      if (r.revoque) this.oublier(r.erreur || MESSAGE_REVOCATION);
      else this.changer({ connecte: false });
    } else if (copie) {
      this.montrer(copie);
    } else if (this.copie && signatureFile(this.file()) !== this.fileMontree) {
      // Nothing changed on the server, but queued changes left the queue (refused, settled).
      this.montrer(this.copie);
    } else if (!this.etat.connecte) {
      this.changer({ connecte: true });
    }
  }

  soumettreChangement = async (changement: Changement): Promise<ReponseSoumission> => {
    const token = this.etat.token;
    if (!token) return { ok: false, message: MESSAGE_SANS_SESSION };
    const record = changement.type === 'upsert' ? changement.record : undefined;
    const requete: RequeteChangement = {
      op_uuid:
        typeof record?.op_uuid === 'string' && record.op_uuid ? record.op_uuid : nouvelUuid(),
      type: changement.type,
      table: changement.table,
      ...(changement.type === 'upsert'
        ? {
            record: changement.record,
            ...(changement.base_version !== undefined
              ? { base_version: changement.base_version }
              : {}),
          }
        : { id: changement.id }),
      cree_le: this.maintenant().toISOString(),
    };
    // Changes still queued go first: sent after them, a change never overtakes an older one of
    // the same record. When they cannot all be sent, this one waits behind them.
    if (this.file().length > 0) {
      await this.rejouerFileHorsLigne();
      if (token !== this.etat.token) return { ok: false, message: this.etat.message };
    }
    const r: ReponseMutation =
      this.file().length > 0
        ? { ok: false, horsLigne: true }
        : await envoyerMutation(token, requete, false, this.d.recuperer);
    if (r.revoque) {
      this.oublier(r.erreur || MESSAGE_REVOCATION_ENVOI);
      return { ok: false, message: r.erreur };
    }
    if (r.horsLigne) {
      const file = ajouterAFileHorsLigne(requete, this.d.stockage);
      const tables = {
        ...this.etat.tables,
        [requete.table]: [...(this.etat.tables[requete.table] ?? [])],
      };
      appliquerRequete(tables, requete);
      this.changer({ connecte: false, tables, enAttente: file.length });
      return { ok: true, horsLigne: true, record, message: MESSAGE_HORS_LIGNE_ENVOI };
    }
    if (r.conflit && r.current && record) {
      signalerConflitWifi(requete.table, record as Fiche, r.current as Fiche);
      return { ok: false, conflit: true, message: MESSAGE_CONFLIT_409 };
    }
    if (r.ok) {
      this.changer({ connecte: true });
      await this.rafraichir();
      return { ok: true, record: r.record ?? record };
    }
    return { ok: false, message: r.erreur || MESSAGE_REFUS_MAITRE };
  };

  async rejouerFileHorsLigne(): Promise<void> {
    const token = this.etat.token;
    const file = this.file();
    if (!token || file.length === 0) return;
    const issue = await rejouerFile(file, (r) =>
      envoyerMutation(token, r, false, this.d.recuperer),
    );
    for (const c of issue.conflits) {
      if (c.requete.record) {
        signalerConflitWifi(c.requete.table, c.requete.record as Fiche, c.current as Fiche);
      }
    }
    if (issue.revoque) {
      this.oublier(issue.erreur || MESSAGE_REVOCATION_REJEU);
      return;
    }
    // Changes queued while the replay ran stay after what is left of the replayed ones.
    const ajoutees = this.file().filter((r) => !file.some((f) => f.op_uuid === r.op_uuid));
    const restante = [...issue.restante, ...ajoutees];
    ecrireFileHorsLigne(restante, this.d.stockage);
    this.changer({ enAttente: restante.length });
    if (issue.horsLigne) this.changer({ connecte: false });
    else await this.rafraichir();
  }

  /** One polling step: replay when changes wait, else refresh unless a refresh is running. */
  async sonder(): Promise<void> {
    if (this.file().length > 0) await this.rejouerFileHorsLigne();
    else if (this.rafraichissementsEnCours === 0) await this.rafraichir();
  }

  /** Logout: the server is told, the session is dropped, the join screen shows `message`. */
  async deconnecter(message: string): Promise<void> {
    const token = this.etat.token;
    this.oublier(message);
    if (token) await deconnecterCollaborateur(token, this.d.recuperer);
  }
}
