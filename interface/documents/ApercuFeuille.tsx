// The proportional A4 sheet of the preview: one page of the document drawn in HTML at the
// true page size, or the native image of that page when the mobile host rendered it.

import { useLayoutEffect, useRef, type CSSProperties } from 'react';
import { sousTitreApercu, TAILLES_PAGE, type TranchePage } from './apercu-mise-en-page';
import {
  FONCTION_DEFAUT,
  FORMATS_PIED,
  LIBELLES_ORIENTATION_LONGS,
  VILLE_VIDE,
  type AlignementCellule,
  type DocumentA4,
  type OrientationA4,
  type TypeDocument,
} from './modele';
import { ESPACEMENTS, type DensiteTableau } from './reglages-tableau';
import type { PagePdfRendue } from './sorties';
import { valeurEntiere } from './valeurs-entieres';

export interface ProprietesFeuille {
  document: DocumentA4;
  orientation: OrientationA4;
  typeDocument: TypeDocument;
  /** Date shown when the document has none. */
  dateDuJour: string;
  page: number;
  nombrePages: number;
  /** The rows of this page; the header is drawn on the first page only, as in the PDF. */
  tranche: TranchePage;
  pageNative?: PagePdfRendue;
  /** The whole document on one sheet, hidden, whose parts the dialog measures to paginate. */
  mesure?: boolean;
}

function styleCellule(
  alignement: AlignementCellule | undefined,
  horizontal: string | undefined,
  densite: DensiteTableau,
): CSSProperties {
  return {
    textAlign: (alignement?.h ?? horizontal ?? 'left') as CSSProperties['textAlign'],
    verticalAlign: alignement?.v ?? 'middle',
    padding: ESPACEMENTS[alignement?.pad ?? densite].css,
  };
}

/** A label cell of a record sheet, and a cell whose amount, date or reference stays whole. */
function classeCellule(etiquette: boolean, texte: string | undefined): string | undefined {
  const classes = [
    etiquette ? 'riviro-feuille-etiquette' : '',
    valeurEntiere(texte ?? '') ? 'riviro-feuille-entier' : '',
  ].filter((c) => c !== '');
  return classes.length > 0 ? classes.join(' ') : undefined;
}

/** Lines of the header's right block up to this length stay whole. */
const LIGNE_INSECABLE_MAX = 44;

function EnTete({
  document: doc,
  orientation,
  date,
  mesure,
}: {
  document: DocumentA4;
  orientation: OrientationA4;
  date: string;
  mesure?: boolean;
}) {
  const s = doc.structure;
  const droite = [
    s.mentionsDroite,
    doc.reference ? `Réf. : ${doc.reference}` : '',
    `Date : ${date}`,
    `Format : ${FORMATS_PIED[orientation]}`,
  ].filter((partie) => partie !== '');
  return (
    <div className="riviro-feuille-entete" data-testid={mesure ? undefined : 'doc-a4-header-3col'}>
      <div>
        <div className="riviro-feuille-organisme">{s.nomOrganisme}</div>
        {s.niveaux.map((ligne, i) => (
          <div key={i} className="riviro-feuille-niveau">
            {ligne}
          </div>
        ))}
      </div>
      <div className="riviro-feuille-logo">
        {s.afficherLogo && s.logoDataUrl && <img src={s.logoDataUrl} alt="Logo entreprise" />}
      </div>
      <div className="riviro-feuille-mentions">
        {droite
          .join('\n')
          .split('\n')
          .map((ligne, i) => (
            // A short line ("Réf. : SEC-CTR-1035", "Devise : FCFA (XOF)") never breaks.
            <div
              key={i}
              className={
                ligne.length <= LIGNE_INSECABLE_MAX ? 'riviro-feuille-ligne-entiere' : undefined
              }
            >
              {ligne}
            </div>
          ))}
      </div>
    </div>
  );
}

function Tableau({
  document: doc,
  typeDocument,
  tranche,
  derniere,
  mesure,
}: {
  document: DocumentA4;
  typeDocument: TypeDocument;
  tranche: TranchePage;
  derniere: boolean;
  mesure?: boolean;
}) {
  const densite = doc.densiteTableau ?? 'normal';
  const decalage = tranche.debut;
  const lignes = doc.lignes.slice(tranche.debut, tranche.fin);
  const etiquette = (j: number) => typeDocument === 'fiche' && (j === 0 || j === 2);
  const totaux = derniere && doc.ligneTotaux && doc.ligneTotaux.length > 0 ? doc.ligneTotaux : null;
  // The document's own column widths (a record sheet's label and value columns) hold whatever
  // the length of a value, as they do in the PDF.
  const largeurs =
    doc.largeursColonnes && doc.largeursColonnes.length === doc.entetes.length
      ? doc.largeursColonnes
      : null;
  return (
    <table
      className={
        largeurs
          ? 'riviro-feuille-tableau riviro-feuille-tableau-largeurs'
          : 'riviro-feuille-tableau'
      }
    >
      {largeurs && (
        <colgroup>
          {largeurs.map((largeur, j) => (
            <col key={j} style={{ width: largeur }} />
          ))}
        </colgroup>
      )}
      <thead>
        <tr>
          {doc.entetes.map((entete, j) => (
            <th
              key={j}
              style={styleCellule(doc.alignementsEntetes?.[j], doc.alignements?.[j], densite)}
            >
              {entete}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {lignes.map((ligne, i) => (
          <tr key={decalage + i}>
            {doc.entetes.map((_, j) => (
              <td
                key={j}
                className={classeCellule(etiquette(j), ligne[j])}
                style={styleCellule(
                  doc.alignementsCellules?.[decalage + i]?.[j],
                  doc.alignements?.[j],
                  densite,
                )}
              >
                {ligne[j] ?? ''}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
      {totaux && (
        <tfoot>
          <tr data-testid={mesure ? undefined : 'apercu-ligne-totaux'}>
            {doc.entetes.map((_, j) => (
              <td
                key={j}
                className={classeCellule(false, totaux[j])}
                style={styleCellule(
                  undefined,
                  doc.alignements?.[j] ?? (j === 0 ? 'left' : 'right'),
                  densite,
                )}
              >
                {totaux[j] ?? ''}
              </td>
            ))}
          </tr>
        </tfoot>
      )}
    </table>
  );
}

function BlocSignature({
  document: doc,
  date,
  mesure,
}: {
  document: DocumentA4;
  date: string;
  mesure?: boolean;
}) {
  const s = doc.structure;
  const signature = s.apposerSignature && s.signatureDataUrl ? s.signatureDataUrl : null;
  const cachet = s.apposerCachet && s.cachetDataUrl ? s.cachetDataUrl : null;
  const nom = [s.signataireTitre, s.signataireNom].filter((p) => p.trim() !== '').join(' ');
  return (
    <div className="riviro-feuille-signature" data-testid={mesure ? undefined : 'apercu-signature'}>
      <div className="riviro-feuille-fait-a">
        Fait à {s.villeSignature || VILLE_VIDE}, le {date}
      </div>
      <div className="riviro-feuille-fonction">{s.signataireFonction || FONCTION_DEFAUT}</div>
      {signature || cachet ? (
        <>
          <div className="riviro-feuille-images">
            {signature && (
              <img className="riviro-feuille-img-signature" src={signature} alt="Signature" />
            )}
            {cachet && <img className="riviro-feuille-img-cachet" src={cachet} alt="Cachet" />}
          </div>
          <div className="riviro-feuille-importee">Signature importée</div>
        </>
      ) : (
        <div className="riviro-feuille-place">Signature et cachet</div>
      )}
      {s.signataireNom.trim() !== '' && <div className="riviro-feuille-nom">{nom}</div>}
    </div>
  );
}

/** The smallest scale at which a page's table is drawn to stay within its sheet. */
const ECHELLE_MIN = 0.5;

/**
 * Draws the page's table smaller when it runs past the A4 sheet: its text is larger than the
 * PDF's, so the rows that the PDF puts on one page may need more room here. The largest scale
 * that fits is searched for on the element itself, before the page is painted.
 */
function ajusterEchelle(f: HTMLElement, c: HTMLElement, hauteurPage: number) {
  c.style.zoom = '';
  if (f.offsetHeight <= hauteurPage + 1) return;
  let bas = ECHELLE_MIN;
  let haut = 1;
  for (let i = 0; i < 7; i += 1) {
    const milieu = (bas + haut) / 2;
    c.style.zoom = String(milieu);
    if (f.offsetHeight <= hauteurPage + 1) bas = milieu;
    else haut = milieu;
  }
  c.style.zoom = String(bas);
}

export function ApercuFeuille(p: ProprietesFeuille) {
  const { document: doc, orientation } = p;
  const indicateur = `Page ${p.page + 1} / ${p.nombrePages}`;
  const refFeuille = useRef<HTMLDivElement>(null);
  const refCorps = useRef<HTMLDivElement>(null);
  const ajustable = !p.mesure && !p.pageNative;
  const hauteurPage = TAILLES_PAGE[orientation].hauteur;
  useLayoutEffect(() => {
    if (ajustable && refFeuille.current && refCorps.current) {
      ajusterEchelle(refFeuille.current, refCorps.current, hauteurPage);
    }
  });
  if (p.pageNative) {
    return (
      <div
        className={`riviro-feuille riviro-feuille-native riviro-feuille-${orientation}`}
        data-testid="apercu-feuille-a4"
        data-orientation={orientation}
        data-source="native-pdfrenderer"
      >
        <img
          data-testid="apercu-page-pdf-native"
          src={p.pageNative.dataUrl}
          alt={`Page PDF ${p.page + 1} sur ${p.nombrePages} — ${doc.titre}`}
        />
      </div>
    );
  }
  const date = doc.dateDocument || p.dateDuJour;
  const derniere = p.mesure || p.page === p.nombrePages - 1;
  const premiere = p.mesure || p.page === 0;
  const proprietes = p.mesure
    ? { className: `riviro-feuille riviro-feuille-${orientation} riviro-feuille-mesure` }
    : {
        className: `riviro-feuille riviro-feuille-${orientation}`,
        'data-testid': 'apercu-feuille-a4',
        'data-orientation': orientation,
        'data-source': 'a4-proportionnel',
      };
  return (
    <div {...proprietes} ref={refFeuille} aria-hidden={p.mesure ? true : undefined}>
      {premiere && (
        <div className="riviro-feuille-tete">
          <div className="riviro-feuille-bandeau" />
          <EnTete document={doc} orientation={orientation} date={date} mesure={p.mesure} />
          <div className="riviro-feuille-titre">{doc.titre}</div>
          <div className="riviro-feuille-sous-titre">
            {sousTitreApercu(
              LIBELLES_ORIENTATION_LONGS[orientation],
              orientation,
              doc.entetes.length,
            )}
          </div>
        </div>
      )}
      {doc.entetes.length > 0 && (
        <div ref={refCorps} className="riviro-feuille-corps">
          <Tableau
            document={doc}
            typeDocument={p.typeDocument}
            tranche={p.mesure ? { debut: 0, fin: doc.lignes.length } : p.tranche}
            derniere={derniere}
            mesure={p.mesure}
          />
        </div>
      )}
      {derniere && <BlocSignature document={doc} date={date} mesure={p.mesure} />}
      <div className="riviro-feuille-pied">
        <span>{doc.structure.nomOrganisme}</span>
        <strong>
          {FORMATS_PIED[orientation]} · {indicateur}
        </strong>
      </div>
    </div>
  );
}
