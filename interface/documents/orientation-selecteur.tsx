// The A4 orientation selector: "Orientation :" then "Portrait" and "Paysage", the chosen one
// highlighted; the full form ends with the recommended orientation of the kind.

import { orientationRecommandee, type OrientationA4 } from './modele';
import { libelleCourt } from './orientation';
import './orientation.css';

export interface ProprietesSelecteurOrientation {
  /** Kind of document whose recommendation the hint gives ("fiche", "liste", "vierge"…). */
  type: string;
  valeur: OrientationA4;
  onChanger: (orientation: OrientationA4) => void;
  compact?: boolean;
  /** Prefix of the test identifiers; "orientation" by default. */
  prefixe?: string;
}

const CHOIX: readonly OrientationA4[] = ['portrait', 'landscape'];

export function SelecteurOrientation({
  type,
  valeur,
  onChanger,
  compact = false,
  prefixe = 'orientation',
}: ProprietesSelecteurOrientation) {
  const classes = compact ? 'riviro-orientation riviro-orientation-compact' : 'riviro-orientation';
  return (
    <div
      role="group"
      aria-label="Orientation du document A4 (impression et PDF)"
      className={classes}
      data-testid={`${prefixe}-selecteur`}
    >
      <span className="riviro-orientation-titre">Orientation :</span>
      {CHOIX.map((orientation) => (
        <button
          key={orientation}
          type="button"
          className={valeur === orientation ? 'riviro-btn riviro-btn-principal' : 'riviro-btn'}
          aria-pressed={valeur === orientation}
          data-testid={`${prefixe}-${orientation}`}
          onClick={() => onChanger(orientation)}
        >
          {libelleCourt(orientation)}
        </button>
      ))}
      {!compact && (
        <span className="riviro-orientation-conseil">
          (Recommandé : {libelleCourt(orientationRecommandee(type))})
        </span>
      )}
    </div>
  );
}
