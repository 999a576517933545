// The A4 documents of invoicing, built from values: a credit note, the receivables ageing
// (landscape), the three reminder letters and a client's statement of account. Cell texts are
// final, as the document model wants them.

import type { Structure } from '../domaine/structure';
import type { AlignementHorizontal, DocumentA4 } from '../documents/modele';
import {
  BOM,
  FIN_LIGNE_CSV,
  SEPARATEUR_CSV,
  celluleCsv,
  enteteCsv,
  protegerFormule,
} from '../domaine/csv';
import { formatMontant } from '../domaine/nombres';
import { TRANCHES, type BalanceAgee } from '../domaine/creances';
import type { Avoir, Facture, NiveauRelance, Relance } from '../domaine/factures';
import { TITRES_RELANCE, texteLettre, type FactureEnRetard } from '../domaine/relances';
import type { Releve } from '../domaine/releve';

function devise(structure: Structure): string {
  return structure.devise || 'FCFA';
}

function base(structure: Structure, titre: string, date: string): DocumentA4 {
  return {
    titre,
    dateDocument: date,
    structure,
    entetes: [],
    lignes: [],
    signable: true,
    orientation: 'portrait',
  };
}

export function documentAvoir(structure: Structure, facture: Facture, avoir: Avoir): DocumentA4 {
  const d = devise(structure);
  const creditesAvant = facture.avoirs
    .filter((a) => a.id !== avoir.id && a.cree_le <= avoir.cree_le)
    .reduce((s, a) => s + a.montant, 0);
  return {
    ...base(structure, 'Avoir', avoir.date),
    reference: avoir.numero,
    paragraphesAvant: [
      `Client : ${facture.client}`,
      `Avoir n° ${avoir.numero} du ${avoir.date}, sur la facture n° ${facture.numero} du ${facture.dateEmission}.`,
    ],
    entetes: ['Rubrique', 'Détail'],
    largeursColonnes: ['40%', '60%'],
    alignements: ['left', 'left'],
    lignes: [
      ['Facture d’origine', `${facture.numero} du ${facture.dateEmission}`],
      ['Prestation', String(facture.fiche.type_prestation ?? '')],
      ['Montant de la facture', formatMontant(facture.total, d)],
      ['Avoirs antérieurs', formatMontant(creditesAvant, d)],
      ['Motif de l’avoir', avoir.motif],
    ],
    ligneTotaux: ['Montant de l’avoir', formatMontant(avoir.montant, d)],
    paragraphesApres: [
      'Ce montant vient en déduction de la somme due au titre de la facture ci-dessus.',
    ],
  };
}

const ALIGNEMENTS_BALANCE: AlignementHorizontal[] = [
  'left',
  'right',
  'right',
  'right',
  'right',
  'right',
  'right',
  'right',
];

export function documentBalanceAgee(
  structure: Structure,
  balance: BalanceAgee,
  date: string,
): DocumentA4 {
  const d = devise(structure);
  const m = (v: number) => formatMontant(v, d);
  const factures = balance.lignes.reduce((s, l) => s + l.factures, 0);
  return {
    ...base(structure, 'Créances clients — balance âgée', date),
    orientation: 'landscape',
    signable: false,
    paragraphesAvant: [
      `Situation au ${date} : ${balance.lignes.length} client(s), ${factures} facture(s) non soldée(s), total ${m(balance.total)}.`,
    ],
    entetes: ['Client', 'Factures', ...TRANCHES.map((t) => t.libelle), 'Total dû'],
    alignements: ALIGNEMENTS_BALANCE,
    largeursColonnes: ['26%', '8%', '11%', '11%', '11%', '11%', '11%', '11%'],
    lignes: balance.lignes.map((l) => [
      l.client,
      String(l.factures),
      ...l.tranches.map(m),
      m(l.total),
    ]),
    ligneTotaux: ['Total', String(factures), ...balance.totaux.map(m), m(balance.total)],
  };
}

export function documentRelance(
  structure: Structure,
  niveau: NiveauRelance,
  client: string,
  enRetard: readonly FactureEnRetard[],
  date: string,
  precedente: Relance | null,
): DocumentA4 {
  const d = devise(structure);
  const total = enRetard.reduce((s, e) => s + e.solde, 0);
  const texte = texteLettre(niveau, total, d, precedente);
  return {
    ...base(structure, TITRES_RELANCE[niveau], date),
    reference: client,
    paragraphesAvant: [`À l’attention de : ${client}`, ...texte.avant],
    entetes: ['N° facture', 'Émise le', 'Échéance', 'Retard', 'Montant', 'Reste dû'],
    alignements: ['left', 'left', 'left', 'right', 'right', 'right'],
    lignes: enRetard.map((e) => [
      e.facture.numero,
      e.facture.dateEmission,
      e.facture.dateEcheance,
      `${e.retard} j`,
      formatMontant(e.facture.total, d),
      formatMontant(e.solde, d),
    ]),
    ligneTotaux: ['Total', '', '', '', '', formatMontant(total, d)],
    paragraphesApres: texte.apres,
  };
}

export function documentReleve(
  structure: Structure,
  client: string,
  releve: Releve,
  debut: string,
  fin: string,
  date: string,
): DocumentA4 {
  const d = devise(structure);
  const m = (v: number) => (v === 0 ? '' : formatMontant(v, d));
  return {
    ...base(structure, 'Relevé de compte', date),
    reference: client,
    paragraphesAvant: [
      `Client : ${client}`,
      `Période du ${debut} au ${fin}.`,
      `Solde au ${debut} : ${formatMontant(releve.soldeInitial, d)}.`,
    ],
    entetes: ['Date', 'Pièce', 'Libellé', 'Débit', 'Crédit', 'Solde'],
    alignements: ['left', 'left', 'left', 'right', 'right', 'right'],
    largeursColonnes: ['12%', '15%', '31%', '14%', '14%', '14%'],
    lignes: releve.mouvements.map((mv) => [
      mv.date,
      mv.piece,
      mv.libelle,
      m(mv.debit),
      m(mv.credit),
      formatMontant(mv.solde, d),
    ]),
    ligneTotaux: [
      'Totaux',
      '',
      '',
      formatMontant(releve.totalDebit, d),
      formatMontant(releve.totalCredit, d),
      formatMontant(releve.soldeFinal, d),
    ],
    paragraphesApres: [`Solde dû au ${fin} : ${formatMontant(releve.soldeFinal, d)}.`],
  };
}

/** The ageing as CSV: UTF-8 with its mark, ";" between cells, CR LF between lines. */
export function csvBalanceAgee(balance: BalanceAgee): string {
  const entetes = ['Client', 'Factures', ...TRANCHES.map((t) => enteteCsv(t.libelle)), 'Total dû'];
  const lignes = [
    entetes,
    ...balance.lignes.map((l) => [
      protegerFormule(l.client),
      String(l.factures),
      ...l.tranches.map(String),
      String(l.total),
    ]),
    [
      'Total',
      String(balance.lignes.reduce((s, l) => s + l.factures, 0)),
      ...balance.totaux.map(String),
      String(balance.total),
    ],
  ];
  return BOM + lignes.map((l) => l.map(celluleCsv).join(SEPARATEUR_CSV)).join(FIN_LIGNE_CSV);
}
