// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { configurerMagasin } from '../magasin/store-base';
import { lireStructureStockee } from '../magasin/store-parametres';
import { journalBrut, nouveauMagasin } from '../magasin/store-test-outils';
import { EcranParametres } from './EcranParametres';
import { imageEnPng } from './image-png';
import { structureParDefaut, type Structure } from '../domaine/structure';

// The canvas conversion runs in the browser tests; here it answers a fixed PNG.
vi.mock('./image-png', () => ({ imageEnPng: vi.fn() }));
const PNG_CONVERTI = 'data:image/png;base64,iVBORw0KGgo=';

beforeEach(() => {
  vi.mocked(imageEnPng).mockResolvedValue(PNG_CONVERTI);
  nouveauMagasin();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  configurerMagasin();
  vi.restoreAllMocks();
});

let courante: Structure;
function Hote({ initiale }: { initiale: Structure }) {
  const [s, setS] = useState(initiale);
  const surStructure = (suivante: Structure) => {
    courante = suivante;
    setS(suivante);
  };
  return <EcranParametres structure={s} utilisateur="Patron" surStructure={surStructure} />;
}

function afficher(valeurs: Partial<Structure> = {}) {
  render(<Hote initiale={{ ...structureParDefaut(), ...valeurs }} />);
}

const champ = (id: string) => screen.getByTestId(id) as HTMLInputElement;
const message = () =>
  screen.findByTestId('message-parametres').then((m) => m.firstChild?.textContent);
const PNG = new File([new Uint8Array([137, 80, 78, 71])], 's.png', { type: 'image/png' });

async function importer(cle: string, fichier: File) {
  await act(async () => {
    fireEvent.change(champ(`importer-${cle}`), { target: { files: [fichier] } });
  });
}

describe('EcranParametres', () => {
  it('applies the country values over a custom header text; typing is current, saving stores', async () => {
    afficher({ mentionsDroite: 'Texte perso' });
    fireEvent.change(champ('parametres-pays'), { target: { value: 'SN' } });
    expect(champ('parametres-mentions').value).toBe('Sénégal\nDevise : FCFA (XOF)');
    fireEvent.change(champ('parametres-entreprise'), { target: { value: '' } });
    expect(courante).toMatchObject({ paysCode: 'SN', devise: 'FCFA', nomOrganisme: '' });
    expect((await lireStructureStockee()).paysCode).toBe('CG');
    fireEvent.click(screen.getByText("Enregistrer l'identité"));
    expect(await message()).toBe('Identité et préférences documentaires enregistrées.');
    expect(await lireStructureStockee()).toEqual(courante);
    expect((await journalBrut()).map((e) => [e.utilisateur, e.action, e.details])).toEqual([
      ['Patron', 'MAJ_PARAMETRES', ''],
    ]);
    fireEvent.click(screen.getByText('Fermer'));
    expect(screen.queryByTestId('message-parametres')).toBeNull();
  });

  it('unticking the logo after typing a new name stores the new name too', async () => {
    afficher({ afficherLogo: true });
    fireEvent.change(champ('parametres-entreprise'), { target: { value: 'Garde Plus' } });
    fireEvent.click(champ('case-logo'));
    await waitFor(async () =>
      expect(await lireStructureStockee()).toMatchObject({
        nomOrganisme: 'Garde Plus',
        afficherLogo: false,
      }),
    );
  });

  it('importing a signature ticks it; back to handwriting unticks signature and stamp, keeps images', async () => {
    afficher({ logoDataUrl: 'data:image/png;base64,AA', afficherLogo: true });
    await importer('signature', PNG);
    expect(await message()).toBe('Visuel importé et activé pour vos documents A4.');
    await waitFor(() => expect(champ('case-signature').checked).toBe(true));
    expect(screen.getByAltText('Aperçu signature').getAttribute('src')).toMatch(
      /^data:image\/png;base64,/,
    );
    expect(champ('importer-signature').value).toBe('');
    await importer('cachet', PNG);
    await waitFor(() => expect(champ('case-cachet').checked).toBe(true));
    fireEvent.click(screen.getByText('Retour au manuscrit'));
    await waitFor(async () =>
      expect(await lireStructureStockee()).toMatchObject({
        apposerSignature: false,
        apposerCachet: false,
        afficherLogo: true,
        logoDataUrl: 'data:image/png;base64,AA',
        signatureDataUrl: expect.stringMatching(/^data:image\/png/),
        cachetDataUrl: expect.stringMatching(/^data:image\/png/),
      }),
    );
    expect(await message()).toBe(
      'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.',
    );
  });

  it('an unreadable image changes nothing', async () => {
    vi.mocked(imageEnPng).mockRejectedValueOnce(new DOMException('decode', 'InvalidStateError'));
    afficher();
    courante = structureParDefaut();
    await importer('logo', PNG);
    expect(await message()).toBe('Impossible de charger ce fichier image.');
    expect(courante.logoDataUrl).toBeUndefined();
    expect(await journalBrut()).toEqual([]);
  });

  it('generates and clears the example records with their messages', async () => {
    afficher();
    fireEvent.click(screen.getByText('Générer des exemples'));
    const cree = await screen.findByText(/^\d+ exemples créés\.$/, {}, { timeout: 15000 });
    const nombre = Number(/^\d+/.exec(cree.textContent ?? '')?.[0]);
    // Nothing goes before the confirmation, which gives the number.
    fireEvent.click(screen.getByText('Effacer les exemples'));
    const question = await screen.findByTestId('question-effacer-exemples');
    expect(question.textContent).toBe(
      `${nombre} fiches d'exemple seront supprimées. Vos fiches réelles sont préservées.`,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(screen.queryByTestId('confirmer-effacer-exemples')).toBeNull();
    fireEvent.click(screen.getByText('Effacer les exemples'));
    fireEvent.click(await screen.findByTestId('btn-confirmer-effacer-exemples'));
    expect(
      await screen.findByText(
        /^\d+ exemples supprimés \(vos fiches réelles sont préservées\)\.$/,
        {},
        { timeout: 15000 },
      ),
    ).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' })).toHaveProperty(
      'disabled',
      true,
    );
  });

  it('applies the density sliders at once and resets them', () => {
    afficher();
    fireEvent.change(champ('affichage-hauteur'), { target: { value: '52' } });
    expect(screen.getByText('Hauteur (52 px)')).toBeTruthy();
    expect(document.documentElement.style.getPropertyValue('--riviro-field-height')).toBe('52px');
    fireEvent.click(screen.getByText('Rétablir les valeurs par défaut'));
    expect(screen.getByText('Hauteur (44 px)')).toBeTruthy();
    expect(screen.getByText('Écart libellé (8 px)')).toBeTruthy();
  });

  it("crossing the compact threshold shows that kind's values and writes a move under its key only", () => {
    const largeur = (px: number) => {
      Object.defineProperty(window, 'innerWidth', { value: px, configurable: true });
      act(() => void window.dispatchEvent(new Event('resize')));
    };
    const stocke = (cle: string) => JSON.parse(localStorage.getItem(cle) ?? 'null');
    try {
      largeur(1280);
      afficher();
      fireEvent.change(champ('affichage-hauteur'), { target: { value: '52' } });
      largeur(390);
      expect(screen.getByText('Hauteur (40 dp)')).toBeTruthy();
      expect(screen.getByText('Écart libellé (2 dp)')).toBeTruthy();
      fireEvent.change(champ('affichage-ecart'), { target: { value: '5' } });
      expect(stocke('riviro-form-affichage-android')).toMatchObject({
        hauteurChampPx: 40,
        espacementLibellePx: 5,
      });
      expect(stocke('riviro-form-affichage')).toMatchObject({
        hauteurChampPx: 52,
        espacementLibellePx: 8,
      });
      largeur(1280);
      expect(screen.getByText('Hauteur (52 px)')).toBeTruthy();
    } finally {
      largeur(1024);
    }
  });

  it('the orientation card reports through the settings message line, not a line of its own', async () => {
    afficher();
    fireEvent.click(screen.getByTestId('orientation-fiche-landscape'));
    expect(await message()).toBe('Orientation des fiches individuelles enregistrée : Paysage.');
    expect(screen.getAllByRole('status')).toHaveLength(1);
  });
});
