// Certificates and diplomas: the title's data, its texts, its file name and its A4 PDF
// definition (stripe, header, rules, title, learner, statement, summary table, signature block
// and footer). Pure: rendering and saving live in titre-pdf.ts.

import type { Content, CustomTableLayout, TableCell } from 'pdfmake/interfaces';
import { FAMILLE_POLICE_DEFAUT, type DefinitionPdf } from '../documents/pdf-a4-definition';
import { APP, type DefinitionModule } from '../domaine/catalogue';
import { aujourdhui } from '../domaine/dates';
import { EDITEUR, type Editeur } from './editeur';
import {
  SEUIL_REUSSITE,
  referenceCertificat,
  referenceDiplome,
  type ProgressionModule,
} from './quiz';

export type TypeTitre = 'certificat' | 'diplome';

export interface TitreFormation {
  readonly typeTitre: TypeTitre;
  readonly moduleNom?: string;
  readonly note?: number;
  readonly dateReussite: string;
  readonly dateDelivrance: string;
  readonly reference: string;
  readonly apprenant?: string;
}

/** The certificate of a passed module, from its stored result (today for a missing date). */
export function titreCertificat(
  module: DefinitionModule,
  stocke: ProgressionModule | undefined,
  maintenant: Date,
): TitreFormation {
  const jour = aujourdhui(maintenant);
  return {
    typeTitre: 'certificat',
    moduleNom: module.nom,
    note: stocke?.note,
    dateReussite: stocke?.dateReussite ?? jour,
    dateDelivrance: stocke?.dateDelivrance ?? jour,
    reference: stocke?.reference ?? referenceCertificat(module.id),
  };
}

/** The diploma: today's dates and a reference made afresh from the clock at each opening. */
export function titreDiplome(maintenant: Date): TitreFormation {
  const jour = aujourdhui(maintenant);
  return {
    typeTitre: 'diplome',
    dateReussite: jour,
    dateDelivrance: jour,
    reference: referenceDiplome(maintenant),
  };
}

// ---------------------------------------------------------------------------------------------
// Texts

export function nomFichierTitre(titre: TitreFormation): string {
  const prefixe = titre.typeTitre === 'diplome' ? 'Diplome' : 'Certificat';
  return `${prefixe}-RIVIRO-${titre.reference}.pdf`;
}

export function intituleTitre(titre: TitreFormation): string {
  return titre.typeTitre === 'diplome'
    ? 'DIPLÔME OFFICIEL RIVIRO DE FIN DE FORMATION'
    : 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE';
}

/** The dialog's heading. */
export function titreDialogue(titre: TitreFormation): string {
  return titre.typeTitre === 'diplome'
    ? 'Diplôme officiel RIVIRO'
    : 'Certificat de réussite RIVIRO';
}

function noteTexte(titre: TitreFormation): number {
  return titre.note ?? 0;
}

/** The PDF's statement. */
export function declarationPdf(titre: TitreFormation, e: Editeur = EDITEUR): string {
  const apprenant = titre.apprenant ?? '';
  if (titre.typeTitre === 'diplome') {
    return `${e.nom} certifie que ${apprenant} a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier ${APP.nom} (v${APP.version}).`;
  }
  return `${e.nom} certifie que ${apprenant} a réussi avec succès le module « ${titre.moduleNom ?? ''} » de la formation officielle à l'utilisation de ${APP.nom}, avec la note vérifiée de ${noteTexte(titre)}/20 (seuil requis : ${SEUIL_REUSSITE}/20).`;
}

/** The shorter statement of the on-screen rendition. */
export function declarationEcran(titre: TitreFormation, e: Editeur = EDITEUR): string {
  const apprenant = titre.apprenant ?? '';
  if (titre.typeTitre === 'diplome') {
    return `${e.nom} certifie que ${apprenant} a réussi l'intégralité des 5 modules de formation à l'utilisation de ${APP.nom}.`;
  }
  return `${e.nom} certifie que ${apprenant} a réussi le module « ${titre.moduleNom ?? ''} » de ${APP.nom} avec la note vérifiée de ${noteTexte(titre)}/20.`;
}

/** The rows of the summary table. */
export function lignesRecapitulatif(titre: TitreFormation): [string, string][] {
  const diplome = titre.typeTitre === 'diplome';
  return [
    ['Application métier', `${APP.nom} (v${APP.version})`],
    diplome
      ? ['Parcours validé', 'Intégralité des 5 modules métier']
      : ['Module validé', `${titre.moduleNom ?? ''} — Note ${noteTexte(titre)}/20`],
    ['Date de réussite / Date de délivrance', `${titre.dateReussite} / ${titre.dateDelivrance}`],
  ];
}

export function faitA(titre: TitreFormation, e: Editeur = EDITEUR): string {
  return `Fait à ${e.villeDelivrance}, le ${titre.dateDelivrance}`;
}

// ---------------------------------------------------------------------------------------------
// PDF definition

export const COULEURS_TITRE = {
  bleu: '#1D3F91',
  or: '#E8A808',
  texte: '#111318',
  slogan: '#475569',
  secondaire: '#334155',
  discret: '#5A6070',
  fondCellule: '#F8FAFC',
  traits: '#94A3B8',
} as const;

/** Width between the page margins of an A4 portrait title. */
export const LARGEUR_UTILE_TITRE = 523;

const C = COULEURS_TITRE;
const U = LARGEUR_UTILE_TITRE;

function bandeau(): Content {
  return {
    canvas: [
      { type: 'rect', x: 0, y: 0, w: 390, h: 8, color: C.bleu },
      { type: 'rect', x: 390, y: 0, w: 133, h: 8, color: C.or },
    ],
    margin: [0, 0, 0, 16],
  };
}

function entete(titre: TitreFormation, e: Editeur): Content {
  return {
    columns: [
      {
        width: '*',
        stack: [
          { text: e.nom, bold: true, fontSize: 16, color: C.bleu },
          { text: e.slogan, italics: true, fontSize: 8.5, color: C.slogan },
          {
            text: `WhatsApp officiel : ${e.support}`,
            fontSize: 8.5,
            color: C.secondaire,
            margin: [0, 3, 0, 0],
          },
        ],
      },
      { width: 130, stack: [{ svg: e.logoSvg, fit: [120, 60], alignment: 'center' }] },
      {
        width: '*',
        alignment: 'right',
        stack: [
          { text: `Réf. : ${titre.reference}`, bold: true, fontSize: 9 },
          { text: `Réussite : ${titre.dateReussite}`, fontSize: 8.5, color: C.secondaire },
          { text: `Délivré le : ${titre.dateDelivrance}`, fontSize: 8.5, color: C.secondaire },
        ],
      },
    ],
    margin: [0, 0, 0, 14],
  };
}

function filets(): Content {
  return {
    canvas: [
      { type: 'line', x1: 0, y1: 0, x2: U, y2: 0, lineWidth: 1.8, lineColor: C.bleu },
      { type: 'line', x1: 0, y1: 3, x2: U, y2: 3, lineWidth: 0.9, lineColor: C.or },
    ],
    margin: [0, 0, 0, 26],
  };
}

const DISPOSITION_TABLEAU: CustomTableLayout = {
  hLineWidth: () => 0.75,
  vLineWidth: () => 0.75,
  hLineColor: () => C.traits,
  vLineColor: () => C.traits,
  paddingLeft: () => 8,
  paddingRight: () => 8,
  paddingTop: () => 6,
  paddingBottom: () => 6,
};

function recapitulatif(titre: TitreFormation): Content {
  const corps: TableCell[][] = lignesRecapitulatif(titre).map(([gauche, droite]) => [
    { text: gauche, bold: true, fillColor: C.fondCellule },
    { text: droite },
  ]);
  return {
    table: { widths: ['*', '*'], body: corps },
    layout: DISPOSITION_TABLEAU,
    margin: [24, 0, 24, 28],
  };
}

function blocSignature(titre: TitreFormation, e: Editeur): Content {
  const vide = { width: '*', text: '' } as const;
  return {
    columns: [
      { width: '*', text: '' },
      {
        width: 270,
        alignment: 'center',
        stack: [
          { text: faitA(titre, e), fontSize: 9, color: C.slogan, margin: [0, 0, 0, 4] },
          { text: `POUR ${e.nom}`, bold: true, fontSize: 8.5, color: C.bleu },
          {
            text: e.titreManager,
            bold: true,
            fontSize: 12,
            color: C.texte,
            margin: [0, 2, 0, 8],
          },
          {
            columns: [
              vide,
              { width: 118, stack: [{ svg: e.signatureSvg, fit: [118, 76], alignment: 'center' }] },
              { width: 94, stack: [{ svg: e.cachetSvg, fit: [94, 94], alignment: 'center' }] },
              vide,
            ],
            columnGap: 10,
            margin: [0, 0, 0, 8],
          },
          {
            canvas: [
              { type: 'line', x1: 20, y1: 0, x2: 250, y2: 0, lineWidth: 1.2, lineColor: C.or },
            ],
            margin: [0, 0, 0, 6],
          },
          { text: e.nomManager, bold: true, fontSize: 11.5, color: C.bleu },
        ],
      },
    ],
    unbreakable: true,
  };
}

/** The title's A4 portrait PDF definition, set in the given font family. */
export function definitionTitrePdf(
  titre: TitreFormation,
  famille: string = FAMILLE_POLICE_DEFAUT,
  e: Editeur = EDITEUR,
): DefinitionPdf {
  return {
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [36, 32, 36, 40],
    info: { title: `${intituleTitre(titre)} — ${titre.reference}`, author: e.nom },
    defaultStyle: { font: famille, fontSize: 10, color: C.texte },
    content: [
      bandeau(),
      entete(titre, e),
      filets(),
      {
        text: intituleTitre(titre),
        alignment: 'center',
        bold: true,
        fontSize: 17,
        color: C.bleu,
        margin: [0, 0, 0, 14],
      },
      {
        text: 'Décerné à',
        alignment: 'center',
        fontSize: 11,
        color: C.discret,
        margin: [0, 0, 0, 6],
      },
      {
        text: titre.apprenant ?? '',
        alignment: 'center',
        bold: true,
        fontSize: 20,
        color: C.texte,
        margin: [0, 0, 0, 18],
      },
      {
        text: declarationPdf(titre, e),
        alignment: 'center',
        fontSize: 11.5,
        lineHeight: 1.5,
        margin: [24, 0, 24, 24],
      },
      recapitulatif(titre),
      blocSignature(titre, e),
    ],
    footer: (page: number, total: number) => ({
      columns: [
        { width: '*', text: `${e.nom} — ${e.slogan} · ${e.support}` },
        {
          width: 'auto',
          text: `Réf. ${titre.reference} · Page ${page} / ${total}`,
          alignment: 'right',
        },
      ],
      columnGap: 12,
      margin: [36, 8, 36, 14],
      fontSize: 7.5,
      color: C.discret,
    }),
  };
}
