import { APP } from '../records/catalogue';

/** The loading line shown while the application boots. */
export function Chargement() {
  return (
    <div className="riviro-chargement" role="status" aria-live="polite">
      Chargement de {APP.nom}...
    </div>
  );
}
