// The A4 preview dialog: the sheet at true proportions, orientation, zoom and fitting, full
// screen, paging, and the print, save, share and external actions the caller supplies.

import { useLayoutEffect, useRef, useState } from 'react';
import { useActionUnique } from '../outils/useActionUnique';
import { useDialogue } from '../outils/useDialogue';
import { aujourdhui } from '../domaine/dates';
import {
  cadreZoome,
  hauteurPageNative,
  pageBornee,
  TAILLES_PAGE,
  zoomAjuste,
  type ModeAjustement,
} from './apercu-mise-en-page';
import { ApercuFeuille } from './ApercuFeuille';
import {
  usePagination,
  useRenduNatif,
  type PaginerPdf,
  type ResultatPdfApercu,
} from './apercu-pages';
import { BarreZoomApercu } from './BarreZoomApercu';
import {
  LIBELLES_ORIENTATION_COURTS,
  type DocumentA4,
  type OrientationA4,
  type TypeDocument,
} from './modele';
import { partagerFichier } from './sorties';
import './Apercu.css';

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
  paginerPdf?: PaginerPdf;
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
  const natif = useRenduNatif(p.genererPdfBase64, orientation, cle);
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
      aria-label={`Visualiseur PDF A4 : ${doc.titre}`}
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
        <BarreZoomApercu
          orientation={orientation}
          zoom={zoom}
          mode={mode}
          pleinEcran={pleinEcran}
          page={page}
          nombrePages={nombrePages}
          onChangerOrientation={p.onChangerOrientation}
          onZoom={changerZoom}
          onAjuster={ajuster}
          onPleinEcran={() => setPleinEcran((v) => !v)}
          onPage={setPage}
        />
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
