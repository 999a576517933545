// "Quitter le formulaire en cours": shown while a navigation waits behind unsaved changes.

import { useDialogue } from '../outils/useDialogue';

export function DialogueModifications(p: { surContinuer(): void; surQuitter(): void }) {
  const racine = useDialogue<HTMLDivElement>(p.surContinuer);
  return (
    <div className="riviro-voile" data-testid="dialogue-modifications" ref={racine}>
      <div
        className="riviro-dialogue"
        role="dialog"
        aria-modal="true"
        aria-label="Quitter le formulaire en cours"
        aria-labelledby="riviro-dialogue-modifs-titre"
      >
        <h2 id="riviro-dialogue-modifs-titre">Modifications non enregistrées</h2>
        <p>
          Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur
          ce formulaire ou quitter sans enregistrer ?
        </p>
        <div className="riviro-dialogue-actions">
          <button
            type="button"
            className="riviro-btn riviro-btn-secondaire"
            data-testid="btn-continuer-saisie"
            onClick={p.surContinuer}
          >
            Continuer la saisie
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-danger"
            data-testid="btn-quitter-sans-enregistrer"
            onClick={p.surQuitter}
          >
            Quitter sans enregistrer
          </button>
        </div>
      </div>
    </div>
  );
}
