// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  enregistrerFichier,
  hotePresent,
  imprimerPdfOuHtml,
  MESSAGE_WHATSAPP_OUVERT,
  ouvrirWhatsApp,
  partagerFichier,
  rendrePagesPdf,
  renduPdfNatifDisponible,
} from './sorties';
import { lienWhatsApp } from './whatsapp';

type Globales = Record<string, unknown>;
const globales = globalThis as unknown as Globales;

function installerBureau(invoke: (commande: string, args: Record<string, unknown>) => unknown) {
  const espion = vi.fn(async (commande: string, args: Record<string, unknown>) =>
    invoke(commande, args),
  );
  globales.__RIVIRO__ = { invoke: espion };
  return espion;
}

function installerMobile(operations: Record<string, (args: Record<string, unknown>) => unknown>) {
  const plugin = Object.fromEntries(
    Object.entries(operations).map(([nom, f]) => [nom, vi.fn(async (a) => f(a))]),
  );
  globales.Capacitor = {
    isNativePlatform: () => true,
    isPluginAvailable: (nom: string) => nom === 'VeveriVazivo',
    Plugins: { VeveriVazivo: plugin },
  };
  return plugin as Record<string, ReturnType<typeof vi.fn>>;
}

const refus = (texte: string) => () => {
  throw new Error(texte);
};

let creerAdresse: ReturnType<typeof vi.fn>;
let ouvrir: ReturnType<typeof vi.fn>;
beforeEach(() => {
  vi.useFakeTimers();
  creerAdresse = vi.fn(() => 'blob:riviro/1');
  URL.createObjectURL = creerAdresse as unknown as typeof URL.createObjectURL;
  URL.revokeObjectURL = vi.fn();
  ouvrir = vi.fn(() => null);
  window.open = ouvrir as unknown as typeof window.open;
  window.print = vi.fn();
});
afterEach(() => {
  delete globales.__RIVIRO__;
  delete globales.Capacitor;
  document.body.innerHTML = '';
  vi.useRealTimers();
});

describe('enregistrerFichier', () => {
  it('passe par la commande du bureau et rend le chemin', async () => {
    const invoke = installerBureau(() => '/home/a/Documents/RIVIRO Securite Privee Pro/f.pdf');
    installerMobile({ saveFile: () => ({ path: '/mobile' }) });
    const resultat = await enregistrerFichier('f.pdf', 'application/pdf', 'QUJD', true);
    expect(invoke).toHaveBeenCalledWith('enregistrer_fichier_local', {
      dossierApp: 'RIVIRO Securite Privee Pro',
      nomFichier: 'f.pdf',
      contenuBase64: 'QUJD',
      ouvrirApres: true,
    });
    expect(resultat).toEqual({
      ok: true,
      chemin: '/home/a/Documents/RIVIRO Securite Privee Pro/f.pdf',
      message: 'Fichier enregistré dans : /home/a/Documents/RIVIRO Securite Privee Pro/f.pdf',
    });
  });

  it('un échec du bureau ne tente ni le mobile ni le téléchargement', async () => {
    installerBureau(() => Promise.reject('Écriture fichier impossible : Permission denied'));
    const mobile = installerMobile({ saveFile: () => ({ path: '/mobile' }) });
    const resultat = await enregistrerFichier('f.pdf', 'application/pdf', 'QUJD');
    expect(resultat).toEqual({
      ok: false,
      message: "Échec d'enregistrement Windows : Écriture fichier impossible : Permission denied",
    });
    expect(mobile.saveFile).not.toHaveBeenCalled();
    expect(creerAdresse).not.toHaveBeenCalled();
  });

  it('sans bureau, le plug-in mobile enregistre dans le dossier de l’application', async () => {
    const mobile = installerMobile({ saveFile: () => ({ path: '/sdcard/Documents/f.csv' }) });
    const resultat = await enregistrerFichier('f.csv', 'text/csv', 'QUJD');
    expect(mobile.saveFile).toHaveBeenCalledWith({
      filename: 'f.csv',
      mimeType: 'text/csv',
      base64: 'QUJD',
      folder: 'RIVIRO Securite Privee Pro',
      openAfter: false,
    });
    expect(resultat.message).toBe('Fichier enregistré dans : /sdcard/Documents/f.csv');
  });

  it.each([
    ['une opération refusée', { saveFile: refus('stockage plein') }, 'stockage plein'],
    ['une opération absente', {}, 'Opération saveFile indisponible'],
  ])('échec mobile sur %s', async (_, operations, erreur) => {
    installerMobile(operations);
    expect(await enregistrerFichier('f.pdf', 'application/pdf', 'QUJD')).toEqual({
      ok: false,
      message: `Échec d'enregistrement Android : ${erreur}`,
    });
    expect(creerAdresse).not.toHaveBeenCalled();
  });

  it('dans un navigateur, télécharge puis libère l’adresse 1500 ms plus tard', async () => {
    const clics: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clics.push(`${this.download}|${this.href}|${this.isConnected}`);
    });
    const resultat = await enregistrerFichier('état.csv', 'text/csv', 'QUJD');
    expect(resultat).toEqual({
      ok: true,
      chemin: 'état.csv',
      message: 'Fichier « état.csv » téléchargé.',
    });
    expect(clics).toEqual(['état.csv|blob:riviro/1|true']);
    expect(document.querySelector('a')).toBeNull();
    const blob = creerAdresse.mock.calls[0][0] as Blob;
    expect([blob.type, blob.size]).toEqual(['text/csv', 3]);
    vi.advanceTimersByTime(1499);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:riviro/1');
  });

  it('un contenu illisible échoue le téléchargement', async () => {
    const resultat = await enregistrerFichier('f.pdf', 'application/pdf', 'QU*D');
    expect(resultat.ok).toBe(false);
    expect(resultat.message).toMatch(/^Échec du téléchargement\u00a0: /);
  });
});

describe('imprimerPdfOuHtml', () => {
  it('le mobile imprime le PDF, avec le libellé court de l’orientation', async () => {
    vi.setSystemTime(1796124461220);
    const mobile = installerMobile({ printPdf: () => undefined });
    expect(await imprimerPdfOuHtml('UERG', '<p>html</p>', 'État', 'landscape')).toEqual({
      ok: true,
      message: "Service d'impression Android ouvert (Paysage).",
    });
    expect(mobile.printPdf).toHaveBeenCalledWith({
      filename: 'print-1796124461220.pdf',
      base64: 'UERG',
      jobName: 'État',
      orientation: 'landscape',
    });
  });

  it("un échec d'impression mobile ne retombe pas sur le cadre caché", async () => {
    installerMobile({ printPdf: refus('aucune imprimante') });
    expect(await imprimerPdfOuHtml('UERG', '<p>html</p>', 'État')).toEqual({
      ok: false,
      message: 'Impression Android impossible : aucune imprimante',
    });
    expect(document.querySelector('iframe')).toBeNull();
  });

  it('ailleurs, imprime le jumeau HTML dans un cadre caché retiré 3000 ms plus tard', async () => {
    installerBureau(() => null);
    const premier = await imprimerPdfOuHtml('UERG', '<p id="jumeau">un</p>', 'État');
    await imprimerPdfOuHtml('UERG', '<p id="jumeau">deux</p>', 'État');
    expect(premier).toEqual({
      ok: true,
      message: "Aperçu d'impression A4 envoyé vers l'imprimante.",
    });
    const cadres = [...document.querySelectorAll('iframe')];
    expect(cadres.map((c) => c.contentDocument?.getElementById('jumeau')?.textContent)).toEqual([
      'un',
      'deux',
    ]);
    expect(cadres[0].style.visibility).toBe('hidden');
    expect(cadres[0].style.width).toBe('0px');
    cadres.forEach((c) => vi.spyOn(c.contentWindow!, 'focus').mockImplementation(() => {}));
    const impressions = cadres.map((c) =>
      vi.spyOn(c.contentWindow!, 'print').mockImplementation(() => {}),
    );
    vi.advanceTimersByTime(179);
    expect(impressions[0]).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(impressions.map((f) => f.mock.calls.length)).toEqual([1, 1]);
    vi.advanceTimersByTime(3000);
    expect(document.querySelectorAll('iframe')).toHaveLength(0);
  });
});

describe('partagerFichier', () => {
  it('le mobile partage avec le titre, sinon le nom du fichier', async () => {
    const mobile = installerMobile({ shareFile: () => undefined, saveFile: refus('inutile') });
    expect(await partagerFichier('f.pdf', 'application/pdf', 'UERG')).toEqual({
      ok: true,
      message: 'Fenêtre de partage Android ouverte.',
    });
    expect(mobile.shareFile).toHaveBeenCalledWith(
      expect.objectContaining({ title: 'f.pdf', folder: 'RIVIRO Securite Privee Pro' }),
    );
    mobile.shareFile.mockRejectedValueOnce('annulé');
    expect(await partagerFichier('f.pdf', 'application/pdf', 'UERG', 'Titre')).toEqual({
      ok: false,
      message: 'Partage Android impossible : annulé',
    });
  });

  it('sans partage mobile, enregistre le fichier', async () => {
    installerBureau(() => '/docs/f.pdf');
    expect(await partagerFichier('f.pdf', 'application/pdf', 'UERG')).toEqual({
      ok: true,
      message: 'Fichier prêt à partager : /docs/f.pdf',
    });
    installerBureau(() => Promise.reject('disque plein'));
    expect(await partagerFichier('f.pdf', 'application/pdf', 'UERG')).toEqual({
      ok: false,
      message: "Échec d'enregistrement Windows : disque plein",
    });
  });
});

describe('ouvrirWhatsApp', () => {
  const url = lienWhatsApp('Bonjour', '+242 06');
  const succes = { ok: true, url, message: MESSAGE_WHATSAPP_OUVERT };

  it('le bureau ouvre le lien, et rien d’autre', async () => {
    const invoke = installerBureau(() => null);
    const mobile = installerMobile({ openWhatsApp: () => undefined });
    expect(await ouvrirWhatsApp('Bonjour', '+242 06')).toEqual(succes);
    expect(invoke).toHaveBeenCalledWith('ouvrir_url_externe', { url });
    expect(mobile.openWhatsApp).not.toHaveBeenCalled();
    expect(ouvrir).not.toHaveBeenCalled();
  });

  it('un échec du bureau puis du mobile retombe sur une nouvelle fenêtre du navigateur', async () => {
    installerBureau(() => Promise.reject('Lien refusé'));
    const mobile = installerMobile({ openWhatsApp: refus('pas de WhatsApp') });
    expect(await ouvrirWhatsApp('Bonjour', '+242 06')).toEqual(succes);
    expect(mobile.openWhatsApp).toHaveBeenCalledWith({ url });
    expect(ouvrir).toHaveBeenCalledWith(url, '_blank', 'noopener,noreferrer');
  });
});

describe('rendu natif des pages', () => {
  it('est indisponible sans plug-in qui le propose', async () => {
    expect(renduPdfNatifDisponible()).toBe(false);
    installerMobile({ saveFile: () => undefined });
    expect(renduPdfNatifDisponible()).toBe(false);
    expect(await rendrePagesPdf('UERG')).toEqual({
      ok: false,
      pages: [],
      message: 'Rendu PDF natif indisponible hors Android.',
    });
  });

  it('garde les pages bien formées et rapporte les échecs', async () => {
    const page = { dataUrl: 'data:image/png;base64,AA', widthPx: 1200, heightPx: 1697 };
    const mobile = installerMobile({ renderPdfPages: () => ({ pages: [page, { dataUrl: 3 }] }) });
    expect(renduPdfNatifDisponible()).toBe(true);
    expect(await rendrePagesPdf('UERG')).toEqual({ ok: true, pages: [page] });
    expect(mobile.renderPdfPages).toHaveBeenCalledWith({ base64: 'UERG', maxWidth: 1200 });
    mobile.renderPdfPages.mockResolvedValueOnce({ pages: 'aucune' });
    expect(await rendrePagesPdf('UERG', 1400)).toEqual({ ok: false, pages: [] });
    mobile.renderPdfPages.mockRejectedValueOnce(new Error('fichier corrompu'));
    expect(await rendrePagesPdf('UERG')).toEqual({
      ok: false,
      pages: [],
      message: 'Échec rendu PDF natif : fichier corrompu',
    });
  });
});

it('hotePresent voit le bureau ou le mobile, pas un shell mobile hors natif', () => {
  expect(hotePresent()).toBe(false);
  globales.Capacitor = { isNativePlatform: () => false, Plugins: { VeveriVazivo: {} } };
  expect(hotePresent()).toBe(false);
  installerMobile({});
  expect(hotePresent()).toBe(true);
  delete globales.Capacitor;
  installerBureau(() => null);
  expect(hotePresent()).toBe(true);
});
