// Login (unlock) screen of the main device: account, 6-digit PIN with its dots and status, one
// verification at a time.

import { useState, type FormEvent } from 'react';
import { APP } from '../domaine/catalogue';
import { ajusterSurUneLigne } from '../composants/ajustement';
import type { Compte } from '../domaine/comptes';
import { EnteteAcces } from './initialisation-carte';
import { chiffresPin } from './securite';
import { STATUT_VERROUILLE, marquerSession, verifierDeverrouillage } from './session';
import type { Structure } from '../domaine/structure';
import './EcranInitialisation.css';

export interface ProprietesEcranConnexion {
  comptes: Compte[];
  raison: string;
  structure: Structure;
  surConnecte(compte: Compte): void;
}

const ajusterTitre = (el: HTMLElement) => void ajusterSurUneLigne(el, 14, 20);

export function statutPin(nbChiffres: number, verification: boolean): string {
  if (verification) return 'Vérification sécurisée…';
  if (nbChiffres === 0) return 'Saisissez vos 6 chiffres';
  if (nbChiffres < 6) return `${nbChiffres} / 6 chiffres saisis`;
  return 'PIN complet — prêt à déverrouiller';
}

export function identifiantInitial(comptes: readonly Compte[]): string {
  return (comptes.find((c) => c.actif) ?? comptes[0])?.identifiant ?? '';
}

function ChampCompte(props: { actifs: Compte[]; valeur: string; surChange(v: string): void }) {
  const { actifs, valeur, surChange } = props;
  return (
    <label className="riviro-acces-champ">
      <span>Compte *</span>
      {actifs.length > 1 ? (
        <select
          data-testid="connexion-compte"
          value={valeur}
          onChange={(e) => surChange(e.target.value)}
        >
          {actifs.map((c) => (
            <option key={c.id} value={c.identifiant}>
              {`${c.nom_complet} (${c.identifiant})`}
            </option>
          ))}
        </select>
      ) : (
        <input
          type="text"
          data-testid="connexion-compte"
          autoComplete="username"
          value={valeur}
          onChange={(e) => surChange(e.target.value)}
        />
      )}
    </label>
  );
}

function PointsPin({ n }: { n: number }) {
  return (
    <div className="riviro-pin-points" aria-hidden="true" data-testid="connexion-points">
      {Array.from({ length: 6 }, (_, i) => (
        <span key={i} className={i < n ? 'rempli' : ''} />
      ))}
    </div>
  );
}

export function EcranConnexion({ comptes, raison, surConnecte }: ProprietesEcranConnexion) {
  const actifs = comptes.filter((c) => c.actif);
  const [identifiant, setIdentifiant] = useState(() => identifiantInitial(comptes));
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [verification, setVerification] = useState(false);

  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (verification) return;
    setVerification(true);
    try {
      const r = await verifierDeverrouillage(comptes, identifiant, pin);
      if (r.ok) {
        marquerSession(r.compte.id);
        surConnecte(r.compte);
        return;
      }
      setErreur(r.message);
      if (r.viderPin) setPin('');
    } finally {
      setVerification(false);
    }
  }

  return (
    <main className="riviro-acces">
      <form
        className="riviro-acces-carte ecran-connexion"
        data-testid="ecran-connexion"
        onSubmit={(e) => void soumettre(e)}
        noValidate
      >
        <EnteteAcces
          titre={APP.nom}
          sousTitre={raison || STATUT_VERROUILLE}
          ajusterTitre={ajusterTitre}
          testidSousTitre="connexion-raison"
        />
        <ChampCompte
          actifs={actifs}
          valeur={identifiant}
          surChange={(v) => {
            setIdentifiant(v);
            setErreur('');
          }}
        />
        <label className="riviro-acces-champ">
          <span>Code PIN (6 chiffres) *</span>
          <input
            type="password"
            inputMode="numeric"
            autoComplete="current-password"
            placeholder="••••••"
            data-testid="connexion-pin"
            value={pin}
            onChange={(e) => {
              setPin(chiffresPin(e.target.value));
              setErreur('');
            }}
          />
        </label>
        <PointsPin n={pin.length} />
        <p className="riviro-pin-statut" data-testid="connexion-statut" aria-live="polite">
          {statutPin(pin.length, verification)}
        </p>
        {erreur !== '' && (
          <p className="riviro-error" role="alert" data-testid="connexion-erreur">
            {erreur}
          </p>
        )}
        <button
          type="submit"
          className="riviro-btn riviro-btn-principal riviro-acces-deverrouiller"
          data-testid="connexion-deverrouiller"
          disabled={verification}
        >
          <span className="riviro-icone-cadenas" aria-hidden="true" />
          {verification ? 'Vérification...' : "Déverrouiller l'application"}
        </button>
      </form>
    </main>
  );
}
