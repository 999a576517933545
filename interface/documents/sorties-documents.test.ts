// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { structureParDefaut } from '../domaine/structure';
import { moduleParId } from '../domaine/catalogue';
import type { DocumentA4 } from './modele';
import { CLE_ORIENTATIONS } from './orientation';
import {
  exporterFicheVierge,
  exporterPdfA4,
  imprimerDocumentA4,
  messageAvecOrientation,
  nomExportPdf,
} from './sorties-documents';

vi.mock('./pdf-a4', () => ({
  pdfDocumentA4: vi.fn(async (doc: DocumentA4) => ({
    definition: { orientation: doc.orientation },
    base64: 'JVBERg==',
  })),
}));

const invoke = vi.fn(
  async (_commande: string, args: Record<string, unknown>) => `/docs/${args.nomFichier}`,
);
const doc: DocumentA4 = {
  titre: 'Contrat',
  dateDocument: '01/02/2026',
  structure: structureParDefaut(),
  entetes: ['Rubrique', 'Information enregistrée'],
  lignes: [['N°', 'C-1']],
  signable: true,
};

beforeEach(() => {
  (globalThis as Record<string, unknown>).__RIVIRO__ = { invoke };
  invoke.mockClear();
  localStorage.clear();
});
afterEach(() => delete (globalThis as Record<string, unknown>).__RIVIRO__);

describe('exporterPdfA4', () => {
  it.each([
    ['module1-portrait-1', 'module1-portrait-1.pdf'],
    ['module1-portrait-1.pdf', 'module1-portrait-1.pdf'],
    ['rapport.pdf.bak', 'rapport.pdf.bak.pdf'],
  ])('%j est enregistré sous %j', async (nom, attendu) => {
    const { resultat } = await exporterPdfA4(doc, nom, true);
    expect(invoke).toHaveBeenCalledWith(
      'enregistrer_fichier_local',
      expect.objectContaining({
        nomFichier: attendu,
        contenuBase64: 'JVBERg==',
        ouvrirApres: true,
      }),
    );
    expect(resultat).toEqual({
      ok: true,
      chemin: `/docs/${attendu}`,
      message: `Fichier enregistré dans : /docs/${attendu}`,
    });
  });
});

it('la fiche vierge prend l’orientation donnée, sinon celle mémorisée', async () => {
  const module = moduleParId('module1')!;
  localStorage.setItem(CLE_ORIENTATIONS, JSON.stringify({ vierge: 'portrait' }));
  expect((await exporterFicheVierge(module, structureParDefaut())).orientation).toBe('portrait');
  expect(invoke.mock.calls[0][1].nomFichier).toBe('fiche-vierge-module1-portrait.pdf');
  await exporterFicheVierge(module, structureParDefaut(), 'landscape');
  expect(invoke.mock.calls[1][1]).toMatchObject({
    nomFichier: 'fiche-vierge-module1-landscape.pdf',
    ouvrirApres: false,
  });
});

it('imprime le jumeau HTML en portrait par défaut', async () => {
  const resultat = await imprimerDocumentA4(doc);
  expect(resultat.ok).toBe(true);
  const cadre = document.querySelector('iframe');
  expect(cadre?.contentDocument?.title).toBe('Contrat');
  cadre?.remove();
});

it('noms et messages du module', () => {
  expect(nomExportPdf('module1', 'portrait', 1796124461220)).toBe(
    'module1-portrait-1796124461220.pdf',
  );
  expect(messageAvecOrientation('Fichier « a.pdf » téléchargé.', 'landscape')).toBe(
    'Fichier « a.pdf » téléchargé. (Paysage (A4 horizontal))',
  );
});
