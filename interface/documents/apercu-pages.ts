// The preview's pages: the host's own page images when it renders the PDF itself, else the rows
// of each page, as the PDF's layout puts them or as the hidden whole-document sheet measures.

import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import {
  decouperPages,
  LARGEUR_RENDU_NATIF,
  pagesParNombre,
  tranchesDuPdf,
  TAILLES_PAGE,
  type MesuresFeuille,
  type TranchePage,
} from './apercu-mise-en-page';
import type { DocumentA4, OrientationA4, TypeDocument } from './modele';
import type { PagesPdf } from './pdf-a4';
import { rendrePagesPdf, renduPdfNatifDisponible, type PagePdfRendue } from './sorties';

export interface ResultatPdfApercu {
  ok: boolean;
  base64?: string;
}

/** Lays out the document's PDF and tells where its rows fall. */
export type PaginerPdf = (document: DocumentA4) => Promise<PagesPdf>;

export interface RenduNatif {
  cle: string;
  pages: PagePdfRendue[];
  pdf: string | null;
  enCours: boolean;
}

/** Native page images from the mobile host, dropped when a newer request or closing supersedes them. */
export function useRenduNatif(
  genererPdfBase64: (() => Promise<ResultatPdfApercu>) | undefined,
  orientation: OrientationA4,
  cle: string,
): RenduNatif | null {
  const [rendu, setRendu] = useState<RenduNatif | null>(null);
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
export function usePagination(
  doc: DocumentA4,
  orientation: OrientationA4,
  typeDocument: TypeDocument,
  boite: RefObject<HTMLDivElement | null>,
  paginerPdf: PaginerPdf | undefined,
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
