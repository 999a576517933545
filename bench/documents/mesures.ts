// Measures run inside a page of the test host (bundled by esbuild, see lancer.mjs).

import { structureParDefaut } from '../../interface/domaine/structure';
import { MODULES, calculerChamps } from '../../interface/domaine/catalogue';
import type { Fiche } from '../../interface/domaine/types';
import { composerDocumentA4 } from '../../interface/documents/composition';
import { chargerMoteurPdf, type MoteurPdf } from '../../interface/documents/moteurPdf';
import { choisirPolice, pdfEnBase64, tableDeFontes } from '../../interface/documents/pdf-a4';
import { definitionPdfA4 } from '../../interface/documents/pdf-a4-definition';
import { reglagesParDefaut } from '../../interface/documents/reglages-tableau';

const module1 = MODULES[0];
const structure = structureParDefaut();

/** Records of module1 from its examples, with varied values and metadata. */
function fiches(nombre: number): Fiche[] {
  const exemples = module1.exemples;
  return Array.from({ length: nombre }, (_, i) => {
    const base = calculerChamps(module1, {
      ...exemples[i % exemples.length],
      numero_contrat: `SEC-CTR-${String(i).padStart(5, '0')}`,
      quantite: 1 + (i % 7),
      prix_unitaire: 85000 + (i % 13) * 2500,
    });
    return {
      ...base,
      id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
      op_uuid: 'bench',
      version_enregistrement: 1,
      cree_le: '2026-01-01T00:00:00.000Z',
      modifie_le: '2026-01-01T00:00:00.000Z',
      est_exemple: false,
      est_formation: false,
    };
  });
}

function etat(nombre: number) {
  return composerDocumentA4(
    module1,
    fiches(nombre),
    `État — ${module1.nom}`,
    'landscape',
    'liste',
    reglagesParDefaut(),
    structure.devise,
    structure,
  );
}

type Complet = MoteurPdf & {
  vfs?: unknown;
  createPdf(
    d: object,
    l: object,
    f: object,
    v: object,
  ): { getBase64(cb: (b: string) => void): void };
};

/** Bare engine: a plain table of the given cells, nothing else. */
function tableauBrut(moteur: MoteurPdf, entetes: string[], lignes: string[][]): Promise<string> {
  const complet = moteur as Complet;
  const vfs = tableDeFontes(complet.vfs);
  const { famille, faces } = choisirPolice(vfs);
  const definition = {
    pageSize: 'A4',
    pageOrientation: 'landscape',
    content: [{ table: { headerRows: 1, body: [entetes, ...lignes] } }],
    defaultStyle: { font: famille },
  };
  return new Promise((resoudre) =>
    complet.createPdf(definition, {}, { [famille]: faces }, vfs).getBase64(resoudre),
  );
}

const api = {
  /** First single-record sheet of the page, engine load included. */
  async premiereFiche(): Promise<{ duree: number; octets: number }> {
    const debut = performance.now();
    const doc = composerDocumentA4(
      module1,
      fiches(1),
      module1.objetCentral,
      'portrait',
      'fiche',
      reglagesParDefaut(),
      structure.devise,
      structure,
    );
    const base64 = await pdfEnBase64(definitionPdfA4(doc));
    return { duree: performance.now() - debut, octets: Math.floor((base64.length * 3) / 4) };
  },

  /** Statement of n records: composition, definition and PDF; then the bare table. */
  async etat(nombre: number, brutDabord: boolean) {
    const moteur = await chargerMoteurPdf();
    const mesurerEtat = async () => {
      const debut = performance.now();
      const doc = etat(nombre);
      const composition = performance.now() - debut;
      const base64 = await pdfEnBase64(definitionPdfA4(doc));
      return { duree: performance.now() - debut, composition, octets: base64.length, doc };
    };
    const mesurerBrut = async (entetes: string[], lignes: string[][]) => {
      const debut = performance.now();
      const base64 = await tableauBrut(moteur, entetes, lignes);
      return { duree: performance.now() - debut, octets: base64.length };
    };
    const cellules = etat(nombre);
    let brut;
    let complet;
    if (brutDabord) {
      brut = await mesurerBrut(cellules.entetes, cellules.lignes);
      complet = await mesurerEtat();
    } else {
      complet = await mesurerEtat();
      brut = await mesurerBrut(cellules.entetes, cellules.lignes);
    }
    return {
      etat: complet.duree,
      composition: complet.composition,
      brut: brut.duree,
      colonnes: cellules.entetes.length,
      lignes: cellules.lignes.length,
    };
  },
};

(window as unknown as { riviroBenchDocuments: typeof api }).riviroBenchDocuments = api;
