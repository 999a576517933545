// Invoicing in the store: the monthly run, payments with their cash-book record, credit notes,
// reminder letters and the invoicing post. Each operation is ONE read-write transaction over
// the records it changes, the counters, the deletion markers and the journal, so that a power
// cut leaves either all of it or nothing; the journal entries are chained in the same
// transaction. Counters and the post's code live in the `meta` table.

import type { Transaction } from 'dexie';
import { ajouterEntreesJournal, type EntreeAJournaliser } from './journal';
import { nouvelUuid } from '../outils/uuid';
import { apresValidation, enTransaction, magasin } from './store-base';
import { CLE_TOMBSTONES } from './store-schema';
import { fusionnerListes, listeTombstones, type Tombstone } from './store-tombstones';
import type { Fiche } from '../domaine/types';
import type { DelaisPaiement } from '../domaine/delais';
import {
  MEMBRES_CAISSE,
  MEMBRES_FACTURE,
  TABLE_CAISSE,
  TABLE_FACTURES,
  champsApresMouvement,
  estFactureNumerotee,
  estPieceDeReglement,
  facturesDe,
  jourDe,
  lireFacture,
  type Avoir,
  type Facture,
  type NiveauRelance,
  type Reglement,
  type Relance,
} from '../domaine/factures';
import {
  idPieceCaisse,
  valeursPieceCaisse,
  verifierAvoir,
  verifierReglement,
  type SaisieAvoir,
  type SaisieReglement,
} from '../domaine/mouvements';
import { lireCompteurs, numerosSuivants } from '../domaine/numerotation';
import { MESSAGE_POSTE_AUTRE, etatPoste, nouveauCodePoste, type EtatPoste } from '../domaine/poste';
import { apercuTournee, estMois, libelleMois, valeursFacture, type Mois } from '../domaine/tournee';

export const CLE_COMPTEURS = 'facturation_compteurs';
export const CLE_POSTE = 'facturation_poste';

export interface ResultatFacturation {
  ok: boolean;
  message: string;
  /** Numbers given by the run, in order. */
  numeros?: string[];
}

// Helpers called inside transactions return the database layer's promises.

function lireMeta(cle: string): Promise<unknown> {
  return magasin()
    .table('meta')
    .get(cle)
    .then((l) => l?.valeur as unknown);
}

function ecrireMeta(tx: Transaction, cle: string, valeur: unknown): Promise<void> {
  return magasin()
    .table('meta')
    .put({ cle, valeur })
    .then(() => apresValidation(tx, 'meta', {}));
}

function codeDe(valeur: unknown): string | null {
  const code = (valeur as { code?: unknown } | undefined)?.code;
  return typeof code === 'string' && code !== '' ? code : null;
}

function tableFactures() {
  return magasin().table<Fiche, string>(TABLE_FACTURES);
}

function tableCaisse() {
  return magasin().table<Fiche, string>(TABLE_CAISSE);
}

function versionSuivante(
  existante: Readonly<Fiche>,
  changements: Record<string, unknown>,
  maintenant: string,
): Fiche {
  const v = existante.version_enregistrement;
  return {
    ...existante,
    ...changements,
    id: existante.id,
    op_uuid: nouvelUuid(),
    version_enregistrement: (Number.isInteger(v) && v > 0 ? v : 0) + 1,
    modifie_le: maintenant,
    est_exemple: false,
    est_formation: false,
  } as Fiche;
}

function nouvelleFiche(id: string, valeurs: Record<string, unknown>, maintenant: string): Fiche {
  return {
    ...valeurs,
    id,
    op_uuid: nouvelUuid(),
    version_enregistrement: 1,
    cree_le: maintenant,
    modifie_le: maintenant,
    est_exemple: false,
    est_formation: false,
  };
}

function entree(utilisateur: string, action: string, cible: string, details: string) {
  return { utilisateur, action, cible, details };
}

function journalModification(utilisateur: string, f: Fiche, table = TABLE_FACTURES) {
  return entree(
    utilisateur,
    'MODIFICATION',
    `${table}:${f.id}`,
    `version=${f.version_enregistrement}`,
  );
}

/** The post's state as the run sees it, with every invoice of the table. */
export async function lireEtatPoste(): Promise<EtatPoste & { code: string | null }> {
  const [valeur, fiches] = await Promise.all([lireMeta(CLE_POSTE), tableFactures().toArray()]);
  const code = codeDe(valeur);
  return { ...etatPoste(code, facturesDe(fiches)), code };
}

/**
 * Makes this database the invoicing post in the place of the one whose code its invoices
 * carry (after moving to a new computer, or a restore): it takes that code over.
 */
export function devenirPosteFacturation(utilisateur: string): Promise<ResultatFacturation> {
  return enTransaction([TABLE_FACTURES, 'meta', 'journal'], async (tx) => {
    const code = codeDe(await lireMeta(CLE_POSTE));
    const etat = etatPoste(code, facturesDe(await tableFactures().toArray()));
    if (etat.autorise || !etat.codeAutre) {
      return { ok: true, message: 'Ce poste est déjà le poste de facturation.' };
    }
    await ecrireMeta(tx, CLE_POSTE, { code: etat.codeAutre, depuis: new Date().toISOString() });
    await ajouterEntreesJournal([
      entree(utilisateur, 'POSTE_FACTURATION', 'facturation', `code=${etat.codeAutre}`),
    ]);
    return { ok: true, message: `Ce poste numérote désormais les factures (${etat.codeAutre}).` };
  });
}

/** This database's code, created when it gives its first number. */
async function codePourNumeroter(tx: Transaction, factures: readonly Facture[]) {
  const code = codeDe(await lireMeta(CLE_POSTE));
  const etat = etatPoste(code, factures);
  if (!etat.autorise) return { code: null, message: etat.message };
  if (code) return { code, message: '' };
  const nouveau = nouveauCodePoste(nouvelUuid());
  await ecrireMeta(tx, CLE_POSTE, { code: nouveau, depuis: new Date().toISOString() });
  return { code: nouveau, message: '' };
}

// ---------------------------------------------------------------------------------------------
// The monthly run

export interface ParametresTournee {
  mois: Mois;
  /** "JJ/MM/AAAA". */
  dateEmission: string;
  delais: DelaisPaiement;
  utilisateur: string;
}

/**
 * Creates the month's invoices of every active contract not yet billed for it, numbered in
 * one go, with one journal entry each and one for the run. The preview is made again inside
 * the transaction, so a contract billed meanwhile (another run, an import) is left out; the
 * invoices are added, never put, so an id already present aborts everything.
 */
export function lancerFacturation(p: ParametresTournee): Promise<ResultatFacturation> {
  const maintenant = new Date().toISOString();
  if (!estMois(p.mois) || jourDe(p.dateEmission) === null) {
    return Promise.resolve({ ok: false, message: "Mois ou date d'émission invalide." });
  }
  return enTransaction([TABLE_FACTURES, 'meta', 'journal'], async (tx) => {
    const fiches = await tableFactures().toArray();
    const factures = facturesDe(fiches);
    const apercu = apercuTournee(fiches, p.mois, p.dateEmission, p.delais);
    const mois = libelleMois(p.mois).toLowerCase();
    if (apercu.aCreer.length === 0) {
      return { ok: true, message: `Aucune facture à créer pour ${mois}.`, numeros: [] };
    }
    const { code, message } = await codePourNumeroter(tx, factures);
    if (!code) return { ok: false, message };
    const annee = Number(p.dateEmission.slice(6, 10));
    const compteurs = lireCompteurs(await lireMeta(CLE_COMPTEURS));
    const suite = numerosSuivants(
      compteurs,
      'FAC',
      annee,
      factures.map((f) => f.numero),
      apercu.aCreer.length,
    );
    const nouvelles = apercu.aCreer.map((ligne, i) =>
      nouvelleFiche(
        ligne.idFacture,
        valeursFacture(ligne, p.mois, suite.numeros[i], code),
        maintenant,
      ),
    );
    await tableFactures().bulkAdd(nouvelles);
    apresValidation(tx, TABLE_FACTURES, { ecrites: nouvelles });
    await ecrireMeta(tx, CLE_COMPTEURS, suite.compteurs);
    const premier = suite.numeros[0];
    const dernier = suite.numeros[suite.numeros.length - 1];
    await ajouterEntreesJournal([
      ...nouvelles.map((f) =>
        entree(p.utilisateur, 'CREATION', `${TABLE_FACTURES}:${f.id}`, 'version=1'),
      ),
      entree(
        p.utilisateur,
        'FACTURATION_MOIS',
        TABLE_FACTURES,
        `mois=${p.mois};nb=${nouvelles.length};numeros=${premier}..${dernier}`,
      ),
    ]);
    return {
      ok: true,
      message: `${nouvelles.length} facture(s) créée(s) pour ${mois} : ${premier} à ${dernier}.`,
      numeros: suite.numeros,
    };
  });
}

// ---------------------------------------------------------------------------------------------
// One invoice's payments, credit notes and reminders

const MESSAGE_FACTURE_ABSENTE = 'Facture introuvable : elle a peut-être été supprimée.';

/** The invoice, checked to be this post's, inside the caller's transaction. */
async function factureDuPoste(
  id: string,
): Promise<{ facture: Facture; erreur: '' } | { facture: null; erreur: string }> {
  const fiche = await tableFactures().get(id);
  const facture = fiche ? lireFacture(fiche) : null;
  if (!facture) return { facture: null, erreur: MESSAGE_FACTURE_ABSENTE };
  const code = codeDe(await lireMeta(CLE_POSTE));
  if (code === null || facture.emetteur !== code) {
    return { facture: null, erreur: MESSAGE_POSTE_AUTRE };
  }
  return { facture, erreur: '' };
}

export interface ResultatMouvement {
  ok: boolean;
  message: string;
  facture?: Facture;
}

/**
 * Records a payment on an invoice and the matching incoming movement of the cash book, with
 * their journal entries. An amount above what is owed is refused.
 */
export function enregistrerReglement(
  idFacture: string,
  saisie: SaisieReglement,
  utilisateur: string,
  devise: string,
): Promise<ResultatMouvement> {
  const instant = new Date();
  const maintenant = instant.toISOString();
  return enTransaction([TABLE_FACTURES, TABLE_CAISSE, 'meta', 'journal'], async (tx) => {
    const lue = await factureDuPoste(idFacture);
    if (!lue.facture) return { ok: false, message: lue.erreur };
    const facture = lue.facture;
    const v = verifierReglement(facture, saisie, devise);
    if (!v.valide) return { ok: false, message: v.erreur };
    const id = nouvelUuid();
    const reglement: Reglement = {
      id,
      ...v.valeur,
      piece: idPieceCaisse(id),
      cree_le: maintenant,
      par: utilisateur,
    };
    const piece = nouvelleFiche(
      reglement.piece,
      valeursPieceCaisse(facture, reglement, instant),
      maintenant,
    );
    const reglements = [...facture.reglements, reglement];
    const fiche = versionSuivante(
      facture.fiche,
      {
        [MEMBRES_FACTURE.reglements]: reglements,
        ...champsApresMouvement(facture.total, reglements, facture.avoirs),
      },
      maintenant,
    );
    await tableFactures().put(fiche);
    apresValidation(tx, TABLE_FACTURES, { ecrites: [fiche] });
    await tableCaisse().add(piece);
    apresValidation(tx, TABLE_CAISSE, { ecrites: [piece] });
    await ajouterEntreesJournal([
      journalModification(utilisateur, fiche),
      entree(utilisateur, 'CREATION', `${TABLE_CAISSE}:${piece.id}`, 'version=1'),
      entree(
        utilisateur,
        'REGLEMENT_ENREGISTRE',
        `${TABLE_FACTURES}:${fiche.id}`,
        `facture=${facture.numero};montant=${reglement.montant};piece=${String(piece.numero_piece)}`,
      ),
    ]);
    const apres = lireFacture(fiche) ?? undefined;
    return { ok: true, message: `Règlement enregistré sur ${facture.numero}.`, facture: apres };
  });
}

/** Removes a payment and its cash-book record (with a deletion marker), journaled. */
export function supprimerReglement(
  idFacture: string,
  idReglement: string,
  utilisateur: string,
): Promise<ResultatMouvement> {
  const maintenant = new Date().toISOString();
  return enTransaction([TABLE_FACTURES, TABLE_CAISSE, 'meta', 'journal'], async (tx) => {
    const lue = await factureDuPoste(idFacture);
    if (!lue.facture) return { ok: false, message: lue.erreur };
    const facture = lue.facture;
    const reglement = facture.reglements.find((r) => r.id === idReglement);
    if (!reglement) return { ok: false, message: 'Ce règlement a déjà été supprimé.' };
    const reglements = facture.reglements.filter((r) => r.id !== idReglement);
    const fiche = versionSuivante(
      facture.fiche,
      {
        [MEMBRES_FACTURE.reglements]: reglements,
        ...champsApresMouvement(facture.total, reglements, facture.avoirs),
      },
      maintenant,
    );
    await tableFactures().put(fiche);
    apresValidation(tx, TABLE_FACTURES, { ecrites: [fiche] });
    const piece = reglement.piece || idPieceCaisse(reglement.id);
    await tableCaisse().delete(piece);
    apresValidation(tx, TABLE_CAISSE, { supprimees: [piece] });
    const marques = listeTombstones((await magasin().table('meta').get(CLE_TOMBSTONES))?.valeur);
    await ecrireMeta(
      tx,
      CLE_TOMBSTONES,
      fusionnerListes(marques, [
        { table: TABLE_CAISSE, id: piece, deleted_at: maintenant, deleted_by: utilisateur },
      ]),
    );
    await ajouterEntreesJournal([
      journalModification(utilisateur, fiche),
      entree(utilisateur, 'SUPPRESSION_GROUPEE', TABLE_CAISSE, 'nb=1'),
      entree(
        utilisateur,
        'REGLEMENT_SUPPRIME',
        `${TABLE_FACTURES}:${fiche.id}`,
        `facture=${facture.numero};montant=${reglement.montant}`,
      ),
    ]);
    return {
      ok: true,
      message: `Règlement supprimé de ${facture.numero}, avec son écriture de caisse.`,
      facture: lireFacture(fiche) ?? undefined,
    };
  });
}

/** Issues a numbered credit note on an invoice, reducing what the client owes on it. */
export function emettreAvoir(
  idFacture: string,
  saisie: SaisieAvoir,
  utilisateur: string,
  devise: string,
): Promise<ResultatMouvement & { avoir?: Avoir }> {
  const maintenant = new Date().toISOString();
  return enTransaction([TABLE_FACTURES, 'meta', 'journal'], async (tx) => {
    const lue = await factureDuPoste(idFacture);
    if (!lue.facture) return { ok: false, message: lue.erreur };
    const facture = lue.facture;
    const v = verifierAvoir(facture, saisie, devise);
    if (!v.valide) return { ok: false, message: v.erreur };
    const existants = facturesDe(await tableFactures().toArray()).flatMap((f) =>
      f.avoirs.map((a) => a.numero),
    );
    const annee = Number(v.valeur.date.slice(6, 10));
    const suite = numerosSuivants(
      lireCompteurs(await lireMeta(CLE_COMPTEURS)),
      'AV',
      annee,
      existants,
      1,
    );
    const avoir: Avoir = {
      id: nouvelUuid(),
      numero: suite.numeros[0],
      ...v.valeur,
      cree_le: maintenant,
      par: utilisateur,
    };
    const avoirs = [...facture.avoirs, avoir];
    const fiche = versionSuivante(
      facture.fiche,
      {
        [MEMBRES_FACTURE.avoirs]: avoirs,
        ...champsApresMouvement(facture.total, facture.reglements, avoirs),
      },
      maintenant,
    );
    await tableFactures().put(fiche);
    apresValidation(tx, TABLE_FACTURES, { ecrites: [fiche] });
    await ecrireMeta(tx, CLE_COMPTEURS, suite.compteurs);
    await ajouterEntreesJournal([
      journalModification(utilisateur, fiche),
      entree(
        utilisateur,
        'AVOIR_EMIS',
        `${TABLE_FACTURES}:${fiche.id}`,
        `numero=${avoir.numero};facture=${facture.numero};montant=${avoir.montant}`,
      ),
    ]);
    return {
      ok: true,
      message: `Avoir ${avoir.numero} établi sur ${facture.numero}.`,
      facture: lireFacture(fiche) ?? undefined,
      avoir,
    };
  });
}

/** Keeps the reminder sent about these invoices of a client, journaled. */
export function enregistrerRelance(
  client: string,
  niveau: NiveauRelance,
  date: string,
  idsFactures: readonly string[],
  utilisateur: string,
): Promise<ResultatFacturation> {
  const maintenant = new Date().toISOString();
  return enTransaction([TABLE_FACTURES, 'meta', 'journal'], async (tx) => {
    const ecrites: Fiche[] = [];
    for (const id of idsFactures) {
      const lue = await factureDuPoste(id);
      if (!lue.facture) return { ok: false, message: lue.erreur };
      const relance: Relance = { niveau, date, cree_le: maintenant, par: utilisateur };
      ecrites.push(
        versionSuivante(
          lue.facture.fiche,
          { [MEMBRES_FACTURE.relances]: [...lue.facture.relances, relance] },
          maintenant,
        ),
      );
    }
    if (ecrites.length === 0) return { ok: false, message: 'Aucune facture en retard à relancer.' };
    await tableFactures().bulkPut(ecrites);
    apresValidation(tx, TABLE_FACTURES, { ecrites });
    const entrees: EntreeAJournaliser[] = ecrites.map((f) => journalModification(utilisateur, f));
    entrees.push(
      entree(
        utilisateur,
        'RELANCE_CLIENT',
        `client:${client}`,
        `niveau=${niveau};nb=${ecrites.length}`,
      ),
    );
    await ajouterEntreesJournal(entrees);
    return { ok: true, message: `Relance de niveau ${niveau} enregistrée pour ${client}.` };
  });
}

// ---------------------------------------------------------------------------------------------
// Guards for changes that arrive from elsewhere

/**
 * The incoming module 1 records of a package this database may store: a database that numbers
 * its own invoices leaves out invoices numbered by another post, whose numbers could clash with
 * its own. Runs inside the caller's transaction (which must include `meta`).
 */
export async function facturesEntrantesAdmises(
  entrantes: readonly Fiche[],
): Promise<{ admises: Fiche[]; ecartees: number }> {
  const code = codeDe(await lireMeta(CLE_POSTE));
  if (code === null) return { admises: [...entrantes], ecartees: 0 };
  const admises = entrantes.filter(
    (f) => !estFactureNumerotee(f) || f[MEMBRES_FACTURE.emetteur] === code,
  );
  return { admises, ecartees: entrantes.length - admises.length };
}

/**
 * Sets aside what a package would do to a numbered invoice or a payment's cash record stored
 * here: a deletion marker naming it, or a version that does not carry the same invoice number
 * (or the same payment). Such a version is an older draft edited elsewhere: storing it, or
 * offering it in a conflict, would take a given number back. Versions that carry the same
 * number (the invoicing post's own updates) go through as usual.
 */
export async function changementsEntrantsProteges(
  tables: ReadonlyMap<string, readonly Fiche[]>,
  marques: readonly Tombstone[],
): Promise<{ tables: Map<string, Fiche[]>; marques: Tombstone[]; ecartes: number }> {
  const gardes: [string, (f: Readonly<Record<string, unknown>>) => boolean, string][] = [
    [TABLE_FACTURES, estFactureNumerotee, MEMBRES_FACTURE.numero],
    [TABLE_CAISSE, estPieceDeReglement, MEMBRES_CAISSE.facture],
  ];
  const sortie = new Map<string, Fiche[]>([...tables].map(([t, f]) => [t, [...f]]));
  let restantes = [...marques];
  let ecartes = 0;
  for (const [table, garde, membre] of gardes) {
    const entrantes = sortie.get(table) ?? [];
    const visees = restantes.filter((m) => m.table === table).map((m) => m.id);
    const ids = [...new Set([...entrantes.map((f) => f.id), ...visees])];
    if (ids.length === 0) continue;
    const locales = await magasin().table<Fiche, string>(table).bulkGet(ids);
    const protegees = new Map<string, Fiche>();
    locales.forEach((f) => {
      if (f !== undefined && garde(f)) protegees.set(f.id, f);
    });
    if (protegees.size === 0) continue;
    const admises = entrantes.filter((f) => {
      const locale = protegees.get(f.id);
      return locale === undefined || (garde(f) && f[membre] === locale[membre]);
    });
    const gardees = restantes.filter((m) => m.table !== table || !protegees.has(m.id));
    ecartes += entrantes.length - admises.length + restantes.length - gardees.length;
    if (sortie.has(table)) sortie.set(table, admises);
    restantes = gardees;
  }
  return { tables: sortie, marques: restantes, ecartes };
}

/**
 * A change from a secondary device that would touch a numbered invoice or a payment's cash
 * record: those change only through the operations above, on the invoicing post.
 */
export async function changementProtege(
  table: string,
  id: string,
  valeurs?: Readonly<Record<string, unknown>>,
): Promise<boolean> {
  if (table !== TABLE_FACTURES && table !== TABLE_CAISSE) return false;
  const garde = table === TABLE_FACTURES ? estFactureNumerotee : estPieceDeReglement;
  if (valeurs && garde(valeurs)) return true;
  const existante = await magasin().table<Fiche, string>(table).get(id);
  return existante !== undefined && garde(existante);
}
