// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { CLE_ORIENTATIONS } from './orientation';
import { CarteOrientations } from './orientation-carte';
import { SelecteurOrientation } from './orientation-selecteur';

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const presse = (id: string) => screen.getByTestId(id).getAttribute('aria-pressed');

it('les trois rangées mémorisent leur type, annoncent le choix, et le rétablissement revient aux recommandations', () => {
  localStorage.setItem(CLE_ORIENTATIONS, JSON.stringify({ vierge: 'portrait' }));
  render(<CarteOrientations />);
  expect(presse('orientation-fiche-portrait')).toBe('true');
  expect(presse('orientation-liste-landscape')).toBe('true');
  expect(presse('orientation-vierge-portrait')).toBe('true');

  const cas = [
    ['orientation-fiche-landscape', 'Orientation des fiches individuelles enregistrée : Paysage.'],
    ['orientation-liste-portrait', 'Orientation des états récapitulatifs enregistrée : Portrait.'],
    ['orientation-vierge-landscape', 'Orientation des fiches vierges enregistrée : Paysage.'],
  ];
  for (const [bouton, message] of cas) {
    fireEvent.click(screen.getByTestId(bouton));
    expect(screen.getByRole('status').textContent).toBe(message);
    expect(presse(bouton)).toBe('true');
  }
  expect(JSON.parse(localStorage.getItem(CLE_ORIENTATIONS)!)).toEqual({
    fiche: 'landscape',
    liste: 'portrait',
    vierge: 'landscape',
    contrat: 'portrait',
    derniere: 'landscape',
  });

  fireEvent.click(screen.getByText('Rétablir les recommandations (Portrait / Paysage)'));
  expect(screen.getByRole('status').textContent).toBe(
    'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).',
  );
  expect(localStorage.getItem(CLE_ORIENTATIONS)).toBeNull();
  expect(presse('orientation-fiche-portrait')).toBe('true');
  expect(presse('orientation-liste-landscape')).toBe('true');
});

it('le sélecteur complet donne la recommandation du type, le compact non', () => {
  const { rerender } = render(
    <SelecteurOrientation type="liste" valeur="portrait" onChanger={() => {}} />,
  );
  const groupe = screen.getByTestId('orientation-selecteur');
  expect(groupe.getAttribute('aria-label')).toBe('Orientation du document A4 (impression et PDF)');
  expect(groupe.textContent).toBe('Orientation :PortraitPaysage(Recommandé : Paysage)');
  rerender(
    <SelecteurOrientation
      type="fiche"
      valeur="portrait"
      onChanger={() => {}}
      compact
      prefixe="o"
    />,
  );
  expect(screen.getByTestId('o-selecteur').textContent).toBe('Orientation :PortraitPaysage');
});
