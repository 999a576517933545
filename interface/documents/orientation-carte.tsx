// The settings card of default A4 orientations: one full selector per kind of document, the
// message of the last change and the return to the recommendations.

import { useState } from 'react';
import type { OrientationA4 } from './modele';
import {
  libelleCourt,
  lireOrientations,
  memoriserOrientation,
  retablirOrientations,
  type TypeOrientation,
} from './orientation';
import { SelecteurOrientation } from './orientation-selecteur';

interface RangeeOrientation {
  type: TypeOrientation;
  libelle: string;
  message: (orientation: string) => string;
}

export const RANGEES_ORIENTATION: readonly RangeeOrientation[] = [
  {
    type: 'fiche',
    libelle: 'Fiches individuelles',
    message: (o) => `Orientation des fiches individuelles enregistrée : ${o}.`,
  },
  {
    type: 'liste',
    libelle: 'États récapitulatifs & tableaux',
    message: (o) => `Orientation des états récapitulatifs enregistrée : ${o}.`,
  },
  {
    type: 'vierge',
    libelle: 'Fiches vierges terrain (PDF)',
    message: (o) => `Orientation des fiches vierges enregistrée : ${o}.`,
  },
];

export const MESSAGE_ORIENTATIONS_RETABLIES =
  'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).';

/**
 * The card. Inside a screen that has its own message line, `signaler` sends the messages there
 * and the card shows none of its own (one message line per screen).
 */
export function CarteOrientations({
  id,
  signaler,
}: {
  id?: string;
  signaler?: (message: string) => void;
}) {
  const [preferences, setPreferences] = useState(lireOrientations);
  const [propre, setPropre] = useState('');
  const setMessage = signaler ?? setPropre;
  const message = signaler ? '' : propre;

  const changer = (rangee: RangeeOrientation, orientation: OrientationA4) => {
    setPreferences(memoriserOrientation(rangee.type, orientation));
    setMessage(rangee.message(libelleCourt(orientation)));
  };
  const retablir = () => {
    setPreferences(retablirOrientations());
    setMessage(MESSAGE_ORIENTATIONS_RETABLIES);
  };

  return (
    <section
      id={id}
      className="riviro-carte riviro-carte-orientations"
      data-testid="carte-orientations"
    >
      <h2>Orientation par défaut des impressions et exports PDF</h2>
      <p>
        Choisissez l&apos;orientation mémorisée (Portrait ou Paysage) pour vos impressions directes
        et fichiers PDF. Vous pouvez aussi la modifier à tout moment juste avant d&apos;imprimer ou
        d&apos;exporter.
      </p>
      {RANGEES_ORIENTATION.map((rangee) => (
        <div key={rangee.type} className="riviro-orientation-rangee">
          <span className="riviro-orientation-libelle">{rangee.libelle}</span>
          <SelecteurOrientation
            type={rangee.type}
            valeur={preferences[rangee.type]}
            onChanger={(orientation) => changer(rangee, orientation)}
            prefixe={`orientation-${rangee.type}`}
          />
        </div>
      ))}
      <button
        type="button"
        className="riviro-btn"
        data-testid="retablir-orientations"
        onClick={retablir}
      >
        Rétablir les recommandations (Portrait / Paysage)
      </button>
      {message !== '' && (
        <p className="riviro-alert-info" role="status">
          {message}
        </p>
      )}
    </section>
  );
}
