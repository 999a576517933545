// The join screen of a secondary device: the invitation code tab, then the collaborator login
// (with the first-access personalisation), hashing on the device before anything is sent.

import { useState, type FormEvent, type ReactNode } from 'react';
import { chiffresPin } from '../accounts/securite';
import { APP } from '../domaine/catalogue';
import { connecterCollaborateur, lireSelCollaborateur, rejoindreParCode } from './client';
import { libelleAppareil, type DetectionSecondaire } from './detection';
import {
  MESSAGES_REJOINDRE as M,
  chiffresCode,
  corpsConnexion,
  messageInvitationValidee,
  verifierApresSel,
  verifierAvantSel,
  type SaisieConnexion,
} from './rejoindre';
import '../accounts/EcranInitialisation.css';
import './collaboration.css';

export interface ProprietesEcranRejoindre {
  detection: DetectionSecondaire;
  /** The shell's first message (revocation or logout reason). */
  message: string;
  surConnecte(token: string, compte: unknown, structure: unknown): void;
}

type Onglet = 'invite' | 'connexion';

function appareil(): string {
  return libelleAppareil(globalThis.navigator?.userAgent ?? '');
}

const SAISIE_VIDE: SaisieConnexion = {
  identifiant: '',
  motDePasse: '',
  pin: '',
  nouveauMdp: '',
  confirmationMdp: '',
  nouveauPin: '',
  confirmationPin: '',
};

function Champ(props: { libelle: string; children: ReactNode }) {
  return (
    <label className="riviro-acces-champ">
      <span>{props.libelle}</span>
      {props.children}
    </label>
  );
}

export function EcranRejoindre({ detection, message, surConnecte }: ProprietesEcranRejoindre) {
  const [onglet, setOnglet] = useState<Onglet>('invite');
  const [code, setCode] = useState(() => chiffresCode(detection.inviteParam));
  const [codeValide, setCodeValide] = useState('');
  const [nom, setNom] = useState('');
  const [sel, setSel] = useState('');
  const [aMotDePasse, setAMotDePasse] = useState(true);
  const [premierAcces, setPremierAcces] = useState(false);
  const [saisie, setSaisie] = useState(SAISIE_VIDE);
  const [info, setInfo] = useState('');
  const [erreur, setErreur] = useState(message);
  const [occupe, setOccupe] = useState(false);

  const sousTitre = `${APP.nom} · ${detection.structure_nom || "Réseau Wi-Fi local de l'équipe"}`;

  function changer(champ: keyof SaisieConnexion, valeur: string) {
    setSaisie((s) => ({ ...s, [champ]: valeur }));
  }

  function choisirDirecte() {
    setOnglet('connexion');
    setSel('');
    setCodeValide('');
    setPremierAcces(false);
    setAMotDePasse(true);
  }

  async function validerCode(e: FormEvent) {
    e.preventDefault();
    if (occupe) return;
    const c = code.trim();
    if (!/^\d{6}$/.test(c)) {
      setErreur(M.codeInvalide);
      return;
    }
    setOccupe(true);
    try {
      const r = await rejoindreParCode(c, appareil());
      if (!r) {
        setErreur(M.reseauCode);
        return;
      }
      if (r.ok !== true || typeof r.identifiant !== 'string' || typeof r.sel_hex !== 'string') {
        setErreur(typeof r.erreur === 'string' && r.erreur ? r.erreur : M.codeRefuse);
        return;
      }
      const affiche =
        typeof r.nom_complet === 'string' && r.nom_complet ? r.nom_complet : r.identifiant;
      const premier = r.premier_acces === true;
      setSaisie((s) => ({ ...s, identifiant: String(r.identifiant) }));
      setNom(affiche);
      setSel(String(r.sel_hex));
      setAMotDePasse(r.a_mot_de_passe === true);
      setPremierAcces(premier);
      setCodeValide(c);
      setErreur('');
      setInfo(messageInvitationValidee(affiche, premier));
      setOnglet('connexion');
    } finally {
      setOccupe(false);
    }
  }

  async function connecter(e: FormEvent) {
    e.preventDefault();
    if (occupe) return;
    const avant = verifierAvantSel(saisie);
    if (avant) {
      setErreur(avant);
      return;
    }
    setOccupe(true);
    try {
      let selConnu = sel;
      let drapeaux = { aMotDePasse, premierAcces };
      if (!selConnu) {
        const r = await lireSelCollaborateur(saisie.identifiant);
        if (!r) {
          // No answer at all: the network, not the account.
          setErreur(M.reseauCode);
          return;
        }
        if (r.ok !== true || typeof r.sel_hex !== 'string') {
          setErreur(typeof r.erreur === 'string' && r.erreur ? r.erreur : M.compteIntrouvable);
          return;
        }
        selConnu = r.sel_hex;
        drapeaux = {
          aMotDePasse: r.a_mot_de_passe === true,
          premierAcces: r.premier_acces === true,
        };
        setSel(selConnu);
        setAMotDePasse(drapeaux.aMotDePasse);
        setPremierAcces(drapeaux.premierAcces);
        if (drapeaux.premierAcces && (saisie.nouveauMdp === '' || saisie.nouveauPin === '')) {
          setErreur(M.premierAcces);
          return;
        }
      }
      const apres = verifierApresSel(saisie, drapeaux);
      if (apres) {
        setErreur(apres);
        return;
      }
      setErreur('');
      const corps = await corpsConnexion(saisie, drapeaux, selConnu, codeValide, appareil());
      const r = await connecterCollaborateur(corps);
      if (!r) {
        setErreur(M.reseauConnexion);
        return;
      }
      if (r.ok !== true || typeof r.token !== 'string' || !r.token || !r.compte) {
        setErreur(typeof r.erreur === 'string' && r.erreur ? r.erreur : M.connexionRefusee);
        return;
      }
      surConnecte(r.token, r.compte, r.structure);
    } catch {
      setErreur(M.reseauConnexion);
    } finally {
      setOccupe(false);
    }
  }

  const fige = codeValide !== '';
  return (
    <div className="riviro-acces">
      <div className="riviro-acces-carte ecran-rejoindre" data-testid="ecran-rejoindre-equipe">
        <div className="riviro-acces-entete">
          <h1 className="riviro-acces-titre">
            {onglet === 'invite' ? "Rejoindre l'équipe" : 'Connexion collaborateur'}
          </h1>
          <p className="riviro-acces-sous-titre">{sousTitre}</p>
        </div>
        <div className="riviro-rejoindre-onglets" role="tablist">
          <button
            type="button"
            role="tab"
            aria-selected={onglet === 'invite'}
            className={`riviro-btn${onglet === 'invite' ? ' riviro-btn-principal' : ''}`}
            data-testid="onglet-rejoindre-invite"
            onClick={() => setOnglet('invite')}
          >
            Code d'invitation (15 min)
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={onglet === 'connexion'}
            className={`riviro-btn${onglet === 'connexion' ? ' riviro-btn-principal' : ''}`}
            data-testid="onglet-connexion-directe"
            onClick={choisirDirecte}
          >
            Connexion directe
          </button>
        </div>
        <p
          className="riviro-alert-info"
          data-testid="info-rejoindre"
          aria-live="polite"
          hidden={info === ''}
        >
          {info}
        </p>
        <p
          className="riviro-error"
          role="alert"
          data-testid="erreur-rejoindre"
          hidden={erreur === ''}
        >
          {erreur}
        </p>
        {onglet === 'invite' ? (
          <form data-testid="form-rejoindre-code" noValidate onSubmit={(e) => void validerCode(e)}>
            <p className="riviro-rejoindre-texte">
              Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le
              Propriétaire de l'appareil maître.
            </p>
            <Champ libelle="Code d'invitation à 6 chiffres *">
              <input
                type="text"
                inputMode="numeric"
                autoComplete="one-time-code"
                maxLength={6}
                placeholder="000000"
                data-testid="wifi-input-code"
                value={code}
                onChange={(e) => setCode(chiffresCode(e.target.value))}
              />
            </Champ>
            <button
              type="submit"
              className="riviro-btn riviro-btn-principal riviro-rejoindre-bouton"
              data-testid="btn-verifier-invitation-wifi"
              disabled={occupe}
            >
              {occupe ? 'Vérification en cours...' : "Valider le code d'invitation"}
            </button>
          </form>
        ) : (
          <form
            data-testid="form-connexion-collaborateur"
            noValidate
            onSubmit={(e) => void connecter(e)}
          >
            {nom !== '' && <p className="riviro-rejoindre-texte">Collaborateur : {nom}</p>}
            <Champ libelle="Identifiant collaborateur *">
              <input
                type="text"
                autoComplete="username"
                autoCapitalize="none"
                data-testid="wifi-login-identifiant"
                readOnly={fige}
                value={saisie.identifiant}
                onChange={(e) => {
                  changer('identifiant', e.target.value);
                  if (!fige) setSel('');
                }}
              />
            </Champ>
            {aMotDePasse && (
              <Champ
                libelle={
                  premierAcces
                    ? 'Mot de passe initial (remis par le Propriétaire) *'
                    : 'Mot de passe personnel *'
                }
              >
                <input
                  type="password"
                  autoComplete="current-password"
                  data-testid="wifi-login-mdp"
                  value={saisie.motDePasse}
                  onChange={(e) => changer('motDePasse', e.target.value)}
                />
              </Champ>
            )}
            <Champ
              libelle={
                premierAcces
                  ? 'Code PIN initial à 6 chiffres *'
                  : 'Code PIN personnel à 6 chiffres *'
              }
            >
              <input
                type="password"
                inputMode="numeric"
                maxLength={6}
                placeholder="••••••"
                data-testid="wifi-login-pin"
                value={saisie.pin}
                onChange={(e) => changer('pin', chiffresPin(e.target.value))}
              />
            </Champ>
            {premierAcces && <BlocPremierAcces saisie={saisie} changer={changer} />}
            <button
              type="submit"
              className="riviro-btn riviro-btn-principal riviro-rejoindre-bouton"
              data-testid="btn-connexion-collaborateur-wifi"
              disabled={occupe}
            >
              {occupe
                ? 'Authentification sécurisée...'
                : premierAcces
                  ? "Enregistrer mes accès et ouvrir l'application"
                  : "Se connecter à l'équipe"}
            </button>
          </form>
        )}
      </div>
    </div>
  );
}

function BlocPremierAcces(props: {
  saisie: SaisieConnexion;
  changer(champ: keyof SaisieConnexion, valeur: string): void;
}) {
  const { saisie, changer } = props;
  const pin = (champ: keyof SaisieConnexion, libelle: string, testid: string) => (
    <Champ libelle={libelle}>
      <input
        type="password"
        inputMode="numeric"
        maxLength={6}
        autoComplete="new-password"
        data-testid={testid}
        value={saisie[champ]}
        onChange={(e) => changer(champ, chiffresPin(e.target.value))}
      />
    </Champ>
  );
  return (
    <fieldset
      className="riviro-rejoindre-premier-acces"
      data-testid="bloc-personnalisation-premier-acces"
    >
      <legend>Premier accès — Personnalisation obligatoire</legend>
      <Champ libelle="Nouveau mot de passe personnel (6+ car.) *">
        <input
          type="password"
          autoComplete="new-password"
          data-testid="wifi-new-mdp"
          value={saisie.nouveauMdp}
          onChange={(e) => changer('nouveauMdp', e.target.value)}
        />
      </Champ>
      <Champ libelle="Confirmer le nouveau mot de passe *">
        <input
          type="password"
          autoComplete="new-password"
          data-testid="wifi-new-mdp-confirm"
          value={saisie.confirmationMdp}
          onChange={(e) => changer('confirmationMdp', e.target.value)}
        />
      </Champ>
      {pin('nouveauPin', 'Nouveau PIN (6 chiffres) *', 'wifi-new-pin')}
      {pin('confirmationPin', 'Confirmer le nouveau PIN *', 'wifi-new-pin-confirm')}
    </fieldset>
  );
}
