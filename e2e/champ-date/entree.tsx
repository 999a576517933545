// A small page holding one date field on the form grid, for the browser test of the field.
// It shows the value the form receives and counts the Escape presses that reach the window.

import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { moduleParId } from '../../interface/domaine/catalogue';
import { ChampDate } from '../../interface/composants/ChampDate';
import {
  ATTRIBUTS_GRILLE_FORMULAIRE,
  attributsCelluleGrille,
  miseEnPageFormulaire,
} from '../../interface/domaine/mise-en-page';

declare global {
  interface Window {
    riviroEchappements: number;
  }
}

const module1 = moduleParId('module1');
const place = miseEnPageFormulaire(module1?.champs ?? []).find(
  (c) => c.champ.cle === 'date_facture',
);

// The form grid as the style sheet lays it out from 768 px: each field as wide as its share.
const GRILLE = `
  [data-agencement-adaptatif='1'] { display: flex; flex-wrap: wrap; margin: 12px -6px; }
  [data-agencement-adaptatif='1'] > [data-ratio-pct] {
    box-sizing: border-box; flex: 0 0 calc(var(--riviro-ratio) * 100%); padding: 0 6px;
  }
  @media (max-width: 767px) {
    [data-agencement-adaptatif='1'] > [data-ratio-pct] { flex-basis: 100%; }
  }
`;

function PageTest() {
  const [valeur, setValeur] = useState('');
  if (!place) return <p>champ absent</p>;
  return (
    <main style={{ padding: 16, fontFamily: 'system-ui, sans-serif' }}>
      <style>{GRILLE}</style>
      <button type="button" data-testid="ailleurs">
        Ailleurs
      </button>
      <div {...ATTRIBUTS_GRILLE_FORMULAIRE}>
        <ChampDate
          cle={place.champ.cle}
          libelle={place.presentation.libelle}
          infobulle={place.presentation.infobulle}
          obligatoire={place.champ.obligatoire === true}
          valeur={valeur}
          cellule={attributsCelluleGrille(place.disposition)}
          onChange={setValeur}
        />
      </div>
      <p>
        Valeur transmise : <output data-testid="valeur">{valeur}</output>
      </p>
    </main>
  );
}

window.riviroEchappements = 0;
window.addEventListener('keydown', (e) => {
  if (e.key === 'Escape') window.riviroEchappements += 1;
});

const racine = document.getElementById('racine-test');
if (racine) createRoot(racine).render(<PageTest />);
