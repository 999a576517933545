// The printable HTML twin of an A4 document: one self-contained page with the same content as
// the PDF, printed by the web view. Every inserted text is escaped.

import {
  COULEURS_A4 as C,
  FONCTION_DEFAUT,
  FORMATS_PIED,
  LONGUEUR_CELLULE_SECABLE,
  VILLE_VIDE,
  gabaritA4,
  type DocumentA4,
  type GabaritA4,
} from './modele';
import { ESPACEMENTS, type AlignementCellule, type DensiteTableau } from './reglages-tableau';
import { valeurEntiere } from './valeurs-entieres';

/** Replaces, in this order, "&", "<", ">" and the double quote by their entities. */
export function echapperHtml(texte: unknown): string {
  return String(texte ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

function nonVide(texte: string | undefined | null): texte is string {
  return typeof texte === 'string' && texte.trim() !== '';
}

function feuilleDeStyle(gabarit: GabaritA4): string {
  const taille = gabarit.orientation === 'landscape' ? 11 : 12;
  return `@page{size:A4 ${gabarit.orientation};margin:${gabarit.margeCssMm}mm}
body{font-family:Inter,Arial,sans-serif;color:${C.texte};background:#fff;margin:0;-webkit-print-color-adjust:exact;print-color-adjust:exact}
.bandeau{height:5px;background:linear-gradient(to right,${C.bleu} 0,${C.bleu} 74%,${C.or} 74%,${C.or} 100%);margin-bottom:10px}
.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;align-items:center;padding-bottom:12px;border-bottom:2px solid ${C.bleu};margin-bottom:16px}
.organisme{font-weight:800;color:${C.bleu};font-size:15px}
.logo{max-height:54px;max-width:110px;width:auto;height:auto;object-fit:contain}
.mentions{text-align:right;font-size:11.5px;color:${C.enteteDroite};white-space:pre-line}
h1{font-size:16px;text-align:center;text-transform:uppercase;margin:0 0 14px}
.paragraphe{font-size:13px;line-height:1.45;margin:0 0 10px;white-space:pre-line}
table{width:100%;border-collapse:collapse;border:1pt solid ${C.bordure};font-size:${taille}px;table-layout:auto}
thead{display:table-header-group}
tr{break-inside:avoid;page-break-inside:avoid}
tr.secable{break-inside:auto;page-break-inside:auto}
th{background:${C.bleu};color:${C.texteEntete};border:0.75pt solid #93A8D8}
td{border:0.75pt solid ${C.lignesInternes}}
th,td{overflow-wrap:break-word}
td{white-space:pre-line}
td.entier{white-space:nowrap;overflow-wrap:normal}
table.largeurs{table-layout:fixed}
tr.alterne td{background:${C.ligneAlternee}}
tr.totaux td{background:${C.totaux};font-weight:700}
.signature{margin-left:auto;width:270px;text-align:center;font-size:12px;margin-top:24px;break-inside:avoid;page-break-inside:avoid}
.fonction{font-weight:700;margin-top:4px}
.images{display:flex;justify-content:center;align-items:center;gap:12px;margin:8px 0}
.img-signature{max-height:66px;max-width:130px;width:auto;height:auto;object-fit:contain}
.img-cachet{max-height:76px;max-width:76px;width:auto;height:auto;object-fit:contain}
.importee{font-size:10px;color:${C.bordure};font-style:italic}
.emplacement{font-size:11px;color:${C.bordure};margin:26px 0 34px}
.nom{font-weight:800;color:${C.bleu};margin-top:6px}
.pied{margin-top:20px;padding-top:8px;border-top:1px solid #CBD5E1;display:flex;justify-content:space-between;font-size:10.5px;color:${C.pied}}`;
}

/** An image source attribute; a data URL is left as it is, only markup characters are escaped. */
function image(url: string, classe: string, alt: string): string {
  return `<img class="${classe}" src="${echapperHtml(url)}" alt="${alt}">`;
}

function entete(doc: DocumentA4): string {
  const s = doc.structure;
  const logo = s.afficherLogo && nonVide(s.logoDataUrl) ? image(s.logoDataUrl, 'logo', 'Logo') : '';
  const mentions = [
    s.mentionsDroite,
    nonVide(doc.reference) ? `Réf. : ${doc.reference}` : '',
    `Date : ${doc.dateDocument}`,
  ].filter(nonVide);
  return (
    `<div class="entete"><div class="organisme">${echapperHtml(s.nomOrganisme)}</div>` +
    `<div>${logo}</div><div class="mentions">${echapperHtml(mentions.join('\n'))}</div></div>`
  );
}

function styleCellule(
  horizontal: string,
  alignement: AlignementCellule | undefined,
  densite: DensiteTableau,
): string {
  const pad = ESPACEMENTS[alignement?.pad ?? densite] ?? ESPACEMENTS.normal;
  return `text-align:${horizontal};vertical-align:${alignement?.v ?? 'middle'};padding:${pad.css}`;
}

function cellule(
  balise: 'th' | 'td',
  texte: string,
  alignement: AlignementCellule | undefined,
  parDefaut: string | undefined,
  densite: DensiteTableau,
): string {
  const style = styleCellule(alignement?.h ?? parDefaut ?? 'left', alignement, densite);
  const classe = balise === 'td' && valeurEntiere(texte) ? ' class="entier"' : '';
  return `<${balise}${classe} style="${style}">${echapperHtml(texte)}</${balise}>`;
}

function tableau(doc: DocumentA4): string {
  const densite = doc.densiteTableau ?? 'normal';
  const n = doc.entetes.length;
  const aligne = doc.alignements ?? [];
  const colonnes = (ligne: readonly string[] | undefined) =>
    Array.from({ length: n }, (_, j) => String(ligne?.[j] ?? ''));
  const tete = doc.entetes
    .map((texte, j) => cellule('th', texte, doc.alignementsEntetes?.[j], aligne[j], densite))
    .join('');
  const lignes = doc.lignes.map((ligne, i) => {
    const cellules = colonnes(ligne)
      .map((t, j) => cellule('td', t, doc.alignementsCellules?.[i]?.[j], aligne[j], densite))
      .join('');
    const classes = [
      i % 2 === 1 ? 'alterne' : '',
      ligne.some((t) => String(t ?? '').length >= LONGUEUR_CELLULE_SECABLE) ? 'secable' : '',
    ].filter((c) => c !== '');
    return `<tr${classes.length > 0 ? ` class="${classes.join(' ')}"` : ''}>${cellules}</tr>`;
  });
  if (doc.ligneTotaux && doc.ligneTotaux.length > 0) {
    const cellules = colonnes(doc.ligneTotaux)
      .map((t, j) => cellule('td', t, undefined, aligne[j], densite))
      .join('');
    lignes.push(`<tr class="totaux">${cellules}</tr>`);
  }
  const largeurs =
    doc.largeursColonnes && doc.largeursColonnes.length === n ? doc.largeursColonnes : null;
  const colonnesFixes = largeurs
    ? `<colgroup>${largeurs.map((l) => `<col style="width:${echapperHtml(l)}">`).join('')}</colgroup>`
    : '';
  return (
    `<table${largeurs ? ' class="largeurs"' : ''}>${colonnesFixes}<thead><tr>${tete}</tr></thead>` +
    `<tbody>${lignes.join('')}</tbody></table>`
  );
}

function signature(doc: DocumentA4): string {
  const s = doc.structure;
  const ville = nonVide(s.villeSignature) ? s.villeSignature : VILLE_VIDE;
  const fonction = nonVide(s.signataireFonction) ? s.signataireFonction : FONCTION_DEFAUT;
  const images: string[] = [];
  if (s.apposerSignature && nonVide(s.signatureDataUrl)) {
    images.push(image(s.signatureDataUrl, 'img-signature', 'Signature'));
  }
  if (s.apposerCachet && nonVide(s.cachetDataUrl)) {
    images.push(image(s.cachetDataUrl, 'img-cachet', 'Cachet'));
  }
  const milieu =
    images.length > 0
      ? `<div class="images">${images.join('')}</div><div class="importee">Signature importée</div>`
      : '<div class="emplacement">Signature et cachet</div>';
  const nom = [s.signataireTitre, s.signataireNom].filter(nonVide).join(' ');
  return (
    `<div class="signature"><div>Fait à ${echapperHtml(ville)}, le ${echapperHtml(doc.dateDocument)}</div>` +
    `<div class="fonction">${echapperHtml(fonction)}</div>${milieu}` +
    (nom !== '' ? `<div class="nom">${echapperHtml(nom)}</div>` : '') +
    '</div>'
  );
}

function paragraphes(textes: readonly string[] | undefined): string {
  return (textes ?? []).map((t) => `<p class="paragraphe">${echapperHtml(t)}</p>`).join('');
}

/** The complete printable page of a document. It never counts pages: "Page 1 / 1". */
export function htmlImpressionA4(doc: DocumentA4): string {
  const gabarit = gabaritA4(doc.orientation);
  const titre = echapperHtml(doc.titre);
  return (
    '<!doctype html><html lang="fr"><head><meta charset="utf-8">' +
    `<title>${titre}</title><style>${feuilleDeStyle(gabarit)}</style></head><body>` +
    '<div class="bandeau"></div>' +
    entete(doc) +
    `<h1>${titre}</h1>` +
    paragraphes(doc.paragraphesAvant) +
    (doc.entetes.length > 0 ? tableau(doc) : '') +
    paragraphes(doc.paragraphesApres) +
    (doc.signable ? signature(doc) : '') +
    `<div class="pied"><span></span><span>${FORMATS_PIED[gabarit.orientation]} · Page 1 / 1</span></div>` +
    '</body></html>'
  );
}
