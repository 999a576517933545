// The preview's zoom bar: orientation, zoom and fitting, full screen, and paging.

import { pourcentageZoom, zoomMoins, zoomPlus, type ModeAjustement } from './apercu-mise-en-page';
import { LIBELLES_ORIENTATION_COURTS, type OrientationA4 } from './modele';

export interface ProprietesBarreZoom {
  orientation: OrientationA4;
  zoom: number;
  mode: ModeAjustement;
  pleinEcran: boolean;
  page: number;
  nombrePages: number;
  onChangerOrientation: (orientation: OrientationA4) => void;
  onZoom: (zoom: number) => void;
  onAjuster: (mode: ModeAjustement) => void;
  onPleinEcran: () => void;
  onPage: (page: number) => void;
}

export function BarreZoomApercu(p: ProprietesBarreZoom) {
  return (
    <div className="riviro-apercu-barre-zoom" data-testid="barre-doc-zoom">
      <div role="radiogroup" aria-label="Orientation A4" className="riviro-apercu-groupe">
        {(['portrait', 'landscape'] as const).map((o) => (
          <button
            key={o}
            type="button"
            role="radio"
            aria-checked={p.orientation === o}
            className={p.orientation === o ? 'riviro-btn riviro-btn-principal' : 'riviro-btn'}
            data-testid={`orientation-apercu-${o}`}
            onClick={() => o !== p.orientation && p.onChangerOrientation(o)}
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
          onClick={() => p.onZoom(zoomMoins(p.zoom))}
        >
          −
        </button>
        <span className="riviro-apercu-pourcentage" data-testid="doc-zoom-pct">
          {pourcentageZoom(p.zoom)}
        </span>
        <button
          type="button"
          className="riviro-btn"
          aria-label="Zoom avant"
          data-testid="doc-zoom-plus"
          onClick={() => p.onZoom(zoomPlus(p.zoom))}
        >
          +
        </button>
        <button
          type="button"
          title="Ajuster à la largeur"
          aria-pressed={p.mode === 'width'}
          className={p.mode === 'width' ? 'riviro-btn riviro-btn-principal' : 'riviro-btn'}
          data-testid="doc-zoom-fit"
          onClick={() => p.onAjuster('width')}
        >
          Largeur
        </button>
        <button
          type="button"
          title="Ajuster à la page entière"
          aria-pressed={p.mode === 'page'}
          className={p.mode === 'page' ? 'riviro-btn riviro-btn-principal' : 'riviro-btn'}
          data-testid="doc-zoom-page"
          onClick={() => p.onAjuster('page')}
        >
          Page
        </button>
        <button
          type="button"
          className="riviro-btn riviro-apercu-btn-plein-ecran"
          aria-pressed={p.pleinEcran}
          data-testid="doc-plein-ecran"
          onClick={p.onPleinEcran}
        >
          {p.pleinEcran ? 'Réduire' : 'Plein écran'}
        </button>
      </div>
      <div className="riviro-apercu-groupe riviro-apercu-groupe-pages">
        <button
          type="button"
          className="riviro-btn"
          disabled={p.page === 0}
          data-testid="doc-page-prec"
          onClick={() => p.onPage(p.page - 1)}
        >
          Préc.
        </button>
        <span data-testid="doc-page-ind">
          <span className="riviro-apercu-mot-page">Page </span>
          {p.page + 1} / {p.nombrePages}
        </span>
        <button
          type="button"
          className="riviro-btn"
          disabled={p.page >= p.nombrePages - 1}
          data-testid="doc-page-suiv"
          onClick={() => p.onPage(p.page + 1)}
        >
          Suiv.
        </button>
      </div>
    </div>
  );
}
