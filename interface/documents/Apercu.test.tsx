// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { structureParDefaut } from '../domaine/structure';
import { Apercu, type ProprietesApercu } from './Apercu';
import type { DocumentA4 } from './modele';

function etat(lignes: number, surcharges: Partial<DocumentA4> = {}): DocumentA4 {
  return {
    titre: 'État — Contrats',
    dateDocument: '12/03/2026',
    structure: {
      ...structureParDefaut(),
      nomOrganisme: 'Garde Plus',
      villeSignature: 'Pointe-Noire',
    },
    entetes: ['N°', 'Client', 'Montant'],
    lignes: Array.from({ length: lignes }, (_, i) => [
      `C-${i + 1}`,
      `Client ${i + 1}`,
      '1 000 FCFA',
    ]),
    ligneTotaux: [`TOTAL (${lignes})`, '', `${lignes} 000 FCFA`],
    signable: true,
    ...surcharges,
  };
}

function ouvrir(surcharges: Partial<ProprietesApercu> = {}) {
  const proprietes: ProprietesApercu = {
    document: etat(17),
    orientation: 'portrait',
    typeDocument: 'liste',
    onChangerOrientation: vi.fn(),
    onImprimer: vi.fn(),
    onTelechargerPdf: vi.fn(),
    onFermer: vi.fn(),
    ...surcharges,
  };
  const rendu = render(<Apercu {...proprietes} />);
  return { proprietes, rendu };
}

const feuille = () => screen.getByTestId('apercu-feuille-a4');
const lignesCorps = () => feuille().querySelectorAll('tbody tr');

beforeEach(() => {
  // A wide stage: fitting to the width gives 100 %.
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(1000);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(700);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('pages de l’aperçu', () => {
  it('17 lignes en portrait : 16, puis 1 avec les totaux et la signature', () => {
    ouvrir();
    expect(screen.getByTestId('doc-page-ind').textContent).toBe('Page 1 / 2');
    expect(lignesCorps()).toHaveLength(16);
    expect(screen.queryByTestId('apercu-ligne-totaux')).toBeNull();
    expect(screen.queryByTestId('apercu-signature')).toBeNull();
    expect(screen.getByTestId('doc-page-prec')).toHaveProperty('disabled', true);

    fireEvent.click(screen.getByTestId('doc-page-suiv'));
    expect(screen.getByTestId('doc-page-ind').textContent).toBe('Page 2 / 2');
    expect([...lignesCorps()].map((l) => l.firstChild?.textContent)).toEqual(['C-17']);
    expect(screen.getByTestId('apercu-ligne-totaux').textContent).toContain('TOTAL (17)');
    const signature = screen.getByTestId('apercu-signature');
    expect(signature.textContent).toContain('Fait à Pointe-Noire, le 12/03/2026');
    expect(within(signature).getByText('Signature et cachet')).toBeTruthy();
    expect(screen.getByTestId('doc-page-suiv')).toHaveProperty('disabled', true);
    expect(feuille().textContent).toContain('A4 Portrait · Page 2 / 2');
  });

  it('16 lignes tiennent sur une page ; passer en paysage revient à la page 1', () => {
    const { proprietes, rendu } = ouvrir({ document: etat(16) });
    expect(screen.getByTestId('doc-page-ind').textContent).toBe('Page 1 / 1');
    expect(screen.getByTestId('apercu-ligne-totaux')).toBeTruthy();

    rendu.rerender(<Apercu {...proprietes} document={etat(25)} />);
    fireEvent.click(screen.getByTestId('doc-page-suiv'));
    expect(screen.getByTestId('doc-page-ind').textContent).toBe('Page 2 / 2');
    rendu.rerender(<Apercu {...proprietes} document={etat(25)} orientation="landscape" />);
    expect(screen.getByTestId('doc-page-ind').textContent).toBe('Page 1 / 3');
    expect(feuille().getAttribute('data-orientation')).toBe('landscape');
    expect(lignesCorps()).toHaveLength(10);
  });

  it('montre l’en-tête, le sous-titre et les alignements de chaque cellule', () => {
    ouvrir({
      document: etat(2, {
        reference: 'C-1',
        alignements: ['left', 'center', 'right'],
        alignementsCellules: [[], [{ h: 'center', v: 'top', pad: 'compact' }]],
        densiteTableau: 'confort',
      }),
    });
    const entete = screen.getByTestId('doc-a4-header-3col');
    const lignes = [...entete.querySelectorAll('.riviro-feuille-mentions > div')];
    expect(lignes.slice(-3).map((l) => l.textContent)).toEqual([
      'Réf. : C-1',
      'Date : 12/03/2026',
      'Format : A4 Portrait',
    ]);
    expect(feuille().textContent).toContain(
      'Format Portrait (A4 vertical) (210 × 297 mm) · 3 colonnes',
    );
    const [premiere, seconde] = [...lignesCorps()].map((l) => l.querySelectorAll('td'));
    expect(premiere[2].style.textAlign).toBe('right');
    expect(premiere[2].style.padding).toBe('14px 16px');
    expect([
      seconde[0].style.textAlign,
      seconde[0].style.verticalAlign,
      seconde[0].style.padding,
    ]).toEqual(['center', 'top', '6px 9px']);
  });
});

describe('zoom', () => {
  it('« − » cinq fois donne 40 %, « Largeur » revient à 100 %', async () => {
    ouvrir();
    await act(async () => new Promise((r) => requestAnimationFrame(() => r(undefined))));
    const pourcentage = screen.getByTestId('doc-zoom-pct');
    expect(pourcentage.textContent).toBe('100 %');
    for (let i = 0; i < 5; i += 1) fireEvent.click(screen.getByTestId('doc-zoom-moins'));
    expect(pourcentage.textContent).toBe('40 %');
    expect(screen.getByTestId('doc-zoom-fit').getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(screen.getByTestId('doc-zoom-fit'));
    await act(async () => new Promise((r) => requestAnimationFrame(() => r(undefined))));
    expect(pourcentage.textContent).toBe('100 %');
  });
});

describe('fermeture et actions', () => {
  it('Échap ferme le dialogue et ne va pas plus loin', () => {
    const { proprietes } = ouvrir();
    const apres = vi.fn();
    window.addEventListener('keydown', apres);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    window.removeEventListener('keydown', apres);
    expect(proprietes.onFermer).toHaveBeenCalledTimes(1);
    expect(apres).not.toHaveBeenCalled();
  });

  it('Retour et Fermer ferment ; le statut montre l’action en cours puis celui de l’appelant', async () => {
    let terminer: () => void = () => {};
    const { proprietes, rendu } = ouvrir({
      onTelechargerPdf: () => new Promise<void>((r) => (terminer = r)),
      statutOperation: '',
    });
    fireEvent.click(screen.getByTestId('doc-btn-retour'));
    fireEvent.click(screen.getByTestId('fermer-apercu'));
    expect(proprietes.onFermer).toHaveBeenCalledTimes(2);

    fireEvent.click(screen.getByTestId('apercu-telecharger-pdf'));
    expect(screen.getByRole('status').textContent).toBe('Enregistrement du PDF A4 Portrait…');
    await act(async () => terminer());
    expect(screen.queryByRole('status')).toBeNull();
    rendu.rerender(
      <Apercu {...proprietes} statutOperation="Export PDF terminé (Portrait (A4 vertical))." />,
    );
    expect(screen.getByRole('status').textContent).toBe(
      'Export PDF terminé (Portrait (A4 vertical)).',
    );
  });

  it('Partager et Externe n’apparaissent qu’avec leur action', () => {
    const { proprietes, rendu } = ouvrir();
    expect(screen.queryByTestId('apercu-partager')).toBeNull();
    expect(screen.queryByTestId('apercu-ouvrir-externe')).toBeNull();
    const partager = vi.fn();
    const externe = vi.fn();
    rendu.rerender(<Apercu {...proprietes} onPartager={partager} onOuvrirExterne={externe} />);
    fireEvent.click(screen.getByTestId('apercu-partager'));
    fireEvent.click(screen.getByTestId('apercu-ouvrir-externe'));
    expect([partager.mock.calls.length, externe.mock.calls.length]).toEqual([1, 1]);
  });

  it('sans action de partage, un PDF impossible à produire donne « Partage PDF impossible. »', async () => {
    ouvrir({ genererPdfBase64: async () => ({ ok: false }) });
    await act(async () => fireEvent.click(screen.getByTestId('apercu-partager')));
    expect(screen.getByRole('status').textContent).toBe('Partage PDF impossible.');
  });

  it('le choix d’orientation passe à l’appelant', () => {
    const { proprietes } = ouvrir();
    fireEvent.click(screen.getByTestId('orientation-apercu-landscape'));
    expect(proprietes.onChangerOrientation).toHaveBeenCalledWith('landscape');
  });
});

describe('rendu natif', () => {
  const page = { dataUrl: 'data:image/png;base64,AA', widthPx: 1200, heightPx: 1697 };
  let rendre: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    rendre = vi.fn(async () => ({ pages: [page, page] }));
    (globalThis as Record<string, unknown>).Capacitor = {
      isNativePlatform: () => true,
      Plugins: { VeveriVazivo: { renderPdfPages: rendre } },
    };
  });
  afterEach(() => delete (globalThis as Record<string, unknown>).Capacitor);

  it('remplace la feuille HTML par les pages du PDF', async () => {
    ouvrir({
      orientation: 'landscape',
      genererPdfBase64: async () => ({ ok: true, base64: 'UERG' }),
    });
    await act(async () => {});
    expect(rendre).toHaveBeenCalledWith({ base64: 'UERG', maxWidth: 1400 });
    expect(feuille().getAttribute('data-source')).toBe('native-pdfrenderer');
    expect(screen.getByTestId('apercu-page-pdf-native').getAttribute('alt')).toBe(
      'Page PDF 1 sur 2 — État — Contrats',
    );
    expect(screen.getByTestId('doc-page-ind').textContent).toBe('Page 1 / 2');
  });

  it('Échap ferme pendant le rendu ; le résultat tardif est ignoré', async () => {
    let livrer: (v: unknown) => void = () => {};
    rendre.mockImplementationOnce(() => new Promise((r) => (livrer = r)));
    const { proprietes } = ouvrir({ genererPdfBase64: async () => ({ ok: true, base64: 'UERG' }) });
    await act(async () => {});
    expect(screen.getByRole('status').textContent).toBe('Rendu interne du PDF officiel en cours…');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(proprietes.onFermer).toHaveBeenCalledTimes(1);
    cleanup();
    const erreurs = vi.spyOn(console, 'error');
    await act(async () => livrer({ pages: [page] }));
    expect(erreurs).not.toHaveBeenCalled();
  });

  it('un échec laisse la feuille HTML sans message', async () => {
    rendre.mockRejectedValueOnce(new Error('moteur absent'));
    ouvrir({ genererPdfBase64: async () => ({ ok: true, base64: 'UERG' }) });
    await act(async () => {});
    expect(feuille().getAttribute('data-source')).toBe('a4-proportionnel');
    expect(screen.queryByRole('status')).toBeNull();
  });
});
