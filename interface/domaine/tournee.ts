// The monthly run, as a function of the module 1 records: which contracts get an invoice for
// the month, with which amounts and dates, and which are left out and why. An invoice's id is
// made of its contract's id and its month, so that the same contract and month can only ever
// name one record, whoever runs the run and however often.

import { MODULES, calculerChamps } from './catalogue';
import { NOMS_MOIS } from './dates';
import type { Fiche } from './types';
import { delaiClient, type DelaisPaiement } from './delais';
import { lireNumero } from './numerotation';
import {
  MEMBRES_FACTURE,
  PREFIXE_STATUT_ACTIF,
  STATUT_DEVIS,
  STATUT_EN_ATTENTE,
  STATUT_SUSPENDU,
  cleClient,
  dateDuJour,
  estFactureNumerotee,
  jourDe,
} from './factures';

const MODULE1 = MODULES[0];

/** "AAAA-MM". */
export type Mois = string;

export function estMois(mois: unknown): mois is Mois {
  if (typeof mois !== 'string' || !/^\d{4}-\d{2}$/.test(mois)) return false;
  const m = Number(mois.slice(5));
  const a = Number(mois.slice(0, 4));
  return m >= 1 && m <= 12 && a >= 1900 && a <= 2100;
}

/** "Janvier 2027". */
export function libelleMois(mois: Mois): string {
  return `${NOMS_MOIS[Number(mois.slice(5)) - 1]} ${mois.slice(0, 4)}`;
}

/** The month of a "JJ/MM/AAAA" date. */
export function moisDeDate(date: string): Mois {
  return `${date.slice(6, 10)}-${date.slice(3, 5)}`;
}

/** The issue date proposed for a month: today when today is in it, else its first day. */
export function dateEmissionProposee(mois: Mois, aujourdhui: string): string {
  return moisDeDate(aujourdhui) === mois ? aujourdhui : `01/${mois.slice(5)}/${mois.slice(0, 4)}`;
}

export function idFacture(idContrat: string, mois: Mois): string {
  return `fac-${idContrat}-${mois}`;
}

/** A record the run may bill: a module 1 record that is not itself an invoice of the run. */
export function estContrat(fiche: Readonly<Fiche>): boolean {
  return (
    !estFactureNumerotee(fiche) &&
    typeof fiche[MEMBRES_FACTURE.contrat] !== 'string' &&
    // An invoice brought back by a CSV import keeps its number but loses its invoice members.
    lireNumero(fiche.numero_contrat) === null &&
    fiche.est_formation !== true
  );
}

export interface LigneTournee {
  readonly contrat: Readonly<Fiche>;
  readonly idFacture: string;
  readonly client: string;
  readonly formule: string;
  readonly postes: number;
  readonly tarif: number;
  readonly total: number;
  readonly dateEmission: string;
  readonly dateEcheance: string;
}

export type RaisonExclusion = 'deja' | 'suspendu' | 'devis' | 'montant' | 'statut';

export interface ExclusionTournee {
  readonly contrat: Readonly<Fiche>;
  readonly raison: RaisonExclusion;
  readonly libelle: string;
}

export interface ApercuTournee {
  readonly mois: Mois;
  readonly aCreer: readonly LigneTournee[];
  readonly exclus: readonly ExclusionTournee[];
}

export function libelleExclusion(raison: RaisonExclusion, statut: string, mois: Mois): string {
  switch (raison) {
    case 'deja':
      return `Déjà facturé pour ${libelleMois(mois).toLowerCase()}`;
    case 'suspendu':
      return 'Contrat suspendu ou échu';
    case 'devis':
      return 'Devis ou mise en place : pas encore actif';
    case 'montant':
      return 'Nombre de postes ou tarif mensuel à zéro';
    case 'statut':
      return `État « ${statut} » : non facturé`;
  }
}

const entier = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? Math.round(v) : 0);

function raisonExclusion(contrat: Readonly<Fiche>, dejaFacture: boolean): RaisonExclusion | null {
  const statut = typeof contrat.statut === 'string' ? contrat.statut : '';
  if (statut === STATUT_SUSPENDU) return 'suspendu';
  if (statut === STATUT_DEVIS) return 'devis';
  if (!statut.startsWith(PREFIXE_STATUT_ACTIF)) return 'statut';
  if (dejaFacture) return 'deja';
  if (entier(contrat.quantite) <= 0 || entier(contrat.prix_unitaire) <= 0) return 'montant';
  return null;
}

/** Clients in alphabetical order, then contract number: the order numbers are given in. */
function ordreTournee(a: LigneTournee, b: LigneTournee): number {
  return (
    a.client.localeCompare(b.client, 'fr') ||
    String(a.contrat.numero_contrat ?? '').localeCompare(
      String(b.contrat.numero_contrat ?? ''),
      'fr',
    ) ||
    a.idFacture.localeCompare(b.idFacture)
  );
}

/**
 * What a run for `mois` would do over the module 1 records `fiches`: an invoice for every active
 * contract not yet billed for that month, dated `dateEmission` and due after the client's term.
 */
export function apercuTournee(
  fiches: readonly Readonly<Fiche>[],
  mois: Mois,
  dateEmission: string,
  delais: DelaisPaiement,
): ApercuTournee {
  const ids = new Set(fiches.map((f) => String(f.id)));
  const emission = jourDe(dateEmission);
  const aCreer: LigneTournee[] = [];
  const exclus: ExclusionTournee[] = [];
  for (const contrat of fiches) {
    if (!estContrat(contrat)) continue;
    const id = idFacture(String(contrat.id), mois);
    const raison = raisonExclusion(contrat, ids.has(id));
    if (raison) {
      const statut = typeof contrat.statut === 'string' ? contrat.statut : '';
      exclus.push({ contrat, raison, libelle: libelleExclusion(raison, statut, mois) });
      continue;
    }
    const client = cleClient(contrat.nom_client);
    const postes = entier(contrat.quantite);
    const tarif = entier(contrat.prix_unitaire);
    aCreer.push({
      contrat,
      idFacture: id,
      client,
      formule: typeof contrat.type_prestation === 'string' ? contrat.type_prestation : '',
      postes,
      tarif,
      total: postes * tarif,
      dateEmission,
      dateEcheance:
        emission === null ? dateEmission : dateDuJour(emission + delaiClient(delais, client)),
    });
  }
  aCreer.sort(ordreTournee);
  return { mois, aCreer, exclus };
}

/** The module 1 values of the invoice a run line creates. */
export function valeursFacture(
  ligne: LigneTournee,
  mois: Mois,
  numero: string,
  emetteur: string,
): Record<string, unknown> {
  const c = ligne.contrat;
  const reference = typeof c.numero_contrat === 'string' ? c.numero_contrat : '';
  return calculerChamps(MODULE1, {
    numero_contrat: numero,
    date_facture: ligne.dateEmission,
    date_echeance: ligne.dateEcheance,
    nom_client: typeof c.nom_client === 'string' ? c.nom_client : ligne.client,
    type_prestation: c.type_prestation ?? '',
    categorie_site: c.categorie_site ?? '',
    quantite: ligne.postes,
    prix_unitaire: ligne.tarif,
    montant_verse: 0,
    mode_paiement: c.mode_paiement ?? '',
    statut: STATUT_EN_ATTENTE,
    observations:
      `Facture du mois de ${libelleMois(mois).toLowerCase()}` +
      (reference !== '' ? ` — contrat ${reference}` : ''),
    [MEMBRES_FACTURE.contrat]: String(c.id),
    [MEMBRES_FACTURE.mois]: mois,
    [MEMBRES_FACTURE.numero]: numero,
    [MEMBRES_FACTURE.emetteur]: emetteur,
    [MEMBRES_FACTURE.reglements]: [],
    [MEMBRES_FACTURE.avoirs]: [],
    [MEMBRES_FACTURE.relances]: [],
    est_exemple: false,
  });
}
