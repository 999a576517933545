// Record factories for the invoicing tests.

import type { Fiche } from './types';
import { lireFacture, type Avoir, type Facture, type Reglement } from './factures';

let suite = 0;

export function contrat(valeurs: Record<string, unknown> = {}): Fiche {
  suite += 1;
  return {
    id: `c-${suite}`,
    op_uuid: `op-c-${suite}`,
    version_enregistrement: 1,
    cree_le: '2027-01-01T00:00:00.000Z',
    modifie_le: '2027-01-01T00:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    numero_contrat: `SEC-CTR-${String(suite).padStart(3, '0')}`,
    nom_client: `Client ${suite}`,
    type_prestation: 'Poste de nuit (18h–06h)',
    categorie_site: 'Bureaux / Entreprise / ONG',
    quantite: 2,
    prix_unitaire: 150000,
    montant_total: 300000,
    montant_verse: 0,
    reste_a_payer: 300000,
    mode_paiement: 'Espèces',
    statut: 'Actif — Solde en attente',
    ...valeurs,
  };
}

/** An invoice as the run would store it, with payments and credit notes given as pairs. */
export function facture(p: {
  client?: string;
  total?: number;
  emission?: string;
  echeance?: string;
  numero?: string;
  reglements?: [string, number][];
  avoirs?: [string, number][];
}): Facture {
  suite += 1;
  const reglements: Reglement[] = (p.reglements ?? []).map(([date, montant], i) => ({
    id: `r-${suite}-${i}`,
    date,
    montant,
    mode: 'Espèces',
    reference: '',
    piece: `cai-r-${suite}-${i}`,
    cree_le: '',
    par: 'Patron',
  }));
  const avoirs: Avoir[] = (p.avoirs ?? []).map(([date, montant], i) => ({
    id: `a-${suite}-${i}`,
    numero: `AV-2027-${String(i + 1).padStart(4, '0')}`,
    date,
    montant,
    motif: 'Geste commercial',
    cree_le: '',
    par: 'Patron',
  }));
  const fiche = contrat({
    id: `fac-${suite}`,
    nom_client: p.client ?? 'Client A',
    montant_total: p.total ?? 100000,
    date_facture: p.emission ?? '01/01/2027',
    date_echeance: p.echeance ?? '31/01/2027',
    numero_contrat: p.numero ?? `FAC-2027-${String(suite).padStart(4, '0')}`,
    facture_numero: p.numero ?? `FAC-2027-${String(suite).padStart(4, '0')}`,
    facture_contrat: 'c-x',
    facture_mois: '2027-01',
    facture_emetteur: 'POSTE-TEST',
    reglements,
    avoirs,
    relances: [],
  });
  const lue = lireFacture(fiche);
  if (!lue) throw new Error('facture illisible');
  return lue;
}
