// The backup passphrase dialog, shared by export and restore. The passphrase lives only in this
// component's state: it is dropped when the dialog closes.

import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useDialogue } from '../outils/useDialogue';
import type { Progression } from '../magasin/store-masse';
import type { ResumeRestauration } from './sauvegarde';
import { dateCourte } from './sauvegarde-auto-calendrier';
import { phraseSuffisante } from './sauvegarde-chiffrement';
import { MESSAGE_PHRASE_COURTE } from './sauvegarde-enveloppe';
import './ModaleConflitsSync.css';

export type ModeSauvegarde = 'export' | 'import';

/** The dialog's state as the shell keeps it: closed (null), or open in a mode with, to
 * restore, the chosen file's text. */
export type EtatDialogueSauvegarde = { mode: 'export' } | { mode: 'import'; texte: string };

/** What a restore asks before it replaces anything, once the backup is decrypted. */
export interface ConfirmationRestauration {
  resume: ResumeRestauration;
  /** A fresh automatic backup of the current data is made first (its passphrase is set). */
  copieAuto: boolean;
  /** The Wi-Fi sharing is on: it is stopped first, so that nothing is published. */
  partageWifi: boolean;
  /**
   * Keeps the copy (the automatic backup, or an export with the same passphrase when
   * `exporterCopie`), then restores. Resolves when done; rejects with the text to show.
   */
  surConfirmer(options: { exporterCopie: boolean }, progression: Progression): Promise<void>;
}

export interface ProprietesDialogueSauvegarde {
  mode: ModeSauvegarde;
  surFermer(): void;
  /**
   * Runs the export, or opens the backup to restore, with the passphrase. Resolves when done
   * (the owner closes the dialog), or with the restore's confirmation to show; rejects with
   * the text to show, the dialog staying open.
   */
  surValider(phrase: string, progression: Progression): Promise<void | ConfirmationRestauration>;
}

/** The restore's confirmation: the backup's date and, per module, its records beside today's. */
function EtapeConfirmation(p: {
  confirmation: ConfirmationRestauration;
  exporterCopie: boolean;
  surExporterCopie(oui: boolean): void;
  enCours: boolean;
}) {
  const { resume, copieAuto, partageWifi } = p.confirmation;
  return (
    <div data-testid="confirmation-restauration">
      <p data-testid="date-sauvegarde-restauree">
        {resume.exporteLe
          ? `Sauvegarde du ${dateCourte(resume.exporteLe)}.`
          : "Sauvegarde sans date d'export."}
      </p>
      <div className="riviro-conflits-defilement">
        <table className="riviro-table riviro-restauration-table">
          <thead>
            <tr>
              <th scope="col">Module</th>
              <th scope="col">Sauvegarde</th>
              <th scope="col">Aujourd&apos;hui</th>
            </tr>
          </thead>
          <tbody>
            {resume.modules.map((m) => (
              <tr key={m.table} data-testid="ligne-restauration" data-table={m.table}>
                <th scope="row">{m.module}</th>
                <td>{m.sauvegarde === null ? 'absent (inchangé)' : m.sauvegarde}</td>
                <td>{m.actuelles}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p className="riviro-error">
        Les fiches de ces modules seront remplacées par celles de la sauvegarde : ce qui a été créé
        ou modifié depuis sera retiré.
        {resume.structure && " Les paramètres de l'organisation seront aussi remplacés."}
      </p>
      {copieAuto ? (
        <p data-testid="copie-restauration">
          Une sauvegarde automatique des données actuelles sera d&apos;abord enregistrée dans
          « Sauvegardes automatiques ».
        </p>
      ) : (
        <label className="riviro-sauvegarde-choix" data-testid="copie-restauration">
          <input
            type="checkbox"
            data-testid="exporter-copie-restauration"
            checked={p.exporterCopie}
            disabled={p.enCours}
            onChange={(e) => p.surExporterCopie(e.target.checked)}
          />{' '}
          Exporter d&apos;abord une sauvegarde chiffrée des données actuelles (même phrase secrète)
        </label>
      )}
      {partageWifi && (
        <p data-testid="partage-restauration">
          Le partage Wi-Fi sera arrêté avant la restauration : les appareils de l&apos;équipe ne
          recevront les données restaurées que lorsque vous le relancerez.
        </p>
      )}
    </div>
  );
}

const TEXTES = {
  export: { titre: 'Exporter une sauvegarde chiffrée', bouton: 'Chiffrer et enregistrer' },
  import: { titre: 'Restaurer une sauvegarde chiffrée', bouton: 'Déchiffrer et restaurer' },
} as const;

function texteAvancement(
  mode: ModeSauvegarde,
  faites: number,
  total: number,
  confirmee: boolean,
): string {
  if (mode === 'export') return 'Chiffrement et enregistrement en cours…';
  if (total === 0) {
    return confirmee ? 'Copie des données actuelles en cours…' : 'Déchiffrement en cours…';
  }
  return `Restauration en cours : ${faites} / ${total} fiche(s)…`;
}

export function DialogueSauvegarde(p: ProprietesDialogueSauvegarde) {
  const [phrase, setPhrase] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);
  const [avancement, setAvancement] = useState({ faites: 0, total: 0 });
  const [confirmation, setConfirmation] = useState<ConfirmationRestauration | null>(null);
  const [exporterCopie, setExporterCopie] = useState(true);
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
    const progression = (faites: number, total: number) => {
      if (monte.current) setAvancement({ faites, total });
    };
    try {
      if (confirmation) await confirmation.surConfirmer({ exporterCopie }, progression);
      else {
        const suite = await p.surValider(phrase, progression);
        if (suite && monte.current) setConfirmation(suite);
      }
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
        <h2>{confirmation ? 'Confirmer la restauration' : textes.titre}</h2>
        {confirmation ? (
          <EtapeConfirmation
            confirmation={confirmation}
            exporterCopie={exporterCopie}
            surExporterCopie={setExporterCopie}
            enCours={enCours}
          />
        ) : (
          <p>
            Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette
            phrase secrète.
          </p>
        )}
        {!confirmation && (
          <label className="riviro-sauvegarde-champ">
            <span>Phrase secrète *</span>
            <input
              ref={champ}
              type="password"
              autoComplete={p.mode === 'export' ? 'new-password' : 'current-password'}
              placeholder="6 caractères minimum"
              data-testid="phrase-sauvegarde"
              value={phrase}
              disabled={enCours}
              onChange={(e) => {
                setPhrase(e.target.value);
                setErreur('');
              }}
            />
          </label>
        )}
        {enCours && (
          <>
            <progress
              className="riviro-sauvegarde-progression"
              max={avancement.total || undefined}
              value={avancement.total ? avancement.faites : undefined}
            />
            <p role="status" data-testid="avancement-sauvegarde">
              {texteAvancement(p.mode, avancement.faites, avancement.total, confirmation !== null)}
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
            {confirmation ? 'Restaurer' : textes.bouton}
          </button>
        </div>
      </form>
    </div>
  );
}
