// The journal screen: the 80 newest entries, loaded when the screen opens, and the button that
// verifies the whole chain.

import { useEffect, useState } from 'react';
import {
  dernieresEntreesJournal,
  verifierJournal,
  type EntreeJournal,
  type ResultatVerification,
} from '../magasin/journal';
import './JournalEcran.css';

export const ENTREES_AFFICHEES = 80;

const COLONNES = ['Horodatage UTC', 'Utilisateur', 'Action', 'Cible', 'Empreinte'] as const;

export function messageVerification(r: ResultatVerification): string {
  return r.intact
    ? `Chaîne SHA-256 intacte (${r.total} entrées).`
    : `Anomalie détectée à l'index ${r.anomalieIndex}.`;
}

/** "2026-03-01T08:15:30.123Z" shown as "2026-03-01 08:15:30". */
export function horodatageAffiche(horodatage: string): string {
  return String(horodatage).replace('T', ' ').slice(0, 19);
}

function texteErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

function LigneEntree({ entree }: { entree: EntreeJournal }) {
  return (
    <tr>
      <td data-libelle={COLONNES[0]} className="riviro-journal-horodatage">
        {horodatageAffiche(entree.horodatage)}
      </td>
      <td data-libelle={COLONNES[1]}>{entree.utilisateur}</td>
      <td data-libelle={COLONNES[2]}>{entree.action}</td>
      <td data-libelle={COLONNES[3]}>{entree.cible}</td>
      <td data-libelle={COLONNES[4]}>
        <code className="riviro-code">{String(entree.hash_courant).slice(0, 12)}</code>
      </td>
    </tr>
  );
}

export function JournalEcran() {
  const [entrees, setEntrees] = useState<EntreeJournal[]>([]);
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    let actif = true;
    dernieresEntreesJournal(ENTREES_AFFICHEES)
      .then((liste) => actif && setEntrees(liste))
      .catch(
        (e: unknown) => actif && setMessage(`Lecture du journal impossible : ${texteErreur(e)}`),
      );
    return () => {
      actif = false;
    };
  }, []);

  async function verifier() {
    try {
      setMessage(messageVerification(await verifierJournal()));
    } catch (e) {
      setMessage(`Vérification impossible : ${texteErreur(e)}`);
    }
  }

  return (
    <section className="riviro-journal">
      <h2 className="riviro-titre">
        Journal d'audit chaîné <span className="riviro-insecable">(SHA-256)</span>
      </h2>
      {message !== null && (
        <p className="riviro-alert-info" role="status" data-testid="message-journal">
          {message}
        </p>
      )}
      <button
        type="button"
        className="riviro-btn"
        data-testid="verifier-journal"
        onClick={() => void verifier()}
      >
        Vérifier l'intégrité SHA-256
      </button>
      <table className="riviro-table riviro-table-journal" data-testid="table-journal">
        <thead>
          <tr>
            {COLONNES.map((c) => (
              <th key={c}>{c}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {entrees.map((e) => (
            <LigneEntree key={e.id} entree={e} />
          ))}
        </tbody>
      </table>
    </section>
  );
}
