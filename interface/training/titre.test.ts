// Titles: data from the stored result, file names, texts, and real PDFs rendered by the engine
// in Node and read back with poppler's pdftotext.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import type { MoteurPdf } from '../documents/moteurPdf';
import { rendreBase64, tableDeFontes } from '../documents/pdf-a4';
import { MODULES } from '../domaine/catalogue';
import {
  declarationPdf,
  definitionTitrePdf,
  nomFichierTitre,
  titreCertificat,
  titreDiplome,
  type TitreFormation,
} from './titre';

const module1 = MODULES[0];
const maintenant = new Date(2026, 2, 14, 10, 0, 0, 0);

const certificat: TitreFormation = {
  typeTitre: 'certificat',
  moduleNom: module1.nom,
  note: 16,
  dateReussite: '02/03/2026',
  dateDelivrance: '02/03/2026',
  reference: 'CERT-SEC-MODULE1-6718',
  apprenant: 'Awa Diop',
};

describe('title data', () => {
  it('takes a certificate from the stored result, today and the bare reference when absent', () => {
    expect(
      titreCertificat(
        module1,
        {
          note: 16,
          dateReussite: '02/03/2026',
          dateDelivrance: '03/03/2026',
          reference: 'CERT-SEC-MODULE1-6718',
        },
        maintenant,
      ),
    ).toEqual({
      typeTitre: 'certificat',
      moduleNom: module1.nom,
      note: 16,
      dateReussite: '02/03/2026',
      dateDelivrance: '03/03/2026',
      reference: 'CERT-SEC-MODULE1-6718',
    });
    expect(titreCertificat(module1, { note: 20 }, maintenant)).toMatchObject({
      dateReussite: '14/03/2026',
      dateDelivrance: '14/03/2026',
      reference: 'CERT-SEC-MODULE1',
    });
  });

  it('makes each diploma reference from the clock of its opening', () => {
    const premier = titreDiplome(new Date(1767225601234));
    const second = titreDiplome(new Date(1767225609876));
    expect(premier.reference).toBe('DIPL-SEC-1234');
    expect(second.reference).toBe('DIPL-SEC-9876');
  });

  it.each([
    [certificat, 'Certificat-RIVIRO-CERT-SEC-MODULE1-6718.pdf'],
    [
      { ...certificat, typeTitre: 'diplome', reference: 'DIPL-SEC-0042' },
      'Diplome-RIVIRO-DIPL-SEC-0042.pdf',
    ],
  ] as const)('names the file of %#', (titre, nom) => {
    expect(nomFichierTitre(titre)).toBe(nom);
  });

  it.each([
    [20, '20/20 (seuil requis : 14/20).'],
    [8, '8/20 (seuil requis : 14/20).'],
    [undefined, '0/20 (seuil requis : 14/20).'],
  ])('always states the pass mark in the certificate (mark %s)', (note, fin) => {
    expect(declarationPdf({ ...certificat, note })).toMatch(
      new RegExp(`${fin.replace(/[()/.]/g, '\\$&')}$`),
    );
  });

  it('draws the stripe, the rules and the signature block at their measures', () => {
    const d = definitionTitrePdf(certificat);
    expect(d.pageMargins).toEqual([36, 32, 36, 40]);
    const contenu = d.content as unknown as Record<string, unknown>[];
    expect(contenu[0]).toEqual({
      canvas: [
        { type: 'rect', x: 0, y: 0, w: 390, h: 8, color: '#1D3F91' },
        { type: 'rect', x: 390, y: 0, w: 133, h: 8, color: '#E8A808' },
      ],
      margin: [0, 0, 0, 16],
    });
    expect(contenu.at(-1)).toMatchObject({ unbreakable: true });
  });
});

describe('title PDF', () => {
  const dossier = mkdtempSync(join(tmpdir(), 'riviro-titre-'));
  let moteur: MoteurPdf;

  beforeAll(async () => {
    const [pdfmake, fontes] = await Promise.all([
      import('pdfmake/build/pdfmake'),
      import('pdfmake/build/vfs_fonts'),
    ]);
    const m = (pdfmake.default ?? pdfmake) as unknown as MoteurPdf & { vfs?: unknown };
    m.vfs = tableDeFontes(fontes.default ?? fontes);
    moteur = m;
  }, 60_000);

  async function texte(titre: TitreFormation): Promise<{ texte: string; pages: number }> {
    const chemin = join(dossier, nomFichierTitre(titre));
    writeFileSync(
      chemin,
      Buffer.from(await rendreBase64(moteur, definitionTitrePdf(titre)), 'base64'),
    );
    const info = execFileSync('pdfinfo', [chemin], { encoding: 'utf8' });
    return {
      texte: execFileSync('pdftotext', [chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' '),
      pages: Number(/Pages:\s+(\d+)/.exec(info)?.[1]),
    };
  }

  it('renders a certificate on one page with the learner, the mark and the maker', async () => {
    const { texte: t, pages } = await texte(certificat);
    expect(pages).toBe(1);
    for (const attendu of [
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      'Décerné à',
      'Awa Diop',
      '(seuil requis : 14/20)',
      'Réf. : CERT-SEC-MODULE1-6718',
      `${module1.nom} — Note 16/20`,
      'Fait à Brazzaville, le 02/03/2026',
      'POUR RIVIRO',
      'Le Manager',
      'Réf. CERT-SEC-MODULE1-6718 · Page 1 / 1',
    ]) {
      expect(t).toContain(attendu);
    }
  }, 60_000);

  it('renders a diploma on one page, a very long name included', async () => {
    const diplome: TitreFormation = {
      ...titreDiplome(maintenant),
      apprenant: 'Marie-Françoise Ngouabi-Mabiala épouse Tchicaya-Loemba Bouanga '.repeat(3),
    };
    const { texte: t, pages } = await texte(diplome);
    expect(pages).toBe(1);
    expect(t).toContain('DIPLÔME OFFICIEL RIVIRO DE FIN DE FORMATION');
    expect(t).toContain('Intégralité des 5 modules métier');
    expect(t).toContain("l'application métier RIVIRO Sécurité Privée Pro (v1.0.1)");
  }, 60_000);
});
