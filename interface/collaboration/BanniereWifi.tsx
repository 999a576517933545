// The first banner of a secondary device's frame: connection state, the session account, the
// changes waiting to be sent, and the two buttons.

import { libelleRole } from '../accounts/droits';
import type { EtatSecondaire } from './session-secondaire';
import './collaboration.css';

export interface ProprietesBanniereWifi {
  etat: EtatSecondaire;
  surSynchroniser(): void;
  surDeconnexion(): void;
}

export function BanniereWifi({ etat, surSynchroniser, surDeconnexion }: ProprietesBanniereWifi) {
  const compte = etat.compte;
  return (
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
  );
}
