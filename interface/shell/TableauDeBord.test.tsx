// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Compte } from '../domaine/comptes';
import { appliquerPays, structureParDefaut } from '../domaine/structure';
import { TableauDeBord, type ProprietesTableauDeBord } from './TableauDeBord';

afterEach(cleanup);

const compte: Compte = {
  id: 'c1',
  identifiant: 'Patron',
  nom_affiche: 'Patron',
  nom_complet: 'Awa Diop',
  role: 'gestionnaire',
  sel_hex: '',
  pin_hash_hex: '',
  actif: true,
  cree_le: '',
};

function afficher(p: Partial<ProprietesTableauDeBord> = {}) {
  const props: ProprietesTableauDeBord = {
    structure: { ...appliquerPays(structureParDefaut(), 'SN'), nomOrganisme: 'Vigile Atlantique' },
    compte,
    comptes: { module1: 0, module2: 0, module3: 0, module4: 0, module5: 0 },
    identifiantCourt: 'SEC-0A1B2C3D',
    estSecondaire: false,
    connecte: false,
    peutEcrire: true,
    surModule: vi.fn(),
    surAide: vi.fn(),
    surChargerExemples: vi.fn(() => Promise.resolve()),
    ...p,
  };
  render(<TableauDeBord {...props} />);
  return props;
}

describe('TableauDeBord', () => {
  it('montre l’en-tête, la ligne de session, les indicateurs et les badges', () => {
    afficher({ comptes: { module1: 2, module2: 0, module3: 5, module4: 0, module5: 1 } });
    expect(screen.getByTestId('titre-tableau-de-bord').textContent).toBe(
      'Tableau de bord — Vigile Atlantique',
    );
    expect(screen.getByTestId('ligne-session').textContent).toBe(
      'Sénégal · FCFA · Session : Awa Diop (Gestionnaire)',
    );
    expect(screen.getByTestId('indicateur-total').textContent).toContain('8');
    expect(screen.getByTestId('indicateur-modules').textContent).toContain('5');
    expect(screen.getByTestId('indicateur-appareil').textContent).toBe(
      'ID court appareilSEC-0A1B2C3D',
    );
    expect(screen.getByTestId('compte-module3').textContent).toBe('5');
  });

  it.each([
    ['aucune fiche, appareil maître, écriture', {}, true],
    ['une fiche existe', { comptes: { module4: 1 } }, false],
    ['rôle lecteur', { peutEcrire: false }, false],
    ['appareil secondaire', { estSecondaire: true }, false],
  ])('bouton des exemples : %s', (_, p, visible) => {
    afficher(p);
    expect(screen.queryByText('Charger des exemples (5 modules)') !== null).toBe(visible);
  });

  it('le bouton des exemples génère puis se désactive pendant le chargement', async () => {
    let terminer = () => {};
    const props = afficher({
      surChargerExemples: vi.fn(() => new Promise<void>((r) => (terminer = r))),
    });
    const bouton = screen.getByTestId('btn-charger-exemples') as HTMLButtonElement;
    fireEvent.click(bouton);
    expect(props.surChargerExemples).toHaveBeenCalledOnce();
    expect(bouton.disabled).toBe(true);
    terminer();
    await waitFor(() => expect(bouton.disabled).toBe(false));
  });

  it('sur un appareil secondaire, la dernière carte indique le mode collaborateur', () => {
    afficher({ estSecondaire: true, connecte: true });
    expect(screen.getByTestId('indicateur-appareil').textContent).toBe(
      'Mode collaborateurWi-Fi synchronisé',
    );
  });

  it('les accès rapides ouvrent leur module et le guide ouvre l’aide', () => {
    const props = afficher();
    fireEvent.click(screen.getByTestId('acces-module4'));
    fireEvent.click(screen.getByText('Guide interactif'));
    expect(props.surModule).toHaveBeenCalledWith('module4');
    expect(props.surAide).toHaveBeenCalledOnce();
  });
});
