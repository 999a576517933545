// The synchronisation conflict dialog: the first pending conflict, its two versions side by side
// with the differing fields highlighted, and the two resolutions.

import { useState } from 'react';
import { useDialogue } from '../outils/useDialogue';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { Icone } from '../composants/Icone';
import {
  badgeConflit,
  ligneModuleConflit,
  lignesComparaison,
  titreConflits,
  versionComparee,
  type ChoixConflit,
} from './sync-paquet';
import type { ConflitSync } from '../magasin/conflit-sync';
import './ModaleConflitsSync.css';

export interface ProprietesModaleConflits {
  /** Pending conflicts, oldest first; the dialog shows the first. */
  conflits: readonly ConflitSync[];
  /** Settles the first conflict; rejects with an error whose text is shown (it stays first). */
  surResoudre(conflit: ConflitSync, choix: ChoixConflit): Promise<void>;
  /** "Reporter": clears the whole list. */
  surReporter(): void;
  /** The organisation's currency, for the amounts. */
  devise?: string;
}

export function ModaleConflitsSync(p: ProprietesModaleConflits) {
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState('');
  // The conflict whose identical fields are shown (collapsed again for the next one).
  const [identiquesPour, setIdentiquesPour] = useState<string | null>(null);
  const conflit = p.conflits[0];
  const racine = useDialogue<HTMLDivElement>(
    () => {
      if (!enCours) p.surReporter();
    },
    { ouvert: conflit !== undefined },
  );
  if (!conflit) return null;
  // The fields that differ come first; on a small screen the identical ones would push them
  // below the fold, so they wait behind a button (unless nothing differs).
  const toutes = lignesComparaison(conflit, p.devise);
  const differentes = toutes.filter((l) => l.differente);
  const identiques = toutes.filter((l) => !l.differente);
  const lignes = [...differentes, ...identiques];
  const cleConflit = `${conflit.table}|${conflit.id}`;
  const replier = differentes.length > 0 && identiques.length > 0;
  const masquees = replier && identiquesPour !== cleConflit;
  const supprimee = conflit.supprimee !== undefined;
  // This try's failure, else the last one kept with the conflict (before a reload, say).
  const raison =
    erreur || (conflit.raison && !enCours ? `Résolution impossible : ${conflit.raison}` : '');

  async function resoudre(choix: ChoixConflit) {
    if (enCours) return;
    setEnCours(true);
    setErreur('');
    try {
      await p.surResoudre(conflit, choix);
    } catch (e) {
      setErreur(`Résolution impossible : ${messageErreurMagasin(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  return (
    <div className="riviro-voile" data-testid="voile-conflits-sync" ref={racine}>
      <div
        className="riviro-dialogue riviro-conflits"
        id="modal-conflits-sync"
        data-testid="modal-conflits-sync"
        role="dialog"
        aria-modal="true"
        aria-label="Résolution de conflit de synchronisation"
      >
        <div className="riviro-conflits-tete">
          <div>
            <h2 data-testid="titre-conflits">{titreConflits(p.conflits.length)}</h2>
            <p className="riviro-conflits-module">
              <span>{ligneModuleConflit(conflit)}</span>{' '}
              <span className="riviro-conflits-badge" data-testid="badge-conflit">
                {badgeConflit(conflit.source)}
              </span>
            </p>
          </div>
          <button
            type="button"
            className="riviro-btn riviro-btn-secondaire"
            data-testid="btn-reporter-conflits"
            disabled={enCours}
            onClick={p.surReporter}
          >
            <Icone nom="fermer" taille={16} />
            Reporter
          </button>
        </div>
        {supprimee ? (
          <p data-testid="texte-conflit-suppression">
            Cette fiche a été supprimée ici, modifiée sur l&apos;autre appareil après la
            suppression. Gardez-la supprimée ou rétablissez la version de l&apos;autre appareil :
            aucune donnée n&apos;est écrasée silencieusement.
          </p>
        ) : (
          <p>
            Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs
            ci-dessous et choisissez la version à conserver : aucune donnée n&apos;est écrasée
            silencieusement.
          </p>
        )}
        <div className="riviro-conflits-defilement">
          <table className="riviro-table riviro-conflits-table" data-testid="table-conflit">
            <thead>
              <tr>
                <th scope="col">Champ</th>
                <th scope="col">
                  {supprimee
                    ? 'Ma version locale (supprimée)'
                    : `Ma version locale (v${versionComparee(conflit.local)})`}
                </th>
                <th scope="col">Version distante / Maître (v{versionComparee(conflit.distant)})</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((l) => (
                <tr
                  key={l.cle}
                  hidden={masquees && !l.differente}
                  className={l.differente ? 'riviro-conflits-difference' : undefined}
                  data-testid={`ligne-conflit-${l.cle}`}
                  data-difference={l.differente ? 'oui' : 'non'}
                >
                  <th scope="row">{l.libelle}</th>
                  <td>{l.local}</td>
                  <td>{l.distant}</td>
                </tr>
              ))}
            </tbody>
          </table>
          {replier && (
            <button
              type="button"
              className="riviro-btn riviro-btn-petit riviro-conflits-identiques"
              aria-expanded={!masquees}
              data-testid="btn-champs-identiques"
              onClick={() => setIdentiquesPour(masquees ? cleConflit : null)}
            >
              {masquees
                ? `Afficher les champs identiques (${identiques.length})`
                : 'Masquer les champs identiques'}
            </button>
          )}
        </div>
        {conflit.avisStockage && (
          <p className="riviro-error" role="alert" data-testid="avis-stockage-conflit">
            {conflit.avisStockage}
          </p>
        )}
        {raison !== '' && (
          <p className="riviro-error" role="alert" data-testid="erreur-conflit">
            {raison}
          </p>
        )}
        <div className="riviro-dialogue-actions">
          <button
            type="button"
            className="riviro-btn riviro-btn-secondaire"
            data-testid="btn-prendre-distante"
            disabled={enCours}
            onClick={() => void resoudre('distant')}
          >
            {supprimee ? 'Rétablir la fiche' : 'Prendre la version distante'}
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            data-testid="btn-garder-locale"
            disabled={enCours}
            onClick={() => void resoudre('local')}
          >
            {supprimee ? 'Garder supprimée' : 'Garder ma version locale'}
          </button>
        </div>
      </div>
    </div>
  );
}
