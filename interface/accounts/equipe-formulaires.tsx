// The team screen's two forms: creating a collaborator with its invitation, and checking an
// invitation code typed on this device. Each keeps its own fields; the screen runs the action
// and says whether the fields are to be emptied.

import { useState, type FormEvent } from 'react';
import { chiffresCode, type SaisieCollaborateur } from '../domaine/collaborateurs';
import { ROLES_COLLABORATEUR, ROLE_COLLABORATEUR_DEFAUT } from '../domaine/droits';
import { chiffresPin } from './securite';

export const WIFI_EQUIPE_DEFAUT = 'Wi-Fi Équipe';

function Champ(p: {
  libelle: string;
  testid: string;
  valeur: string;
  surChange(valeur: string): void;
  type?: 'text' | 'password' | 'tel';
  placeholder?: string;
  mode?: 'numeric' | 'tel';
  autoComplete?: string;
  large?: boolean;
}) {
  return (
    <label className={`riviro-equipe-champ${p.large ? ' riviro-equipe-champ-large' : ''}`}>
      <span>{p.libelle}</span>
      <input
        type={p.type ?? 'text'}
        data-testid={p.testid}
        value={p.valeur}
        placeholder={p.placeholder}
        inputMode={p.mode}
        autoComplete={p.autoComplete ?? 'off'}
        onChange={(e) => p.surChange(e.target.value)}
      />
    </label>
  );
}

export function FormulaireCollaborateur(p: {
  /** Default content of the WhatsApp number: the country's dialling prefix and a space. */
  prefixeTelephone: string;
  wifi: string;
  surWifi(wifi: string): void;
  occupe: boolean;
  /** Runs the creation; true empties the name, identifier, password and PIN. */
  surCreer(saisie: SaisieCollaborateur): Promise<boolean>;
}) {
  const [nom, setNom] = useState('');
  const [identifiant, setIdentifiant] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [pin, setPin] = useState('');
  const [role, setRole] = useState<string>(ROLE_COLLABORATEUR_DEFAUT);
  const [telephone, setTelephone] = useState(p.prefixeTelephone);

  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (p.occupe) return;
    const saisie = {
      nom_complet: nom,
      identifiant,
      mot_de_passe: motDePasse,
      pin,
      role,
      telephone_whatsapp: telephone,
    };
    if (await p.surCreer(saisie)) {
      setNom('');
      setIdentifiant('');
      setMotDePasse('');
      setPin('');
      // The next collaborator's number starts again from the prefix, never the previous one's.
      setTelephone(p.prefixeTelephone);
    }
  }

  return (
    <form
      className="riviro-carte riviro-equipe-carte"
      aria-labelledby="titre-creer-collaborateur"
      onSubmit={soumettre}
      noValidate
    >
      <h2 id="titre-creer-collaborateur">
        Créer un collaborateur &amp; générer son invitation (15 min)
      </h2>
      <div className="riviro-equipe-grille">
        <Champ libelle="Nom complet *" testid="equipe-nom" valeur={nom} surChange={setNom} />
        <Champ
          libelle="Identifiant *"
          testid="equipe-identifiant"
          valeur={identifiant}
          surChange={setIdentifiant}
        />
        <Champ
          libelle="Mot de passe *"
          testid="equipe-mot-de-passe"
          type="password"
          placeholder="6 caractères min."
          autoComplete="new-password"
          valeur={motDePasse}
          surChange={setMotDePasse}
        />
        <Champ
          libelle="PIN (6 chiffres) *"
          testid="equipe-pin"
          type="password"
          mode="numeric"
          autoComplete="new-password"
          valeur={pin}
          surChange={(v) => setPin(chiffresPin(v))}
        />
        <label className="riviro-equipe-champ riviro-equipe-champ-large">
          <span>Rôle</span>
          <select data-testid="equipe-role" value={role} onChange={(e) => setRole(e.target.value)}>
            {ROLES_COLLABORATEUR.map((r) => (
              <option key={r.role} value={r.role}>
                {r.libelle}
              </option>
            ))}
          </select>
        </label>
        <Champ
          libelle="N° WhatsApp"
          testid="equipe-whatsapp"
          type="tel"
          mode="tel"
          valeur={telephone}
          surChange={setTelephone}
        />
        <Champ libelle="Nom Wi-Fi" testid="equipe-wifi" valeur={p.wifi} surChange={p.surWifi} />
      </div>
      <button
        type="submit"
        className="riviro-btn riviro-btn-principal"
        data-testid="btn-creer-collaborateur"
        disabled={p.occupe}
        aria-busy={p.occupe}
      >
        Créer collaborateur &amp; invitation 15 min
      </button>
    </form>
  );
}

export function FormulaireCode(p: {
  occupe: boolean;
  /** Runs the check; true empties the field. */
  surValider(code: string): Promise<boolean>;
}) {
  const [code, setCode] = useState('');
  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (p.occupe) return;
    if (await p.surValider(code)) setCode('');
  }
  return (
    <form
      className="riviro-carte riviro-equipe-carte"
      aria-labelledby="titre-verifier-code"
      onSubmit={soumettre}
      noValidate
    >
      <h2 id="titre-verifier-code">Vérifier un code d&apos;invitation (15 minutes)</h2>
      <div className="riviro-equipe-ligne-code">
        <input
          type="text"
          inputMode="numeric"
          autoComplete="one-time-code"
          aria-label="Code d'invitation"
          data-testid="equipe-code"
          placeholder="Code à 6 chiffres"
          value={code}
          onChange={(e) => setCode(chiffresCode(e.target.value))}
        />
        <button
          type="submit"
          className="riviro-btn riviro-btn-principal"
          data-testid="btn-valider-invitation"
          disabled={p.occupe}
        >
          Valider l&apos;invitation
        </button>
      </div>
    </form>
  );
}
