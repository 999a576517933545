// The backup passphrase dialog, shared by export and restore. The passphrase lives only in this
// component's state: it is dropped when the dialog closes.

import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useDialogue } from '../outils/useDialogue';
import type { Progression } from '../records/store-masse';
import { phraseSuffisante } from './sauvegarde-chiffrement';
import { MESSAGE_PHRASE_COURTE } from './sauvegarde-enveloppe';
import './ModaleConflitsSync.css';

export type ModeSauvegarde = 'export' | 'import';

/** The dialog's state as the shell keeps it: closed (null), or open in a mode with, to
 * restore, the chosen file's text. */
export type EtatDialogueSauvegarde = { mode: 'export' } | { mode: 'import'; texte: string };

export interface ProprietesDialogueSauvegarde {
  mode: ModeSauvegarde;
  surFermer(): void;
  /**
   * Runs the export or the restore with the passphrase. Resolves when done (the owner closes
   * the dialog); rejects with the text to show, the dialog staying open.
   */
  surValider(phrase: string, progression: Progression): Promise<void>;
}

const TEXTES = {
  export: { titre: 'Exporter une sauvegarde chiffrée', bouton: 'Chiffrer et enregistrer' },
  import: { titre: 'Restaurer une sauvegarde chiffrée', bouton: 'Déchiffrer et restaurer' },
} as const;

function texteAvancement(mode: ModeSauvegarde, faites: number, total: number): string {
  if (mode === 'export') return 'Chiffrement et enregistrement en cours…';
  if (total === 0) return 'Déchiffrement en cours…';
  return `Restauration en cours : ${faites} / ${total} fiche(s)…`;
}

export function DialogueSauvegarde(p: ProprietesDialogueSauvegarde) {
  const [phrase, setPhrase] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);
  const [avancement, setAvancement] = useState({ faites: 0, total: 0 });
  const champ = useRef<HTMLInputElement>(null);
  const monte = useRef(true);
  const textes = TEXTES[p.mode];
  const racine = useDialogue<HTMLDivElement>(() => {
    if (!enCours) p.surFermer();
  });

  useEffect(() => {
    monte.current = true;
    champ.current?.focus();
    return () => {
      monte.current = false;
    };
  }, []);

  async function valider(e: FormEvent) {
    e.preventDefault();
    if (enCours) return;
    if (!phraseSuffisante(phrase)) {
      setErreur(MESSAGE_PHRASE_COURTE);
      return;
    }
    setEnCours(true);
    setErreur('');
    setAvancement({ faites: 0, total: 0 });
    try {
      await p.surValider(phrase, (faites, total) => {
        if (monte.current) setAvancement({ faites, total });
      });
    } catch (erreurValidation) {
      if (monte.current) {
        setErreur(
          erreurValidation instanceof Error ? erreurValidation.message : String(erreurValidation),
        );
      }
    } finally {
      if (monte.current) setEnCours(false);
    }
  }

  return (
    <div className="riviro-voile" data-testid="voile-sauvegarde" ref={racine}>
      <form
        className="riviro-dialogue"
        role="dialog"
        aria-modal="true"
        aria-label="Sauvegarde chiffrée AES-256-GCM"
        data-testid="dialogue-sauvegarde"
        data-mode={p.mode}
        onSubmit={(e) => void valider(e)}
        noValidate
      >
        <p className="riviro-sauvegarde-etiquette">Sauvegarde chiffrée AES-256-GCM</p>
        <h2>{textes.titre}</h2>
        <p>
          Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette
          phrase secrète.
        </p>
        <label className="riviro-sauvegarde-champ">
          <span>Phrase secrète *</span>
          <input
            ref={champ}
            type="password"
            autoComplete={p.mode === 'export' ? 'new-password' : 'current-password'}
            placeholder="6 caractères minimum"
            data-testid="phrase-sauvegarde"
            value={phrase}
            disabled={enCours}
            onChange={(e) => {
              setPhrase(e.target.value);
              setErreur('');
            }}
          />
        </label>
        {enCours && (
          <>
            <progress
              className="riviro-sauvegarde-progression"
              max={avancement.total || undefined}
              value={avancement.total ? avancement.faites : undefined}
            />
            <p role="status" data-testid="avancement-sauvegarde">
              {texteAvancement(p.mode, avancement.faites, avancement.total)}
            </p>
          </>
        )}
        {erreur !== '' && (
          <p className="riviro-error" role="alert" data-testid="erreur-sauvegarde">
            {erreur}
          </p>
        )}
        <div className="riviro-dialogue-actions">
          <button
            type="button"
            className="riviro-btn riviro-btn-secondaire"
            data-testid="btn-annuler-sauvegarde"
            disabled={enCours}
            onClick={p.surFermer}
          >
            Annuler
          </button>
          <button
            type="submit"
            className="riviro-btn riviro-btn-principal"
            data-testid="btn-valider-sauvegarde"
            disabled={enCours}
          >
            {textes.bouton}
          </button>
        </div>
      </form>
    </div>
  );
}
