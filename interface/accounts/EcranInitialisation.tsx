// First-run screen of the main device: two steps, the draft kept after every change (never the
// PIN), then the owner's account and the organisation settings.

import { LONGUEURS_IDENTITE } from '../domaine/longueurs';
import { useEffect, useState, type FormEvent } from 'react';
import { APP } from '../domaine/catalogue';
import { PAYS, libellePays } from '../domaine/pays';
import type { Compte } from '../domaine/comptes';
import { ChampTexte, EnteteAcces } from './initialisation-carte';
import {
  chargerBrouillon,
  sauverBrouillon,
  verifierInitialisation,
  type BrouillonInitialisation,
} from './initialisation';
import { terminerInitialisation } from './initialisation-terminer';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { useActionUnique } from '../outils/useActionUnique';
import { chiffresPin } from './securite';
import type { Structure } from '../domaine/structure';
import './EcranInitialisation.css';

export interface ProprietesEcranInitialisation {
  surTerminee(compte: Compte, structure: Structure): void;
}

type Modifier = <K extends keyof BrouillonInitialisation>(
  cle: K,
  valeur: BrouillonInitialisation[K],
) => void;

function EtapeIdentite(props: {
  b: BrouillonInitialisation;
  pin: string;
  surPin(pin: string): void;
  modifier: Modifier;
}) {
  const { b, modifier } = props;
  return (
    <>
      <ChampTexte
        libelle="Identifiant du Propriétaire *"
        testid="init-identifiant"
        valeur={b.identifiant}
        surChange={(v) => modifier('identifiant', v)}
        autoComplete="username"
      />
      <label className="riviro-acces-champ">
        <span>Code PIN personnel (6 chiffres) *</span>
        <input
          type="password"
          inputMode="numeric"
          autoComplete="new-password"
          data-testid="init-pin"
          value={props.pin}
          onChange={(e) => props.surPin(chiffresPin(e.target.value))}
        />
      </label>
      <label className="riviro-acces-champ">
        <span>Pays et devise (CFA / RDC hors ligne) *</span>
        <select
          data-testid="init-pays"
          value={b.paysCode}
          onChange={(e) => modifier('paysCode', e.target.value)}
        >
          {PAYS.map((p) => (
            <option key={p.code} value={p.code}>
              {libellePays(p)}
            </option>
          ))}
        </select>
      </label>
    </>
  );
}

function EtapeStructure({ b, modifier }: { b: BrouillonInitialisation; modifier: Modifier }) {
  return (
    <>
      <div className="riviro-acces-ligne">
        <ChampTexte
          libelle="Nom de votre structure"
          testid="init-nom-structure"
          max={LONGUEURS_IDENTITE.nomOrganisme}
          part={65}
          valeur={b.nomOrganisme}
          surChange={(v) => modifier('nomOrganisme', v)}
        />
        <ChampTexte
          libelle="Ville de signature"
          testid="init-ville"
          max={LONGUEURS_IDENTITE.villeSignature}
          part={35}
          valeur={b.villeSignature}
          surChange={(v) => modifier('villeSignature', v)}
        />
      </div>
      <div className="riviro-acces-ligne">
        <ChampTexte
          libelle="Nom complet du signataire"
          testid="init-signataire"
          max={LONGUEURS_IDENTITE.signataireNom}
          part={60}
          valeur={b.signataireNom}
          surChange={(v) => modifier('signataireNom', v)}
        />
        <ChampTexte
          libelle="Fonction du signataire"
          testid="init-fonction"
          max={LONGUEURS_IDENTITE.signataireFonction}
          part={40}
          valeur={b.signataireFonction}
          surChange={(v) => modifier('signataireFonction', v)}
        />
      </div>
    </>
  );
}

export function EcranInitialisation({ surTerminee }: ProprietesEcranInitialisation) {
  const [brouillon, setBrouillon] = useState(chargerBrouillon);
  const [pin, setPinSaisi] = useState('');
  const [erreur, setErreur] = useState('');
  // The field to focus once step 1 shows again with the message about it.
  const [aCorriger, setACorriger] = useState<{ champ: 'identifiant' | 'pin' } | null>(null);

  useEffect(() => {
    if (aCorriger)
      document.querySelector<HTMLElement>(`[data-testid="init-${aCorriger.champ}"]`)?.focus();
  }, [aCorriger]);

  // A message about what the user just corrected must not outlive the correction.
  const changer = (suivant: BrouillonInitialisation) => {
    setBrouillon(suivant);
    sauverBrouillon(suivant);
    setErreur('');
  };
  const setPin = (valeur: string) => {
    setPinSaisi(valeur);
    setErreur('');
  };
  const modifier: Modifier = (cle, valeur) => changer({ ...brouillon, [cle]: valeur });

  const [soumettre, enCours] = useActionUnique(async (e: FormEvent) => {
    e.preventDefault();
    // The identifier and the PIN are asked on step 1 (the PIN is never kept in the draft, so
    // it is empty after a reload on step 2): their errors take the user back there.
    const invalide = verifierInitialisation(brouillon.identifiant, pin);
    if (invalide) {
      if (brouillon.etape !== 1) {
        setBrouillon({ ...brouillon, etape: 1 });
        sauverBrouillon({ ...brouillon, etape: 1 });
      }
      setErreur(invalide);
      setACorriger({ champ: brouillon.identifiant.trim() === '' ? 'identifiant' : 'pin' });
      return;
    }
    try {
      const r = await terminerInitialisation(brouillon, pin);
      if (r.ok) {
        surTerminee(r.compte, r.structure);
        return;
      }
      setErreur(r.message);
    } catch (err) {
      setErreur(`Initialisation impossible : ${messageErreurMagasin(err)}`);
    }
  });

  return (
    <main className="riviro-acces">
      <form
        className="riviro-acces-carte"
        data-testid="ecran-initialisation"
        onSubmit={(e) => void soumettre(e)}
        noValidate
      >
        <EnteteAcces titre={APP.nom} sousTitre="Initialisation de l'appareil maître" />
        <ol className="riviro-acces-etapes" aria-hidden="true">
          <li className={brouillon.etape === 1 ? 'actif' : 'fait'}>1</li>
          <li className={brouillon.etape === 2 ? 'actif' : ''}>2</li>
        </ol>
        {brouillon.etape === 1 ? (
          <EtapeIdentite b={brouillon} pin={pin} surPin={setPin} modifier={modifier} />
        ) : (
          <EtapeStructure b={brouillon} modifier={modifier} />
        )}
        {erreur !== '' && (
          <p className="riviro-error" role="alert" data-testid="init-erreur">
            {erreur}
          </p>
        )}
        <div className="riviro-acces-boutons">
          {brouillon.etape === 1 ? (
            <button
              type="button"
              className="riviro-btn riviro-btn-secondaire"
              data-testid="init-suivant"
              onClick={() => changer({ ...brouillon, etape: 2 })}
            >
              Configurer ma structure
            </button>
          ) : (
            <button
              type="button"
              className="riviro-btn riviro-btn-secondaire"
              data-testid="init-precedent"
              onClick={() => changer({ ...brouillon, etape: 1 })}
            >
              Précédent
            </button>
          )}
          <button
            type="submit"
            className="riviro-btn riviro-btn-principal"
            data-testid="init-creer"
            disabled={enCours}
          >
            Créer le compte et démarrer
          </button>
        </div>
      </form>
    </main>
  );
}
