// The first banner of a secondary device's frame: connection state, the session account, the
// changes waiting to be sent, and the two buttons; under it, what the device must tell its user
// about the server's address, other accounts' changes waiting here, and the changes the server
// refused, each kept until its author copies or discards it.

import { libelleRole } from '../domaine/droits';
import { moduleParTable } from '../domaine/catalogue';
import { copierTexte } from '../outils/presse-papiers';
import { messageEnAttenteAutre } from './file-hors-ligne';
import type { EtatSecondaire } from './session-secondaire';
import type { ChangementRefuse } from './types';
import './collaboration.css';

export interface ProprietesBanniereWifi {
  etat: EtatSecondaire;
  surSynchroniser(): void;
  surDeconnexion(): void;
  surEcarterRefus(opUuid: string): void;
  /** This account's conflicts hidden by "Reporter", kept on the phone until settled. */
  conflitsReportes?: number;
  surReprendreConflits?(): void;
}

const CHAMPS_TECHNIQUES = new Set([
  'id',
  'op_uuid',
  'cree_le',
  'modifie_le',
  'version_enregistrement',
  'est_exemple',
  'est_formation',
]);

/** What a refused change held, as lines to paste elsewhere: the module, then each field. */
export function texteChangementRefuse(e: ChangementRefuse): string {
  const r = e.requete;
  const module = moduleParTable(r.table);
  const nom = module?.nom ?? r.table;
  if (r.type === 'delete') return `${nom} : suppression de la fiche ${r.id ?? ''}`;
  const record = r.record ?? {};
  const libelles = new Map(module?.champs.map((c) => [c.cle, c.libelle.trim() || c.cle]) ?? []);
  const lignes = Object.entries(record)
    .filter(([cle, v]) => !CHAMPS_TECHNIQUES.has(cle) && v !== null && v !== undefined && v !== '')
    .map(
      ([cle, v]) =>
        `${libelles.get(cle) ?? cle} : ${typeof v === 'string' ? v : JSON.stringify(v)}`,
    );
  return [`${nom} (fiche ${String(record.id ?? '').slice(0, 12)})`, ...lignes].join('\n');
}

function ChangementsRefuses(p: {
  refusees: readonly ChangementRefuse[];
  surEcarter(opUuid: string): void;
}) {
  return (
    <details className="riviro-refus-wifi" data-testid="refus-wifi">
      <summary data-testid="resume-refus-wifi">
        {p.refusees.length} modification(s) non acceptée(s) par l&apos;appareil maître : à copier ou
        à écarter
      </summary>
      <ul>
        {p.refusees.map((e) => (
          <li key={e.requete.op_uuid} data-testid="ligne-refus-wifi">
            <pre>{texteChangementRefuse(e)}</pre>
            <p className="riviro-refus-wifi-raison" data-testid="raison-refus-wifi">
              {e.erreur}
            </p>
            <div className="riviro-refus-wifi-actions">
              <button
                type="button"
                className="riviro-btn"
                data-testid="btn-copier-refus-wifi"
                onClick={() => void copierTexte(texteChangementRefuse(e))}
              >
                Copier
              </button>
              <button
                type="button"
                className="riviro-btn"
                data-testid="btn-ecarter-refus-wifi"
                onClick={() => p.surEcarter(e.requete.op_uuid)}
              >
                Écarter
              </button>
            </div>
          </li>
        ))}
      </ul>
    </details>
  );
}

export function BanniereWifi({
  etat,
  surSynchroniser,
  surDeconnexion,
  surEcarterRefus,
  conflitsReportes = 0,
  surReprendreConflits,
}: ProprietesBanniereWifi) {
  const compte = etat.compte;
  return (
    <div className="riviro-bannieres-wifi">
      <div
        className={`riviro-banniere-wifi ${etat.connecte ? 'connecte' : 'hors-ligne'}`}
        role="status"
        data-testid="banniere-wifi-secondaire"
      >
        <span data-testid="statut-wifi-secondaire">
          {etat.connecte ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'}
          {compte && ` · ${compte.nom_complet || compte.identifiant} (${libelleRole(compte.role)})`}
        </span>
        {etat.enAttente > 0 && (
          <strong data-testid="compteur-brouillons-wifi">
            · {etat.enAttente} opération(s) en attente
          </strong>
        )}
        <button
          type="button"
          className="riviro-btn"
          data-testid="btn-sync-wifi-maintenant"
          onClick={surSynchroniser}
        >
          Synchroniser
        </button>
        <button
          type="button"
          className="riviro-btn"
          data-testid="btn-deconnexion-wifi"
          onClick={surDeconnexion}
        >
          Déconnexion
        </button>
      </div>
      {etat.avisAdresse !== '' && (
        <p className="riviro-avis-wifi" role="alert" data-testid="avis-adresse-wifi">
          {etat.avisAdresse}
        </p>
      )}
      {conflitsReportes > 0 && (
        <p className="riviro-avis-wifi" data-testid="conflits-reportes-wifi">
          {conflitsReportes} conflit(s) de version reporté(s) : votre version reste sur ce téléphone
          jusqu&apos;à votre choix.{' '}
          <button
            type="button"
            className="riviro-btn riviro-btn-petit"
            data-testid="btn-reprendre-conflits-wifi"
            onClick={surReprendreConflits}
          >
            Choisir maintenant
          </button>
        </p>
      )}
      {etat.enAttenteAutres.map((a) => (
        <p className="riviro-avis-wifi" key={a.nom} data-testid="attente-autre-compte-wifi">
          {messageEnAttenteAutre(a.nom, a.n)}
        </p>
      ))}
      {etat.refusees.length > 0 && (
        <ChangementsRefuses refusees={etat.refusees} surEcarter={surEcarterRefus} />
      )}
    </div>
  );
}
