// The A4 preview dialog: the sheet at true proportions, orientation, zoom and fitting, full
// screen, paging, and the print, save, share and external actions the caller supplies.

import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { useActionUnique } from '../outils/useActionUnique';
import { useDialogue } from '../outils/useDialogue';
import { aujourdhui } from '../domaine/dates';
import {
  cadreZoome,
  decouperPages,
  hauteurPageNative,
  LARGEUR_RENDU_NATIF,
  pageBornee,
  pagesParNombre,
  tranchesDuPdf,
  pourcentageZoom,
  TAILLES_PAGE,
  zoomAjuste,
  zoomMoins,
  zoomPlus,
  type MesuresFeuille,
  type ModeAjustement,
  type TranchePage,
} from './apercu-mise-en-page';
import { ApercuFeuille } from './ApercuFeuille';
import {
  LIBELLES_ORIENTATION_COURTS,
  type DocumentA4,
  type OrientationA4,
  type TypeDocument,
} from './modele';
import {
  partagerFichier,
  rendrePagesPdf,
  renduPdfNatifDisponible,
  type PagePdfRendue,
} from './sorties';
import type { PagesPdf } from './pdf-a4';
import './Apercu.css';

export interface ResultatPdfApercu {
  ok: boolean;
  base64?: string;
}

export interface ProprietesApercu {
  document: DocumentA4;
  orientation: OrientationA4;
  typeDocument: TypeDocument;
  genererPdfBase64?: () => Promise<ResultatPdfApercu>;
  nomFichierPdf?: string;
  onChangerOrientation: (orientation: OrientationA4) => void;
  onImprimer: () => unknown;
  onTelechargerPdf: () => unknown;
  onOuvrirExterne?: () => unknown;
  onPartager?: () => unknown;
  onFermer: () => void;
  statutOperation?: string;
  /** Lays out the document's PDF and tells where its rows fall, so that the pages match it. */
  paginerPdf?: (document: DocumentA4) => Promise<PagesPdf>;
}

interface RenduNatif {
  cle: string;
  pages: PagePdfRendue[];
  pdf: string | null;
  enCours: boolean;
}

/** Native page images from the mobile host, dropped when a newer request or closing supersedes them. */
function useRenduNatif(p: ProprietesApercu, cle: string): RenduNatif | null {
  const [rendu, setRendu] = useState<RenduNatif | null>(null);
  const { genererPdfBase64, orientation } = p;
  useEffect(() => {
    if (!genererPdfBase64 || !renduPdfNatifDisponible()) return undefined;
    let actif = true;
    const poser = (r: Omit<RenduNatif, 'cle'>) => actif && setRendu({ cle, ...r });
    void (async () => {
      poser({ pages: [], pdf: null, enCours: true });
      let pdf: string | null = null;
      try {
        const resultat = await genererPdfBase64();
        if (!resultat.ok || !resultat.base64) throw new Error('PDF indisponible');
        pdf = resultat.base64;
        const rendus = await rendrePagesPdf(pdf, LARGEUR_RENDU_NATIF[orientation]);
        poser({ pages: rendus.ok ? rendus.pages : [], pdf, enCours: false });
      } catch {
        poser({ pages: [], pdf, enCours: false });
      }
    })();
    return () => {
      actif = false;
    };
  }, [genererPdfBase64, orientation, cle]);
  return rendu && rendu.cle === cle ? rendu : null;
}

/** The parts of the hidden whole-document sheet, measured at their natural size. */
function mesurerFeuille(boite: HTMLElement, hauteurPage: number): MesuresFeuille | null {
  const feuille = boite.querySelector<HTMLElement>('.riviro-feuille');
  const pied = feuille?.querySelector<HTMLElement>('.riviro-feuille-pied');
  if (!feuille || !pied) return null;
  const st = getComputedStyle(feuille);
  const px = (v: string) => Number.parseFloat(v) || 0;
  const rect = (el: Element) => el.getBoundingClientRect();
  const haut = rect(feuille).top + px(st.paddingTop);
  const avantPied = pied.previousElementSibling;
  const espacePied = avantPied ? px(getComputedStyle(avantPied).marginBottom) : 0;
  const table = feuille.querySelector('table');
  const corps = table?.tBodies[0];
  const finTableau = corps ? rect(corps).bottom : rect(pied).top - espacePied;
  return {
    hauteurUtile: hauteurPage - px(st.paddingTop) - px(st.paddingBottom),
    tete: (table ? rect(table).top : finTableau) - haut,
    enteteTableau: table?.tHead ? rect(table.tHead).height : 0,
    lignes: corps ? [...corps.rows].map((tr) => rect(tr).height) : [],
    queue: Math.max(0, rect(pied).top - espacePied - finTableau),
    pied: rect(pied).height + espacePied,
  };
}

/**
 * The rows of each page: where the PDF's own layout puts them when the caller can lay it out;
 * meanwhile (or without it) cut by the measured heights of the hidden sheet; until that is
 * measured, by a fixed number of rows.
 */
function usePagination(
  doc: DocumentA4,
  orientation: OrientationA4,
  typeDocument: TypeDocument,
  boite: RefObject<HTMLDivElement | null>,
  paginerPdf: ProprietesApercu['paginerPdf'],
): readonly TranchePage[] {
  // Callers may compose the document again at every drawing: its content is what counts.
  const cle = useMemo(
    () => JSON.stringify([orientation, typeDocument, doc]),
    [doc, orientation, typeDocument],
  );
  const actuel = useRef({ doc, orientation });
  useLayoutEffect(() => {
    actuel.current = { doc, orientation };
  });
  const [duPdf, setDuPdf] = useState<{ cle: string; pages: TranchePage[] } | null>(null);
  const [mesure, setMesure] = useState<{ cle: string; pages: TranchePage[] } | null>(null);
  useEffect(() => {
    if (!paginerPdf) return undefined;
    let actif = true;
    const { doc: d, orientation: o } = actuel.current;
    paginerPdf({ ...d, orientation: o }).then(
      (r) => actif && setDuPdf({ cle, pages: tranchesDuPdf(r.pages, r.lignes) }),
      () => undefined,
    );
    return () => {
      actif = false;
    };
  }, [cle, paginerPdf]);
  const hauteurPage = TAILLES_PAGE[orientation].hauteur;
  useLayoutEffect(() => {
    const el = boite.current;
    if (!el || typeof ResizeObserver !== 'function') return undefined;
    // Called once the sheet is laid out, and again when its size changes (fonts loaded).
    const observateur = new ResizeObserver(() => {
      const m = mesurerFeuille(el, hauteurPage);
      if (m) setMesure({ cle, pages: decouperPages(m) });
    });
    observateur.observe(el);
    return () => observateur.disconnect();
  }, [cle, hauteurPage, boite]);
  if (duPdf?.cle === cle) return duPdf.pages;
  if (mesure?.cle === cle) return mesure.pages;
  return pagesParNombre(doc.lignes.length, orientation);
}

/** A line icon drawn in the button's text colour, so that it follows the theme. */
function Icone({ nom }: { nom: string }) {
  const image = `url(./icones/${nom}.svg)`;
  return (
    <span
      className="riviro-apercu-icone"
      style={{ WebkitMaskImage: image, maskImage: image }}
      aria-hidden="true"
    />
  );
}

export function Apercu(p: ProprietesApercu) {
  const { document: doc, orientation, onFermer } = p;
  const cle = JSON.stringify([orientation, doc.titre, doc.lignes.length]);
  const [vue, setVue] = useState({ orientation, titre: doc.titre });
  const [zoom, setZoom] = useState(1);
  const [mode, setMode] = useState<ModeAjustement>('width');
  const [pleinEcran, setPleinEcran] = useState(false);
  const [pageDemandee, setPage] = useState(0);
  const [statutPropre, setStatutPropre] = useState('');
  const [hauteurFeuille, setHauteurFeuille] = useState(0);
  const refScene = useRef<HTMLDivElement>(null);
  const refFeuille = useRef<HTMLDivElement>(null);
  const refMesure = useRef<HTMLDivElement>(null);
  const natif = useRenduNatif(p, cle);
  const tranches = usePagination(doc, orientation, p.typeDocument, refMesure, p.paginerPdf);

  // A new orientation or title starts again on the first page, fitted to the width.
  if (vue.orientation !== orientation || vue.titre !== doc.titre) {
    setVue({ orientation, titre: doc.titre });
    setPage(0);
    setMode('width');
  }

  const pagesNatives = natif?.pages ?? [];
  const nombrePages = pagesNatives.length > 0 ? pagesNatives.length : tranches.length;
  const page = pageBornee(pageDemandee, nombrePages);
  const pageNative = pagesNatives[page];
  const taille = TAILLES_PAGE[orientation];
  const hauteurContenu = pageNative
    ? hauteurPageNative(taille.largeur, pageNative.widthPx, pageNative.heightPx)
    : Math.max(taille.hauteur, hauteurFeuille);
  // Escape closes the dialog, which holds the keyboard while open.
  const racine = useDialogue<HTMLDivElement>(onFermer);

  // Layout pass on the next display frame after any change, and whenever the stage or the
  // window is resized: the fit modes replace the zoom by their target.
  useLayoutEffect(() => {
    const element = refScene.current;
    if (!element) return undefined;
    let image = 0;
    const mesurer = () => {
      cancelAnimationFrame(image);
      image = requestAnimationFrame(() => {
        const feuille = refFeuille.current?.offsetHeight ?? 0;
        const contenu = pageNative
          ? hauteurPageNative(taille.largeur, pageNative.widthPx, pageNative.heightPx)
          : Math.max(taille.hauteur, feuille);
        setHauteurFeuille(feuille);
        setZoom((actuel) =>
          zoomAjuste({
            mode,
            zoom: actuel,
            largeurScene: element.clientWidth,
            hauteurScene: element.clientHeight,
            largeurPage: taille.largeur,
            hauteurContenu: contenu,
          }),
        );
      });
    };
    mesurer();
    const observateur = typeof ResizeObserver === 'function' ? new ResizeObserver(mesurer) : null;
    observateur?.observe(element);
    window.addEventListener('resize', mesurer);
    return () => {
      cancelAnimationFrame(image);
      observateur?.disconnect();
      window.removeEventListener('resize', mesurer);
    };
  }, [mode, zoom, orientation, page, pleinEcran, doc.lignes.length, pageNative, taille, tranches]);

  const libelleOrientation = LIBELLES_ORIENTATION_COURTS[orientation];
  const executer = async (statut: string, action: () => unknown) => {
    setStatutPropre(statut);
    try {
      await action();
    } finally {
      setStatutPropre('');
    }
  };
  const partager = async () => {
    if (p.onPartager) {
      await p.onPartager();
      return;
    }
    setStatutPropre('Préparation du partage PDF…');
    try {
      let pdf = natif?.pdf ?? null;
      if (!pdf && p.genererPdfBase64) {
        const resultat = await p.genererPdfBase64();
        if (!resultat.ok || !resultat.base64) throw new Error('PDF indisponible');
        pdf = resultat.base64;
      }
      if (!pdf) throw new Error('PDF indisponible');
      const nom = p.nomFichierPdf || `document-riviro-${orientation}.pdf`;
      const resultat = await partagerFichier(nom, 'application/pdf', pdf, doc.titre);
      setStatutPropre(resultat.message);
    } catch {
      setStatutPropre('Partage PDF impossible.');
    }
  };
  // A second tap while the share sheet is being prepared does not prepare a second one.
  const [partagerUneFois] = useActionUnique(partager);
  const changerZoom = (nouveau: number) => {
    setMode('manual');
    setZoom(nouveau);
  };
  const ajuster = (nouveau: ModeAjustement) => setMode(nouveau);

  const statut =
    statutPropre ||
    p.statutOperation ||
    (natif?.enCours ? 'Rendu interne du PDF officiel en cours…' : '');
  const cadre = cadreZoome(taille.largeur, hauteurContenu, zoom);
  const classeBoite = pleinEcran ? 'riviro-apercu riviro-apercu-plein-ecran' : 'riviro-apercu';

  return (
    <div
      ref={racine}
      className={classeBoite}
      role="dialog"
      aria-modal="true"
      aria-label={`Visualiseur PDF A4 : ${doc.titre}`}
      data-testid="visualiseur-a4-interne"
    >
      <div className="riviro-apercu-boite">
        <div className="riviro-apercu-barre-titre" data-testid="barre-doc-superieure">
          <button
            type="button"
            className="riviro-btn"
            aria-label="Retour à l'écran précédent"
            data-testid="doc-btn-retour"
            onClick={onFermer}
          >
            <Icone nom="chevron-gauche" /> Retour
          </button>
          <div className="riviro-apercu-titre" title={doc.titre}>
            {doc.titre}
          </div>
          <button
            type="button"
            className="riviro-btn"
            aria-label="Fermer le visualiseur documentaire"
            data-testid="fermer-apercu"
            onClick={onFermer}
          >
            <Icone nom="fermer" /> Fermer
          </button>
        </div>
        <div className="riviro-apercu-barre-zoom" data-testid="barre-doc-zoom">
          <div role="radiogroup" aria-label="Orientation A4" className="riviro-apercu-groupe">
            {(['portrait', 'landscape'] as const).map((o) => (
              <button
                key={o}
                type="button"
                role="radio"
                aria-checked={orientation === o}
                className={orientation === o ? 'riviro-btn riviro-btn-principal' : 'riviro-btn'}
                data-testid={`orientation-apercu-${o}`}
                onClick={() => o !== orientation && p.onChangerOrientation(o)}
              >
                {LIBELLES_ORIENTATION_COURTS[o]}
              </button>
            ))}
          </div>
          <div className="riviro-apercu-groupe riviro-apercu-groupe-zoom">
            <button
              type="button"
              className="riviro-btn"
              aria-label="Zoom arrière"
              data-testid="doc-zoom-moins"
              onClick={() => changerZoom(zoomMoins(zoom))}
            >
              −
            </button>
            <span className="riviro-apercu-pourcentage" data-testid="doc-zoom-pct">
              {pourcentageZoom(zoom)}
            </span>
            <button
              type="button"
              className="riviro-btn"
              aria-label="Zoom avant"
              data-testid="doc-zoom-plus"
              onClick={() => changerZoom(zoomPlus(zoom))}
            >
              +
            </button>
            <button
              type="button"
              title="Ajuster à la largeur"
              aria-pressed={mode === 'width'}
              className={mode === 'width' ? 'riviro-btn riviro-btn-principal' : 'riviro-btn'}
              data-testid="doc-zoom-fit"
              onClick={() => ajuster('width')}
            >
              Largeur
            </button>
            <button
              type="button"
              title="Ajuster à la page entière"
              aria-pressed={mode === 'page'}
              className={mode === 'page' ? 'riviro-btn riviro-btn-principal' : 'riviro-btn'}
              data-testid="doc-zoom-page"
              onClick={() => ajuster('page')}
            >
              Page
            </button>
            <button
              type="button"
              className="riviro-btn riviro-apercu-btn-plein-ecran"
              aria-pressed={pleinEcran}
              data-testid="doc-plein-ecran"
              onClick={() => setPleinEcran((v) => !v)}
            >
              {pleinEcran ? 'Réduire' : 'Plein écran'}
            </button>
          </div>
          <div className="riviro-apercu-groupe riviro-apercu-groupe-pages">
            <button
              type="button"
              className="riviro-btn"
              disabled={page === 0}
              data-testid="doc-page-prec"
              onClick={() => setPage(page - 1)}
            >
              Préc.
            </button>
            <span data-testid="doc-page-ind">
              <span className="riviro-apercu-mot-page">Page </span>
              {page + 1} / {nombrePages}
            </span>
            <button
              type="button"
              className="riviro-btn"
              disabled={page >= nombrePages - 1}
              data-testid="doc-page-suiv"
              onClick={() => setPage(page + 1)}
            >
              Suiv.
            </button>
          </div>
        </div>
        <div
          className="riviro-apercu-scene"
          ref={refScene}
          tabIndex={0}
          role="region"
          aria-label="Page du document (défilement au clavier avec les flèches)"
        >
          <div
            className="riviro-apercu-cadre"
            style={{ width: cadre.largeur, height: cadre.hauteur }}
          >
            <div
              ref={refFeuille}
              className="riviro-apercu-echelle"
              style={{ width: taille.largeur, transform: `scale(${zoom})` }}
            >
              <ApercuFeuille
                document={doc}
                orientation={orientation}
                typeDocument={p.typeDocument}
                dateDuJour={aujourdhui()}
                page={page}
                nombrePages={nombrePages}
                tranche={tranches[Math.min(page, tranches.length - 1)]}
                pageNative={pageNative}
              />
            </div>
          </div>
          <div ref={refMesure} className="riviro-apercu-mesure">
            <ApercuFeuille
              document={doc}
              orientation={orientation}
              typeDocument={p.typeDocument}
              dateDuJour={aujourdhui()}
              page={0}
              nombrePages={1}
              tranche={{ debut: 0, fin: doc.lignes.length }}
              mesure
            />
          </div>
        </div>
        {statut !== '' && (
          <div
            className="riviro-apercu-statut"
            role="status"
            aria-live="polite"
            data-testid="apercu-statut"
          >
            {statut}
          </div>
        )}
        <div className="riviro-apercu-barre-actions" data-testid="barre-doc-inferieure">
          <button
            type="button"
            className="riviro-btn"
            data-testid="apercu-imprimer"
            onClick={() =>
              void executer(
                `Ouverture de la boîte d'impression A4 ${libelleOrientation}…`,
                p.onImprimer,
              )
            }
          >
            <Icone nom="imprimer" /> Imprimer
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            data-testid="apercu-telecharger-pdf"
            onClick={() =>
              void executer(`Enregistrement du PDF A4 ${libelleOrientation}…`, p.onTelechargerPdf)
            }
          >
            <Icone nom="exporter" /> Enregistrer PDF
          </button>
          {(p.onPartager || p.genererPdfBase64) && (
            <button
              type="button"
              className="riviro-btn"
              data-testid="apercu-partager"
              onClick={() => void partagerUneFois()}
            >
              <Icone nom="partage" /> Partager
            </button>
          )}
          {p.onOuvrirExterne && (
            <button
              type="button"
              className="riviro-btn"
              title="Ouvrir dans une application PDF externe (facultatif)"
              data-testid="apercu-ouvrir-externe"
              onClick={() => void p.onOuvrirExterne?.()}
            >
              Externe
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
