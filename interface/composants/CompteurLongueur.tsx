// The count of a text field's characters, shown under it as the text nears its limit (the
// browser stops the typing or the paste at the limit itself).

import { texteCompteur } from '../domaine/longueurs';
import './CompteurLongueur.css';

export function CompteurLongueur({ texte, max, id }: { texte: string; max?: number; id?: string }) {
  const compte = texteCompteur(texte.length, max);
  const plein = max !== undefined && texte.length >= max;
  return (
    <div
      id={id}
      className={plein ? 'riviro-compteur riviro-compteur-plein' : 'riviro-compteur'}
      aria-live="polite"
    >
      {compte === '' ? null : plein ? `${compte} (limite atteinte)` : compte}
    </div>
  );
}
