// The local-network card at the top of the team screen: the server's state and toggle, the alert
// the host may raise, the connected devices with their revoke buttons, and the screen's message
// line. It tells the screen which base address invitation links use: the interface's own address
// while the collaboration server is stopped, the server's once it runs.

import { useEffect, useState } from 'react';
import type { Compte } from '../domaine/comptes';
import { libelleRole, type DroitsRole } from '../domaine/droits';
import { Icone } from '../composants/Icone';
import { adresseInterface } from './adresse-base';
import type { SessionWifi, StatutServeur } from '../serveur-wifi/hote-wifi';
import { MESSAGE_NATIF_SEULEMENT, serveurProprietaire } from '../serveur-wifi/proprietaire';

export const MESSAGE_SERVEUR_NATIF = MESSAGE_NATIF_SEULEMENT;

export interface ProprietesCarteReseauLocal {
  readonly compte: Compte;
  readonly droits: DroitsRole;
  /** The screen's message line. */
  readonly message: string;
  surMessage(message: string): void;
  /** The base address of invitation links, and whether it is the running server's. */
  surUrlBase(urlBase: string, serveurActif: boolean): void;
}

export function useStatutServeur(): StatutServeur {
  const [statut, setStatut] = useState(() => serveurProprietaire.lire());
  useEffect(() => serveurProprietaire.abonner(setStatut), []);
  return statut;
}

function heure(ms: number): string {
  return Number.isFinite(ms) && ms > 0 ? new Date(ms).toLocaleTimeString('fr-FR') : '—';
}

export function CarteReseauLocal(p: ProprietesCarteReseauLocal) {
  const { surUrlBase, surMessage } = p;
  const statut = useStatutServeur();
  const [occupe, setOccupe] = useState(false);
  const actif = statut.actif && statut.url_base !== '';

  // Links point at the running server, or at this interface's own address while it is stopped.
  useEffect(() => {
    if (actif) surUrlBase(statut.url_base, true);
    else surUrlBase(adresseInterface(window.location), false);
  }, [actif, statut.url_base, surUrlBase]);

  async function basculer() {
    if (occupe) return;
    setOccupe(true);
    try {
      const r = await serveurProprietaire.basculer(p.compte.identifiant);
      surMessage(r.message);
    } finally {
      setOccupe(false);
    }
  }

  async function revoquer(session: SessionWifi) {
    surMessage(await serveurProprietaire.revoquer(session, p.compte.identifiant));
  }

  return (
    <section
      className="riviro-carte riviro-equipe-carte"
      aria-labelledby="titre-reseau-local"
      data-testid="carte-reseau-local"
    >
      <div className="riviro-equipe-reseau-entete">
        <h2 id="titre-reseau-local">Partage Wi-Fi local multi-appareils</h2>
        <span
          className={`riviro-equipe-badge ${actif ? 'riviro-equipe-badge-vert' : 'riviro-equipe-badge-gris'}`}
          data-testid="badge-serveur-wifi"
        >
          {actif ? `Actif · ${statut.url_base}` : 'Serveur Wi-Fi arrêté'}
        </span>
      </div>
      <p className="riviro-equipe-texte">
        Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se
        connectent via leur navigateur ou QR Code sur le même réseau Wi-Fi.
      </p>
      {statut.alerte_etat ? (
        <p className="riviro-error" role="alert" data-testid="alerte-serveur-wifi">
          {statut.alerte_etat}
        </p>
      ) : null}
      <div>
        <button
          type="button"
          className={`riviro-btn ${actif ? 'riviro-btn-danger' : 'riviro-btn-principal'}`}
          data-testid="btn-toggle-wifi"
          disabled={occupe}
          aria-busy={occupe}
          onClick={() => void basculer()}
        >
          <Icone nom="equipe" taille={18} />
          {actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
        </button>
      </div>
      {actif && <SessionsWifi sessions={statut.sessions} surRevoquer={revoquer} />}
      <div
        className="riviro-alert-info riviro-equipe-message"
        role="status"
        data-testid="message-equipe"
      >
        {p.message}
      </div>
    </section>
  );
}

// Under 900 px the team screen's table style shows each session as a card, cells named.
const COLONNES_SESSIONS = [
  'Collaborateur',
  'Rôle',
  'Appareil',
  'Dernière activité',
  'Action',
] as const;

function SessionsWifi(props: { sessions: SessionWifi[]; surRevoquer(s: SessionWifi): void }) {
  const { sessions } = props;
  return (
    <div className="riviro-sessions-wifi" data-testid="sessions-wifi">
      <h3>Appareils secondaires connectés ({sessions.length})</h3>
      {sessions.length === 0 ? (
        <p>
          Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et
          partagez-lui son QR Code ou son lien d'invitation (15 min).
        </p>
      ) : (
        <table className="riviro-table riviro-equipe-table">
          <thead>
            <tr>
              {COLONNES_SESSIONS.map((c) => (
                <th key={c} scope="col">
                  {c}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {sessions.map((s) => (
              <tr key={s.token} data-testid="ligne-session-wifi">
                <td data-libelle={COLONNES_SESSIONS[0]}>{`${s.nom_complet} (${s.identifiant})`}</td>
                <td data-libelle={COLONNES_SESSIONS[1]}>{libelleRole(s.role)}</td>
                <td data-libelle={COLONNES_SESSIONS[2]}>{s.device_label}</td>
                <td data-libelle={COLONNES_SESSIONS[3]}>{heure(s.derniere_activite_ms)}</td>
                <td data-libelle={COLONNES_SESSIONS[4]}>
                  <button
                    type="button"
                    className="riviro-btn riviro-btn-danger"
                    data-testid="btn-revoquer-appareil-wifi"
                    onClick={() => props.surRevoquer(s)}
                  >
                    Révoquer cet appareil
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
