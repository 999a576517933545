// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { BarreAlignement } from './BarreAlignement';
import {
  CLE_STOCKAGE_REGLAGES,
  ID_ENTETE,
  reglagesParDefaut,
  type ReglagesTableau,
} from './reglages-tableau';
import {
  infobulleEntete,
  libelleBoutonAlignement,
  libelleCible,
  porteeDeCible,
  type CibleAlignement,
  type PorteeAlignement,
} from './reglages-tableau-barre';
import { lireReglagesTableau } from './reglages-tableau-stockage';

const ENTETE: CibleAlignement = {
  idFiche: ID_ENTETE,
  cleColonne: 'nom_client',
  typeChamp: 'texte',
  libelleColonne: 'Client',
};
const CELLULE: CibleAlignement = { ...ENTETE, idFiche: 'f1', ligne: 3 };

let dernier: ReglagesTableau = reglagesParDefaut();

function Banc(props: { cible: CibleAlignement | null }) {
  const [reglages, setReglages] = useState(reglagesParDefaut());
  const [portee, setPortee] = useState<PorteeAlignement>(
    props.cible ? porteeDeCible(props.cible) : 'cellule',
  );
  return (
    <>
      <span data-testid="bouton">{libelleBoutonAlignement(reglages)}</span>
      <BarreAlignement
        idModule="module1"
        reglages={reglages}
        cible={props.cible}
        portee={portee}
        onPortee={setPortee}
        onReglages={(r) => {
          dernier = r;
          setReglages(r);
        }}
      />
    </>
  );
}

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe('texts', () => {
  it.each([
    [null, 'Cliquez sur une cellule du tableau'],
    [ENTETE, 'En-tête · Client'],
    [CELLULE, 'Ligne 3 · Client'],
  ])('target %j reads "%s"', (cible, texte) => {
    expect(libelleCible(cible)).toBe(texte);
  });

  it('heading tooltip follows the mode', () => {
    expect(infobulleEntete(true)).toBe('Cliquer pour aligner cette colonne');
    expect(infobulleEntete(false)).toBe('Cliquer pour trier (double-clic pour aligner)');
  });
});

describe('toolbar', () => {
  it('without a target: horizontal and vertical disabled, "Marges" sets the density', () => {
    render(<Banc cible={null} />);
    expect(screen.getByTestId('alignement-h-left')).toHaveProperty('disabled', true);
    expect(screen.getByTestId('alignement-v-middle')).toHaveProperty('disabled', true);
    expect(screen.getByTestId('alignement-h-left').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByTestId('alignement-pad-confort'));
    expect(dernier.densiteGlobale).toBe('confort');
    expect(lireReglagesTableau('module1').densiteGlobale).toBe('confort');
    expect(screen.getByTestId('alignement-pad-confort').getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByTestId('bouton').textContent).toBe('Alignement (1)');
  });

  it('a heading target acts on its column; scope "Cellule" on the heading cell', () => {
    render(<Banc cible={ENTETE} />);
    expect(screen.getByTestId('alignement-portee-colonne').getAttribute('aria-pressed')).toBe(
      'true',
    );
    fireEvent.click(screen.getByTestId('alignement-h-right'));
    expect(dernier.colonnes).toEqual({ nom_client: { h: 'right' } });
    expect(screen.getByTestId('alignement-h-right').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByTestId('alignement-portee-cellule'));
    fireEvent.click(screen.getByTestId('alignement-v-bottom'));
    expect(dernier.cellules).toEqual({ '__header__::nom_client': { v: 'bottom' } });
  });

  it('a body cell acts on its own entry; "Réinitialiser" brings the count back to 0', () => {
    render(<Banc cible={CELLULE} />);
    fireEvent.click(screen.getByTestId('alignement-h-center'));
    fireEvent.click(screen.getByTestId('alignement-pad-compact'));
    expect(dernier.cellules).toEqual({ 'f1::nom_client': { h: 'center', pad: 'compact' } });
    expect(screen.getByTestId('bouton').textContent).toBe('Alignement (1)');
    fireEvent.click(screen.getByText('Réinitialiser'));
    expect(screen.getByTestId('bouton').textContent).toBe('Alignement');
    expect(JSON.parse(localStorage.getItem(CLE_STOCKAGE_REGLAGES)!)).toEqual({
      module1: reglagesParDefaut(),
    });
  });
});
