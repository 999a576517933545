// Renders real PDFs with the engine in Node and reads them back with poppler's tools.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { MODULES } from '../domaine/catalogue';
import { composerDocumentA4 } from './composition';
import { fiche, structureTest } from './composition-test-outils';
import type { MoteurPdf } from './moteurPdf';
import { MESSAGE_IMAGE_PDF_ILLISIBLE, choisirPolice, rendreBase64, tableDeFontes } from './pdf-a4';
import { definitionPdfA4 } from './pdf-a4-definition';
import { reglagesParDefaut } from './reglages-tableau';

const dossier = mkdtempSync(join(tmpdir(), 'riviro-pdf-'));
let moteur: MoteurPdf;

beforeAll(async () => {
  const [pdfmake, fontes] = await Promise.all([
    import('pdfmake/build/pdfmake'),
    import('pdfmake/build/vfs_fonts'),
  ]);
  const m = (pdfmake.default ?? pdfmake) as unknown as MoteurPdf & { vfs?: unknown };
  m.vfs = tableDeFontes(fontes.default ?? fontes);
  moteur = m;
});

async function ecrirePdf(nom: string, doc: Parameters<typeof definitionPdfA4>[0]) {
  const base64 = await rendreBase64(moteur, definitionPdfA4(doc));
  const chemin = join(dossier, `${nom}.pdf`);
  writeFileSync(chemin, Buffer.from(base64, 'base64'));
  return chemin;
}

const texte = (chemin: string) =>
  execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' });

const module1 = MODULES[0];
const structure = structureTest({ nomOrganisme: 'Gardiennage Atlas', signataireNom: 'Ndinga' });
const maintenant = new Date(2026, 2, 5);
const contrats = [
  fiche({
    numero_contrat: 'SEC-CTR-0001',
    date_facture: '01/03/2026',
    nom_client: 'Résidence Bleue',
    type_prestation: 'Gardiennage',
    montant_total: 1035000,
    reste_a_payer: 35000,
  }),
  fiche({
    numero_contrat: 'SEC-CTR-0002',
    date_facture: '02/03/2026',
    nom_client: 'Banque & Co',
    type_prestation: 'Ronde',
    montant_total: 500000,
    reste_a_payer: 0,
  }),
];

// Rendering takes seconds on a loaded machine: the default 5 s would fail for no fault.
describe('real PDF files', { timeout: 60_000 }, () => {
  it('font store: Roboto faces of the shipped store', () => {
    const { famille, faces } = choisirPolice(
      tableDeFontes((moteur as unknown as { vfs: unknown }).vfs),
    );
    expect(famille).toBe('Roboto');
    expect(faces).toEqual({
      normal: 'Roboto-Regular.ttf',
      bold: 'Roboto-Medium.ttf',
      italics: 'Roboto-Italic.ttf',
      bolditalics: 'Roboto-MediumItalic.ttf',
    });
    expect(choisirPolice({ 'Inter-Regular.ttf': 'x', 'Inter-Bold.ttf': 'y' }).faces).toEqual({
      normal: 'Inter-Regular.ttf',
      bold: 'Inter-Bold.ttf',
      italics: 'Inter-Regular.ttf',
      bolditalics: 'Inter-Regular.ttf',
    });
    expect(tableDeFontes({ default: { 'Roboto-Regular.ttf': 'a' } })).toEqual({
      'Roboto-Regular.ttf': 'a',
    });
    expect(tableDeFontes(42)).toEqual({});
  });

  it('a landscape statement holds the title, headings, amounts, totals, signature and page count', async () => {
    const doc = composerDocumentA4(
      module1,
      contrats,
      'État — Contrats',
      'landscape',
      'liste',
      reglagesParDefaut(),
      'FCFA',
      structure,
      true,
      maintenant,
    );
    const chemin = await ecrirePdf('etat-paysage', doc);
    const t = texte(chemin);
    for (const attendu of [
      'ÉTAT — CONTRATS',
      'Gardiennage Atlas',
      'Date : 05/03/2026',
      'Client / Site gardé',
      'Résidence Bleue',
      'Banque & Co',
      '1 035 000 FCFA',
      'TOTAL (2)',
      '1 535 000 FCFA',
      'Fait à Brazzaville, le 05/03/2026',
      'Le Responsable',
      'Signature et cachet',
      'Ndinga',
      'A4 Paysage · Page 1 sur 1',
    ]) {
      expect(t).toContain(attendu);
    }
    execFileSync('pdftoppm', [
      '-png',
      '-r',
      '60',
      '-singlefile',
      chemin,
      join(dossier, 'etat-paysage'),
    ]);
  });

  it('a portrait single-record sheet holds its pairs, reference and page count', async () => {
    const doc = composerDocumentA4(
      module1,
      contrats.slice(0, 1),
      'Contrat de gardiennage',
      'portrait',
      'fiche',
      reglagesParDefaut(),
      'FCFA',
      structure,
      true,
      maintenant,
    );
    const chemin = await ecrirePdf('fiche-portrait', doc);
    const t = texte(chemin);
    for (const attendu of [
      'CONTRAT DE GARDIENNAGE',
      'Réf. : SEC-CTR-0001',
      'Rubrique',
      'Information enregistrée',
      'Résidence Bleue',
      '1 035 000 FCFA',
      'Fait à Brazzaville, le 05/03/2026',
      'A4 Portrait · Page 1 sur 1',
    ]) {
      expect(t).toContain(attendu);
    }
    expect(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' })).toMatch(
      /Page size:\s+595\.28 x 841\.89 pts \(A4\)/,
    );
    execFileSync('pdftoppm', [
      '-png',
      '-r',
      '60',
      '-singlefile',
      chemin,
      join(dossier, 'fiche-portrait'),
    ]);
  });

  it('a long statement breaks into pages that all carry the heading row and the count', async () => {
    const lignes = Array.from({ length: 120 }, (_, i) =>
      fiche({ numero_contrat: `N-${i}`, montant_total: 1000 }),
    );
    const doc = composerDocumentA4(
      module1,
      lignes,
      'Long',
      'portrait',
      'liste',
      reglagesParDefaut(),
      'FCFA',
      structure,
      true,
      maintenant,
    );
    const t = texte(await ecrirePdf('long', doc));
    const pages = t.split('\f').filter((p) => p.trim() !== '');
    expect(pages.length).toBeGreaterThan(1);
    pages.forEach((page, i) => {
      expect(page).toContain('N° contrat / facture');
      expect(page).toContain(`Page ${i + 1} sur ${pages.length}`);
    });
    expect(t).toContain('TOTAL (120)');
    expect(t).toContain('120 000 FCFA');
  });

  it('a sheet with a 5,000-character note flows across pages: no half-empty first page, signature with the end', async () => {
    const mots = 'contrôle du portail, ronde du périmètre et relève consignée au registre ';
    const note = `DÉBUT ${mots.repeat(Math.ceil(5000 / mots.length))}FIN`;
    const doc = composerDocumentA4(
      module1,
      [{ ...contrats[0], nom_client: 'Résidence 😀 Bleue ✅', observations: note }],
      'Contrat de gardiennage',
      'portrait',
      'fiche',
      reglagesParDefaut(),
      'FCFA',
      structure,
      true,
      maintenant,
    );
    const chemin = await ecrirePdf('fiche-note-longue', doc);
    const pages = texte(chemin)
      .split('\f')
      .filter((p) => p.trim() !== '');
    expect(pages).toHaveLength(2);
    expect(pages[0]).toContain('DÉBUT');
    expect(pages[1]).toContain('FIN');
    expect(pages[1]).toContain('Fait à Brazzaville, le 05/03/2026');
    expect(pages[1]).toContain('A4 Portrait · Page 2 sur 2');
    // Characters the font cannot draw are left out rather than printed as boxes.
    expect(pages[0]).toMatch(/Résidence\s+Bleue/);
    expect(pages[0]).not.toMatch(/[\u{1F600}\u{2705}]/u);
    execFileSync('pdftoppm', ['-png', '-r', '50', chemin, join(dossier, 'fiche-note-longue')]);
  });

  // Pictures stored under an image/png label whose bytes are something else: the engine
  // refuses them, and the rendering must say so in French instead of waiting for ever.
  it.each([
    ['WebP', 'UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA=='],
    ['HEIC', Buffer.from('\0\0\0\x18ftypheic\0\0\0\0mif1heic').toString('base64')],
    ['truncated PNG', 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB'],
  ])('a %s logo labelled image/png rejects with the picture message', async (_cas, octets) => {
    const mal = structureTest({
      afficherLogo: true,
      logoDataUrl: `data:image/png;base64,${octets}`,
    });
    const doc = composerDocumentA4(
      module1,
      contrats.slice(0, 1),
      'x',
      'portrait',
      'fiche',
      reglagesParDefaut(),
      'FCFA',
      mal,
    );
    await expect(rendreBase64(moteur, definitionPdfA4(doc))).rejects.toThrow(
      MESSAGE_IMAGE_PDF_ILLISIBLE,
    );
    // The engine is still usable afterwards.
    const sain = { ...doc, structure: structure };
    expect(await rendreBase64(moteur, definitionPdfA4(sain))).toMatch(/^JVBERi0/);
  });
});
