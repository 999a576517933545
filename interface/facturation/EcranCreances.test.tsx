// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { structureParDefaut } from '../domaine/structure';
import { MESSAGE_SECONDAIRE_FACTURATION } from '../domaine/droits-facturation';
import { EcranCreances } from './EcranCreances';
import { facture } from '../domaine/facturation-test-outils';
import { VoletFacture } from './VoletFacture';

afterEach(cleanup);

describe('sur un appareil secondaire, la facturation se lit sans se saisir', () => {
  const f = facture({
    client: 'Banque Alpha',
    total: 300000,
    emission: '01/10/2026',
    echeance: '31/10/2026',
  });

  it('les créances viennent du snapshot, sans relance enregistrée ni délai modifiable', () => {
    render(
      <EcranCreances
        structure={structureParDefaut()}
        utilisateur="Awa"
        role="gestionnaire"
        formation={false}
        secondaire
        tables={{ contrats_gardiennage: [f.fiche] }}
      />,
    );
    expect(
      screen.getByText(MESSAGE_SECONDAIRE_FACTURATION, { collapseWhitespace: false }),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Banque Alpha' }));
    expect(screen.getByTestId('client-total').textContent).toBe('300\u202f000\u00a0FCFA');
    expect(screen.queryByTestId('delai-client')).toBeNull();
    expect(screen.getByText(/Lettre produite sans être enregistrée/)).toBeTruthy();
  });

  it('une facture montre ses montants sans les boutons de règlement et d’avoir', () => {
    render(
      <VoletFacture
        fiche={f.fiche}
        structure={structureParDefaut()}
        utilisateur="Awa"
        peutEncaisser={false}
        raisonLecture={MESSAGE_SECONDAIRE_FACTURATION}
        onModifiee={() => undefined}
      />,
    );
    expect(screen.getByTestId('volet-solde').textContent).toBe('300\u202f000\u00a0FCFA');
    expect(screen.queryByTestId('btn-reglement')).toBeNull();
    expect(screen.queryByTestId('btn-avoir')).toBeNull();
    expect(
      screen.getByText(MESSAGE_SECONDAIRE_FACTURATION, { collapseWhitespace: false }),
    ).toBeTruthy();
  });
});
