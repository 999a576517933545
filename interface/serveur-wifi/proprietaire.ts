// The owner's side of the collaboration: the server status kept for the team screen, the
// toggle, the pull-and-publish cycle (never two at once; no publish when neither the pull nor
// the store brought anything new), and revoking a device.

import { ajouterEntreeJournal } from '../magasin/journal';
import { changementProtege } from '../magasin/store-facturation';
import type { ConflitSync } from '../magasin/conflit-sync';
import { garderConflitsEnAttente } from '../magasin/store-conflits';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { enregistrerFiche, enregistrerFicheDepuisVersion, supprimerFiches } from '../magasin/store';
import type { Fiche } from '../domaine/types';
import { ecrireComptesBruts } from '../magasin/store-meta';
import { fusionnerInvitationsStockees, reecrireLiensInvitations } from '../magasin/store-equipe';
import {
  arreterServeur,
  demarrerServeur,
  hotePresent,
  publierChangements,
  publierSnapshot,
  revoquerSession,
  statutParDefaut,
  tirerMutations,
  type ResultatPublication,
  type SessionWifi,
  type StatutServeur,
} from './hote-wifi';
import { ACTION_MUTATION_IGNOREE, trierMutations } from './mutations-tirees';
import { ConstructeurSnapshot, signatureMagasin, type EtatSnapshot } from './snapshot';

export const PERIODE_CYCLE_MS = 2000;
const MOTIF_FACTURE =
  'facture numérotée ou règlement : modifiable sur le poste principal seulement';
export const MESSAGE_NATIF_SEULEMENT =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";
export const MESSAGE_ARRET =
  'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.';

export function messageDemarrage(urlBase: string): string {
  return `Partage Wi-Fi local actif sur ${urlBase}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`;
}

/** Shown with a pulled conflict the store could not keep. */
export function messageConflitNonGarde(erreur: unknown): string {
  return `Ce conflit n'a pas pu être conservé sur cet ordinateur et sera perdu si la fenêtre se ferme : choisissez maintenant la version à garder. ${messageErreurMagasin(erreur)}`;
}

export function messageEchecBascule(erreur: unknown): string {
  const texte = erreur instanceof Error ? erreur.message : String(erreur);
  return `Impossible de basculer le serveur Wi-Fi local : ${texte}`;
}

export function nomAppareil(s: SessionWifi): string {
  return `${s.identifiant} (${s.device_label})`;
}

/** The invitation link on the server's address. */
export function lienInvitation(urlBase: string, code: string): string {
  return `${urlBase.replace(/\/+$/, '')}/rejoindre-equipe?invite=${code}`;
}

export interface RappelsProprietaire {
  /** Accounts the server changed were stored: reload the account list. */
  surComptes?(): void;
  /** The server changed invitations: the new list, already stored. */
  surInvitations?(liste: unknown[]): void;
  /** Pulled changes were stored: recount badges, reload open lists. */
  surDonnees?(): void;
  /**
   * Pulled changes made from a version older than this device's, already kept in the store
   * (or each carrying why it could not be): the owner chooses.
   */
  surConflits?(conflits: ConflitSync[]): void;
}

export interface ResultatBascule {
  message: string;
  urlBase?: string;
}

export interface BilanCycle {
  appliquees: number;
  ignorees: number;
  publie: boolean;
}

export class ServeurProprietaire {
  private statut: StatutServeur = statutParDefaut();
  private readonly abonnes = new Set<(s: StatutServeur) => void>();
  private enCours = false;
  private bascule: Promise<ResultatBascule> | null = null;
  private relancer = false;
  private signaturePubliee: string | null = null;
  /** The last snapshot the host accepted, and its name there when it takes changes from it. */
  private publie: { etat: EtatSnapshot; base: string | null } | null = null;
  readonly snapshot = new ConstructeurSnapshot();
  rappels: RappelsProprietaire = {};

  lire(): StatutServeur {
    return this.statut;
  }

  abonner(abonne: (s: StatutServeur) => void): () => void {
    this.abonnes.add(abonne);
    return () => this.abonnes.delete(abonne);
  }

  private changer(statut: StatutServeur): void {
    this.statut = statut;
    for (const a of this.abonnes) a(statut);
  }

  /** The status read once at boot. */
  initialiser(statut: StatutServeur): void {
    this.changer(statut);
  }

  /** Whether the cycle should run on this device. */
  doitTourner(): boolean {
    return this.statut.actif && hotePresent();
  }

  /** Starts or stops the server; returns the message for the team screen. */
  basculer(utilisateur: string): Promise<ResultatBascule> {
    return this.uneBascule(() => this.basculerMaintenant(utilisateur));
  }

  /** Brings the server to the state asked for (nothing when it is in it already). */
  basculerVers(actif: boolean, utilisateur: string): Promise<ResultatBascule> {
    return this.uneBascule(async () => {
      if (this.statut.actif !== actif) return this.basculerMaintenant(utilisateur);
      return { message: actif ? messageDemarrage(this.statut.url_base) : MESSAGE_ARRET };
    });
  }

  /** One toggle at a time: a second click while the host answers gets the first one's result. */
  private uneBascule(action: () => Promise<ResultatBascule>): Promise<ResultatBascule> {
    if (this.bascule) return this.bascule;
    const enCours = action().finally(() => {
      this.bascule = null;
    });
    this.bascule = enCours;
    return enCours;
  }

  private async basculerMaintenant(utilisateur: string): Promise<ResultatBascule> {
    if (!hotePresent()) return { message: MESSAGE_NATIF_SEULEMENT };
    const auteur = utilisateur || 'proprietaire';
    try {
      if (this.statut.actif) {
        await arreterServeur();
        this.changer(statutParDefaut());
        this.signaturePubliee = null;
        this.publie = null;
        await ajouterEntreeJournal(auteur, 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
        return { message: MESSAGE_ARRET };
      }
      const etat = await this.snapshot.etat();
      const signature = signatureMagasin();
      this.publie = null;
      const statut = await demarrerServeur(this.snapshot.texteEntier(etat));
      this.signaturePubliee = signature;
      this.changer(statut);
      await this.reecrireLiens(statut.url_base);
      await ajouterEntreeJournal(auteur, 'DEMARRAGE_WIFI_LOCAL', statut.url_base, 'actif');
      return { message: messageDemarrage(statut.url_base), urlBase: statut.url_base };
    } catch (erreur) {
      return { message: messageEchecBascule(erreur) };
    }
  }

  /**
   * The stored invitations' links on the running server's address: those made while it was
   * stopped (the interface's own address) or on another port work once sent.
   */
  private async reecrireLiens(urlBase: string): Promise<void> {
    if (urlBase === '') return;
    try {
      const liste = await reecrireLiensInvitations((code) => lienInvitation(urlBase, code));
      this.snapshot.invitationsMemoire = liste;
      this.rappels.surInvitations?.(liste);
    } catch {
      // The links shown are rebuilt anyway; the stored ones wait for the next start.
    }
  }

  /**
   * One pull-and-publish cycle. A call while one runs returns at once, but asks for one more
   * cycle after it, so that a local change made meanwhile is published without waiting.
   */
  async cycle(): Promise<BilanCycle | null> {
    if (this.enCours) {
      this.relancer = true;
      return null;
    }
    this.enCours = true;
    try {
      let bilan: BilanCycle;
      do {
        this.relancer = false;
        bilan = await this.unCycle();
      } while (this.relancer && this.statut.actif);
      return bilan;
    } catch {
      return null;
    } finally {
      this.enCours = false;
    }
  }

  private async unCycle(): Promise<BilanCycle> {
    const tirage = await tirerMutations();
    const { aAppliquer, ignorees } = trierMutations(tirage.mutations);
    let appliquees = 0;
    const conflits: ConflitSync[] = [];
    for (const m of aAppliquer) {
      try {
        const id = m.type === 'upsert' ? String(m.record.id ?? '') : m.id;
        if (await changementProtege(m.table, id, m.type === 'upsert' ? m.record : undefined)) {
          // Numbered invoices and payment records change only on this device.
          await ajouterEntreeJournal(
            m.utilisateur,
            ACTION_MUTATION_IGNOREE,
            `${m.table}:${id}`,
            MOTIF_FACTURE,
          );
          continue;
        }
        if (m.type === 'upsert') {
          const valeurs = { ...m.record, op_uuid: m.op_uuid || m.record.op_uuid };
          const version = m.record.version_enregistrement;
          if (typeof version !== 'number') {
            await enregistrerFiche(m.table, valeurs, m.utilisateur, false);
          } else {
            // The server stored it one above the version the collaborator started from; a
            // record this device saved since then is not overwritten: the owner chooses.
            const r = await enregistrerFicheDepuisVersion(
              m.table,
              valeurs,
              m.utilisateur,
              version - 1,
            );
            if (r.conflit) {
              conflits.push({
                table: m.table,
                id: r.conflit.id,
                local: r.conflit,
                distant: m.record as Fiche,
                source: 'wifi',
              });
              continue;
            }
          }
        } else {
          await supprimerFiches(m.table, [m.id], m.utilisateur);
        }
        appliquees++;
      } catch {
        // A change the store refuses is skipped; the others still apply.
      }
    }
    for (const m of ignorees) {
      await ajouterEntreeJournal(
        m.utilisateur,
        ACTION_MUTATION_IGNOREE,
        m.cible,
        'table hors modules : non appliquée',
      );
    }
    if (tirage.comptes_maj && tirage.comptes_maj.length > 0) {
      const comptes = tirage.comptes_maj.filter(
        (c): c is Record<string, unknown> =>
          typeof c === 'object' && c !== null && typeof (c as { id?: unknown }).id === 'string',
      );
      await ecrireComptesBruts(comptes);
      this.rappels.surComptes?.();
    }
    if (tirage.invitations_maj) {
      const liste = await fusionnerInvitationsStockees(tirage.invitations_maj);
      this.snapshot.invitationsMemoire = liste;
      this.rappels.surInvitations?.(liste);
    }
    if (appliquees > 0) this.rappels.surDonnees?.();
    if (conflits.length > 0) this.rappels.surConflits?.(await this.garderConflits(conflits));
    if (this.statut.actif) {
      this.changer({ ...this.statut, sessions: tirage.sessions, revision: tirage.revision });
    }
    const signature = signatureMagasin();
    const rien = tirage.mutations.length === 0 && !tirage.comptes_maj && !tirage.invitations_maj;
    if (rien && signature === this.signaturePubliee) {
      return { appliquees, ignorees: ignorees.length, publie: false };
    }
    const r = await this.publier(await this.snapshot.etat());
    this.signaturePubliee = signature;
    if (r.ok && this.statut.actif) this.changer({ ...this.statut, revision: r.revision });
    return { appliquees, ignorees: ignorees.length, publie: true };
  }

  /** The pulled conflicts kept in the store; told, each, when the store refuses them. */
  private async garderConflits(conflits: ConflitSync[]): Promise<ConflitSync[]> {
    try {
      await garderConflitsEnAttente(conflits);
      return conflits;
    } catch (erreur) {
      const avisStockage = messageConflitNonGarde(erreur);
      return conflits.map((c) => ({ ...c, avisStockage }));
    }
  }

  /**
   * Hands the snapshot to the host: only its changes since the last accepted one when the host
   * named that one, else (first publish, another host, changes refused or failing) whole.
   */
  private async publier(etat: EtatSnapshot): Promise<ResultatPublication> {
    const publie = this.publie;
    this.publie = null;
    if (publie?.base) {
      const changements = this.snapshot.changements(publie.etat, etat);
      if (changements !== null) {
        try {
          const r = await publierChangements(publie.base, changements);
          if (r?.ok && r.base) {
            this.publie = { etat, base: r.base };
            return r;
          }
        } catch {
          // The whole snapshot below.
        }
      }
    }
    const r = await publierSnapshot(this.snapshot.texteEntier(etat));
    if (r.ok) this.publie = { etat, base: r.base ?? null };
    return r;
  }

  /** Revokes a device's session; returns the message for the team screen. */
  async revoquer(session: SessionWifi, utilisateur: string): Promise<string> {
    const appareil = nomAppareil(session);
    try {
      await revoquerSession(session.token);
    } catch (erreur) {
      return `Révocation impossible : ${erreur instanceof Error ? erreur.message : String(erreur)}`;
    }
    await ajouterEntreeJournal(
      utilisateur || 'proprietaire',
      'REVOCATION_APPAREIL_WIFI',
      appareil,
      session.token.slice(0, 10),
    );
    this.changer({
      ...this.statut,
      sessions: this.statut.sessions.filter((s) => s.token !== session.token),
    });
    return `Appareil « ${appareil} » déconnecté et révoqué immédiatement.`;
  }
}

/** The one owner-side collaboration object of the page. */
export const serveurProprietaire = new ServeurProprietaire();
