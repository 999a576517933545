// The choice shown when the record being edited on the owner's device changed underneath the
// form: both versions of every field that differs, and which one to keep.

import { useDialogue } from '../outils/useDialogue';
import type { DefinitionModule } from '../domaine/catalogue';
import type { ValeursFiche } from '../domaine/types';
import {
  MESSAGE_SUPPRESSION_FORMULAIRE,
  champsDifferents,
  messageConflitFormulaire,
} from './conflit-formulaire';

export interface ProprietesDialogueConflitFormulaire {
  module: DefinitionModule;
  /** Null when the record was deleted meanwhile. */
  enregistree: ValeursFiche | null;
  saisie: ValeursFiche;
  versionOuverte: number;
  occupe: boolean;
  surGarderSaisie(): void;
  surGarderEnregistree(): void;
}

function version(f: ValeursFiche): number {
  const v = f.version_enregistrement;
  return typeof v === 'number' ? v : 1;
}

export function DialogueConflitFormulaire(p: ProprietesDialogueConflitFormulaire) {
  const differences = champsDifferents(p.module, p.enregistree, p.saisie);
  // No cancel: the typed text and the stored version are both kept until one is chosen.
  const racine = useDialogue<HTMLDivElement>();
  return (
    <div className="riviro-voile" data-testid="modal-conflit-formulaire" ref={racine}>
      <div
        className="riviro-dialogue"
        role="dialog"
        aria-modal="true"
        aria-label="Fiche modifiée pendant votre saisie"
      >
        <h2>Fiche modifiée pendant votre saisie</h2>
        <p data-testid="message-conflit-formulaire">
          {p.enregistree
            ? messageConflitFormulaire(version(p.enregistree), p.versionOuverte)
            : MESSAGE_SUPPRESSION_FORMULAIRE}
        </p>
        <div className="riviro-sessions-wifi">
          <table data-testid="comparaison-conflit-formulaire">
            <thead>
              <tr>
                <th>Champ</th>
                <th>{p.enregistree ? 'Version enregistrée' : 'Fiche supprimée'}</th>
                <th>Votre saisie</th>
              </tr>
            </thead>
            <tbody>
              {differences.map((d) => (
                <tr key={d.cle}>
                  <td>{d.libelle}</td>
                  <td>{d.enregistree || '—'}</td>
                  <td>{d.saisie || '—'}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="riviro-dialogue-actions">
          <button
            type="button"
            className="riviro-btn"
            data-testid="btn-garder-version-enregistree"
            onClick={p.surGarderEnregistree}
          >
            {p.enregistree ? 'Garder la version enregistrée' : 'Laisser la fiche supprimée'}
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            data-testid="btn-garder-ma-saisie"
            disabled={p.occupe}
            onClick={p.surGarderSaisie}
          >
            Garder ma saisie
          </button>
        </div>
      </div>
    </div>
  );
}
