// A secondary device's collaboration session: the token, the session account, the snapshot
// tables with the offline queue laid on top, the connected flag and the queue length. The
// shell subscribes to it; the module screen submits its changes through `soumettreChangement`.

import { lireStructure, type Structure } from '../domaine/structure';
import { nouvelUuid } from '../outils/uuid';
import type { Fiche } from '../domaine/types';
import type { Changement, ReponseSoumission } from '../module/formulaire-valeurs';
import {
  changerOrigineServeur,
  deconnecterCollaborateur,
  ecrireToken,
  envoyerMutation,
  lireOrigineServeur,
  lireSnapshot,
  type Recuperer,
} from './client';
import { ConflitWifiRenouvele, brancherConflitsWifi } from '../accounts/conflits-wifi';
import type { ConflitSync } from '../magasin/conflit-sync';
import {
  MESSAGE_STOCKAGE_CONFLITS,
  avecConflit,
  changerConflit,
  conflitsDuCompte,
  ecrireConflitsGardes,
  lireConflitsGardes,
  type ConflitGarde,
} from './conflits-gardes';
import {
  ajouterAFileHorsLigne,
  ajouterChangementsRefuses,
  ecrireFileHorsLigne,
  enAttenteDesAutres,
  estDuCompte,
  lireChangementsRefuses,
  lireFileHorsLigne,
  retirerChangementRefuse,
  concerne,
  type StockageCle,
} from './file-hors-ligne';
import {
  adresseRelais,
  chercherServeurDeplace,
  prendreConflitsRecus,
  prendreRelaisRecu,
  raisonAutreCompte,
  messageServeurIntrouvable,
  messageServeurRetrouve,
  messageSessionAilleurs,
} from './serveur-deplace';
import { copieApresReponse, copieEntiere, type CopieSnapshot } from './copie-secondaire';
import { rejouerFile } from './rejeu';
import { appliquerRequete, tablesAvecFile } from './tables-secondaire';
import type {
  ChangementRefuse,
  ComptePublic,
  ReponseMutation,
  RequeteChangement,
  TablesCollaboration,
  TitulaireChangement,
} from './types';

export const MESSAGE_REVOCATION = 'Votre session a été révoquée ou a expiré.';
export const MESSAGE_SANS_SESSION = 'Session Wi-Fi non active.';
export const MESSAGE_REVOCATION_ENVOI = 'Session révoquée ou expirée par le Propriétaire.';
export const MESSAGE_HORS_LIGNE_ENVOI =
  'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';
export const MESSAGE_CONFLIT_409 =
  'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.';
export const MESSAGE_REFUS_MAITRE = "Action refusée par l'appareil maître.";
export const MESSAGE_REVOCATION_REJEU = 'Session révoquée ou expirée.';
export const PERIODE_SONDAGE_MS = 4000;
export const MESSAGE_RESOLUTION_HORS_LIGNE =
  "Appareil maître injoignable : votre version n'a pas été envoyée et reste sur ce téléphone. Réessayez une fois le Wi-Fi revenu.";
export const MESSAGE_CONFLIT_RENOUVELE =
  "Cette fiche a encore été modifiée sur l'appareil maître pendant votre choix : comparez avec sa dernière version ci-dessous, puis choisissez de nouveau.";
/** How long the server may stay unreachable, the range searched, before the phone says so. */
export const DELAI_AVIS_INTROUVABLE_MS = 20000;
/** Least time between two searches of the port range. */
export const INTERVALLE_RECHERCHE_MS = 7000;

export interface EtatSecondaire {
  readonly token: string | null;
  readonly compte: ComptePublic | null;
  readonly structure: Structure | null;
  readonly tables: TablesCollaboration;
  readonly connecte: boolean;
  /** This account's queued changes. */
  readonly enAttente: number;
  /** Other accounts' changes queued on this device (or in a conflict to settle), per author. */
  readonly enAttenteAutres: readonly { nom: string; n: number }[];
  /** This account's changes the server refused during a replay. */
  readonly refusees: readonly ChangementRefuse[];
  /** This account's version conflicts still to settle, oldest first (kept across reloads). */
  readonly conflits: readonly ConflitSync[];
  /** What the banner says about the server's address (moved, not found); empty otherwise. */
  readonly avisAdresse: string;
  /** The server's new origin, once everything queued here has reached it: the page follows. */
  readonly serveurDeplace: string | null;
  /** The join screen's first message (revocation, logout, expiry). */
  readonly message: string;
}

export interface DependancesSession {
  recuperer?: Recuperer;
  stockage?: StockageCle | null;
  maintenant?: () => Date;
  /** Looks for the server on the other ports of its range; null when none answers. */
  chercherServeur?: (origineCourante: string) => Promise<string | null>;
  /** The page's own origin. */
  originePage?: () => string;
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
  /** Since when the server has not answered (0 while it answers), and the last range search. */
  private injoignableDepuis = 0;
  private derniereRecherche = 0;
  private recherche: Promise<void> | null = null;
  /** The pending conflicts, while the storage refuses them; null when it holds them. */
  private gardesMemoire: ConflitGarde[] | null = null;
  private readonly d: DependancesSession;

  constructor(d: DependancesSession = {}) {
    this.d = d;
    this.etat = {
      token: null,
      compte: null,
      structure: null,
      tables: tablesAvecFile({}, []),
      connecte: false,
      enAttente: 0,
      enAttenteAutres: [],
      refusees: [],
      conflits: [],
      avisAdresse: '',
      serveurDeplace: null,
      message: '',
    };
    this.etat = { ...this.etat, ...this.compteurs(null) };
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

  /** The whole stored queue, every account's. */
  private fileEntiere(): RequeteChangement[] {
    return lireFileHorsLigne(this.d.stockage);
  }

  private compteId(): string | null {
    return this.etat.compte?.id ?? null;
  }

  /** This account's queued changes: the only ones its session sends and shows. */
  private file(): RequeteChangement[] {
    const id = this.compteId();
    return this.fileEntiere().filter((r) => estDuCompte(r, id));
  }

  /** The banner's counts and the pending conflicts for the account `compteId`. */
  private compteurs(compteId: string | null): Partial<EtatSecondaire> {
    const entiere = this.fileEntiere();
    const gardes = this.gardes();
    const conflits = conflitsDuCompte(gardes, compteId);
    return {
      enAttente: entiere.filter((r) => estDuCompte(r, compteId)).length,
      enAttenteAutres: enAttenteDesAutres([...entiere, ...gardes], compteId),
      refusees: lireChangementsRefuses(this.d.stockage).filter((e) =>
        estDuCompte(e.requete, compteId),
      ),
      conflits: this.gardesMemoire
        ? conflits.map((c) => ({ ...c, avisStockage: MESSAGE_STOCKAGE_CONFLITS }))
        : conflits,
    };
  }

  /** Every account's pending conflicts. */
  private gardes(): ConflitGarde[] {
    return this.gardesMemoire ?? lireConflitsGardes(this.d.stockage);
  }

  /**
   * Changes the pending conflicts and stores them; when the storage refuses, they stay in this
   * page's memory and every one shown says it would be lost with the page.
   */
  private modifierGardes(f: (l: ConflitGarde[]) => ConflitGarde[]): void {
    const liste = f(this.gardes());
    this.gardesMemoire = ecrireConflitsGardes(liste, this.d.stockage) ? null : liste;
    this.recompter();
  }

  private titulaire(): TitulaireChangement | undefined {
    const compte = this.etat.compte;
    return compte?.id
      ? { compte_id: compte.id, nom: compte.nom_complet || compte.identifiant }
      : undefined;
  }

  /** A change met a newer version on the server: kept as this account's conflict to settle. */
  private garderConflit(table: string, local: Fiche, distant: Fiche): void {
    const conflit: ConflitSync = { table, id: local.id, local, distant, source: 'wifi' };
    const titulaire = this.titulaire();
    this.modifierGardes((l) => avecConflit(l, titulaire ? { conflit, titulaire } : { conflit }));
  }

  /** An account's conflict on the record changed by `f` (settled when it gives null). */
  private changerConflit(
    compteId: string | null,
    table: string,
    id: string,
    f: (c: ConflitSync) => ConflitSync | null,
  ): void {
    this.modifierGardes((l) => changerConflit(l, compteId, { table, id }, f));
  }

  private recompter(): void {
    this.changer(this.compteurs(this.compteId()));
  }

  /**
   * The address that opens the moved server's origin in this tab with this session, carrying
   * what this device still keeps (refused changes, other accounts' queued ones) to be shown there.
   */
  adresseSuivie(origine: string): string {
    const autres = this.fileEntiere().filter((r) => !estDuCompte(r, this.compteId()));
    const le = this.maintenant().toISOString();
    const conserves = [
      ...lireChangementsRefuses(this.d.stockage),
      ...autres.map((requete) => ({
        requete,
        erreur: raisonAutreCompte(requete.titulaire?.nom ?? ''),
        refuse_le: le,
      })),
    ];
    return adresseRelais(origine, {
      token: this.etat.token ?? '',
      conserves,
      conflits: this.gardes(),
    });
  }

  /** Discards a refused change the user has seen (and copied if they wished). */
  ecarterRefus(opUuid: string): void {
    retirerChangementRefuse(opUuid, this.d.stockage);
    this.recompter();
  }

  private brancher(): void {
    brancherConflitsWifi({
      envoyerVersion: async (table, fiche, baseVersion) => {
        const compteId = this.compteId();
        try {
          await this.envoyerVersion(table, fiche, baseVersion);
        } catch (erreur) {
          // Not settled: the conflict stays, with why, and with the newest version if any.
          const raison = erreur instanceof Error ? erreur.message : String(erreur);
          this.changerConflit(compteId, table, fiche.id, (c) => ({
            ...c,
            raison,
            ...(erreur instanceof ConflitWifiRenouvele ? { distant: erreur.distant } : {}),
          }));
          throw erreur;
        }
        this.changerConflit(compteId, table, fiche.id, () => null);
      },
      nettoyerFile: (table, id) => {
        const garder = this.fileEntiere().filter(
          (r) => !estDuCompte(r, this.compteId()) || !concerne(r, table, id),
        );
        ecrireFileHorsLigne(garder, this.d.stockage);
        this.changerConflit(this.compteId(), table, id, () => null);
      },
      rafraichir: () => this.rafraichir(),
    });
  }

  /** Sends a conflict's local version; rejects with the French reason when it is not taken. */
  private async envoyerVersion(table: string, fiche: Fiche, baseVersion: number): Promise<void> {
    const token = this.etat.token;
    if (!token) throw new Error(MESSAGE_SANS_SESSION);
    // Against the version the dialog showed: a newer one there is a new conflict.
    const r = await envoyerMutation(
      token,
      {
        op_uuid: nouvelUuid(),
        type: 'upsert',
        table,
        record: { ...fiche },
        base_version: baseVersion,
        cree_le: this.maintenant().toISOString(),
      },
      false,
      this.d.recuperer,
    );
    if (r.ok) {
      this.reseauRepond();
      return;
    }
    if (r.revoque) {
      this.oublier(r.erreur || MESSAGE_REVOCATION_ENVOI);
      throw new Error(r.erreur || MESSAGE_REVOCATION_ENVOI);
    }
    if (r.horsLigne) {
      this.changer({ connecte: false });
      this.reseauInjoignable();
      throw new Error(MESSAGE_RESOLUTION_HORS_LIGNE);
    }
    if (r.conflit && r.current) {
      throw new ConflitWifiRenouvele(MESSAGE_CONFLIT_RENOUVELE, r.current as Fiche);
    }
    throw new Error(r.erreur || MESSAGE_REFUS_MAITRE);
  }

  private maintenant(): Date {
    return this.d.maintenant?.() ?? new Date();
  }

  /** A session opened by a login: the token, the account and the settings it gave. */
  ouvrir(token: string, compte: unknown, structure: unknown): void {
    ecrireToken(token);
    this.brancher();
    this.copie = null; // a new session starts from the whole data
    const c = compteDe(compte);
    this.changer({
      token,
      compte: c,
      structure: lireStructure(structure),
      message: '',
      connecte: true,
      ...this.compteurs(c?.id ?? null),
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
    const recus = prendreRelaisRecu();
    if (recus.length > 0) ajouterChangementsRefuses(recus, this.d.stockage);
    const conflitsRecus = prendreConflitsRecus();
    if (conflitsRecus.length > 0) {
      this.modifierGardes((l) => conflitsRecus.reduce(avecConflit, l));
    }
    this.brancher();
    this.changer({ token, compte, ...this.compteurs(compte.id ?? null) });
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
      ...this.compteurs(null),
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
      ...this.compteurs(this.compteId()),
    });
    this.reseauRepond();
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
      else {
        this.changer({ connecte: false });
        this.reseauInjoignable();
      }
    } else if (copie) {
      this.montrer(copie);
    } else if (this.copie && signatureFile(this.file()) !== this.fileMontree) {
      // Nothing changed on the server, but queued changes left the queue (refused, settled).
      this.montrer(this.copie);
    } else {
      if (!this.etat.connecte) this.changer({ connecte: true });
      this.reseauRepond();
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
      const titulaire = this.titulaire();
      ajouterAFileHorsLigne(titulaire ? { ...requete, titulaire } : requete, this.d.stockage);
      const tables = {
        ...this.etat.tables,
        [requete.table]: [...(this.etat.tables[requete.table] ?? [])],
      };
      appliquerRequete(tables, requete);
      this.changer({ connecte: false, tables, ...this.compteurs(this.compteId()) });
      this.reseauInjoignable();
      return { ok: true, horsLigne: true, record, message: MESSAGE_HORS_LIGNE_ENVOI };
    }
    if (r.conflit && r.current && record) {
      this.garderConflit(requete.table, record as Fiche, r.current as Fiche);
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
        this.garderConflit(c.requete.table, c.requete.record as Fiche, c.current as Fiche);
      }
    }
    if (issue.refusees.length > 0) {
      const le = this.maintenant().toISOString();
      ajouterChangementsRefuses(
        issue.refusees.map((e) => ({ requete: e.requete, erreur: e.erreur, refuse_le: le })),
        this.d.stockage,
      );
    }
    if (issue.revoque) {
      this.oublier(issue.erreur || MESSAGE_REVOCATION_REJEU);
      return;
    }
    // Changes queued while the replay ran, and other accounts' changes, stay after what is left
    // of the replayed ones.
    const envoyees = new Set(file.map((f) => f.op_uuid));
    const restantes = new Set(issue.restante.map((f) => f.op_uuid));
    // Conflicts the storage refused live in this page only: their changes stay queued too.
    if (this.gardesMemoire) for (const c of issue.conflits) restantes.add(c.requete.op_uuid);
    const autres = this.fileEntiere().filter((r) => !envoyees.has(r.op_uuid));
    const entiere = [...this.fileEntiere().filter((r) => restantes.has(r.op_uuid)), ...autres];
    ecrireFileHorsLigne(entiere, this.d.stockage);
    this.recompter();
    if (issue.horsLigne) {
      this.changer({ connecte: false });
      this.reseauInjoignable();
    } else {
      this.reseauRepond();
      await this.rafraichir();
    }
  }

  /** The origin the server answers on (the page's own unless it moved). */
  private origineCourante(): string {
    return lireOrigineServeur() || this.originePage();
  }

  private originePage(): string {
    return this.d.originePage?.() ?? globalThis.location?.origin ?? '';
  }

  /** A request reached the server: once everything queued here has reached a moved one, follow it. */
  private reseauRepond(): void {
    this.injoignableDepuis = 0;
    const origine = lireOrigineServeur();
    if (origine === '' || origine === this.originePage()) {
      if (this.etat.avisAdresse !== '') this.changer({ avisAdresse: '' });
      return;
    }
    if (this.file().length === 0 && this.etat.serveurDeplace !== origine) {
      this.changer({ serveurDeplace: origine });
    }
  }

  /** The server did not answer: look for it on the other ports of its range, now and then. */
  private reseauInjoignable(): void {
    const maintenant = Date.now();
    if (this.injoignableDepuis === 0) this.injoignableDepuis = maintenant;
    if (this.recherche || maintenant - this.derniereRecherche < INTERVALLE_RECHERCHE_MS) return;
    this.derniereRecherche = maintenant;
    this.recherche = this.chercherServeur().finally(() => {
      this.recherche = null;
    });
  }

  private async chercherServeur(): Promise<void> {
    const depart = this.origineCourante();
    const chercher = this.d.chercherServeur ?? ((o: string) => chercherServeurDeplace(o));
    const trouvee = await chercher(depart);
    const token = this.etat.token;
    if (!token || this.origineCourante() !== depart) return;
    if (!trouvee) {
      const depuis = this.injoignableDepuis;
      if (depuis !== 0 && Date.now() - depuis >= DELAI_AVIS_INTROUVABLE_MS) {
        this.changer({ avisAdresse: messageServeurIntrouvable(depart, this.file().length) });
      }
      return;
    }
    changerOrigineServeur(trouvee === this.originePage() ? '' : trouvee);
    this.changer({ avisAdresse: messageServeurRetrouve(trouvee) });
    const r = await lireSnapshot(token, this.d.recuperer, this.copie?.revision ?? null);
    if (token !== this.etat.token) return;
    if (!r.ok && r.revoque) {
      // The server there does not know this session: sign in again, on the new address.
      this.oublier(messageSessionAilleurs(trouvee));
      return;
    }
    await this.sonder();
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
