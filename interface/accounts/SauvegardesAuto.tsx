// Automatic backups on screen: the dashboard's line (invitation, last backup, warning) and the
// settings card (passphrase, list of files with their size, "Sauvegarder maintenant",
// "Vérifier").

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { phraseSuffisante } from './sauvegarde-chiffrement';
import { MESSAGE_PHRASE_COURTE } from './sauvegarde-enveloppe';
import {
  choisirPhraseAuto,
  lireCleAuto,
  lireEtatAuto,
  RAISON_ENDOMMAGEE,
  listerSauvegardesAuto,
  sauvegardesAutoDisponibles,
  sauvegarderAutomatiquement,
  suivreSauvegardesAuto,
  verifierSauvegardeAuto,
  type FichierSauvegardeAuto,
  type ResultatVerification,
} from './sauvegarde-auto';
import {
  alerteSauvegardeAuto,
  dateCourte,
  type AlerteSauvegardeAuto,
} from './sauvegarde-auto-calendrier';
import { texteErreur } from '../documents/sorties-outils';
import './SauvegardesAuto.css';

export const TEXTE_INVITATION =
  'Vos données ne sont pas encore sauvegardées automatiquement. Choisissez une phrase secrète pour activer les sauvegardes automatiques.';
export const MESSAGE_PHRASES_DIFFERENTES = 'Les deux phrases ne correspondent pas.';

// Set by the dashboard's button: the settings card shows itself once the screen is open.
let montrerCarte = false;

/** The state the dashboard and the settings show, kept fresh after every attempt. */
function useAlerteSauvegardeAuto(): AlerteSauvegardeAuto | null {
  const [alerte, setAlerte] = useState<AlerteSauvegardeAuto | null>(null);
  useEffect(() => {
    let actif = true;
    const relire = () => {
      Promise.all([lireCleAuto(), lireEtatAuto()]).then(
        ([cle, etat]) => actif && setAlerte(alerteSauvegardeAuto(cle !== null, etat, new Date())),
        () => undefined,
      );
    };
    relire();
    const fin = suivreSauvegardesAuto(relire);
    return () => {
      actif = false;
      fin();
    };
  }, []);
  return alerte;
}

/** The dashboard's line; nothing where automatic backups cannot be made. */
export function BandeauSauvegardeAuto(props: { surParametres?: () => void }) {
  const alerte = useAlerteSauvegardeAuto();
  const ouvrir = props.surParametres;
  const p = {
    surParametres:
      ouvrir &&
      (() => {
        montrerCarte = true;
        ouvrir();
      }),
  };
  if (!sauvegardesAutoDisponibles() || !alerte) return null;
  if (alerte.type === 'a-configurer') {
    return (
      <div
        className="riviro-sauvegarde-auto-bandeau alerte"
        data-testid="bandeau-sauvegarde-auto"
        data-etat="a-configurer"
        role="status"
      >
        <span>{TEXTE_INVITATION}</span>
        {p.surParametres && (
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            onClick={p.surParametres}
          >
            Choisir une phrase secrète
          </button>
        )}
      </div>
    );
  }
  return (
    <div
      className={`riviro-sauvegarde-auto-bandeau ${alerte.type}`}
      data-testid="bandeau-sauvegarde-auto"
      data-etat={alerte.type}
      role="status"
    >
      <span>
        <strong>{alerte.texte}</strong>
        {alerte.type === 'alerte' && (
          <span className="riviro-sauvegarde-auto-raison">{alerte.raison}</span>
        )}
      </span>
      {alerte.type === 'alerte' && p.surParametres && (
        <button
          type="button"
          className="riviro-btn riviro-btn-secondaire"
          onClick={p.surParametres}
        >
          Voir les sauvegardes
        </button>
      )}
    </div>
  );
}

function taille(octets: number): string {
  if (octets < 1000) return `${octets} o`;
  if (octets < 1_000_000) return `${(octets / 1000).toFixed(0)} Ko`;
  return `${(octets / 1_000_000).toFixed(1).replace('.', ',')} Mo`;
}

/** Shown at once beside a file the host found is not a backup: rotation leaves it in place. */
const TEXTE_ILLISIBLE = `Sauvegarde illisible : ${RAISON_ENDOMMAGEE}`;

function texteVerification(r: ResultatVerification): string {
  if (!r.ok) return `Sauvegarde illisible : ${r.raison}`;
  const ecarts = r.modules.filter((m) => m.sauvegarde !== m.base);
  if (ecarts.length === 0) return `Sauvegarde intacte : ${r.fiches} fiches, comme dans la base.`;
  const details = ecarts.map((m) => `${m.module} ${m.sauvegarde} (base : ${m.base})`).join(', ');
  return `Sauvegarde lisible : ${r.fiches} fiches. Écarts avec la base : ${details}.`;
}

function FormulairePhrase(p: { utilisateur: string; changement: boolean; surFin(): void }) {
  const [phrase, setPhrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);

  async function valider(e: FormEvent) {
    e.preventDefault();
    if (enCours) return;
    if (!phraseSuffisante(phrase)) return setErreur(MESSAGE_PHRASE_COURTE);
    if (phrase !== confirmation) return setErreur(MESSAGE_PHRASES_DIFFERENTES);
    setEnCours(true);
    setErreur('');
    try {
      await choisirPhraseAuto(phrase, p.utilisateur);
      setPhrase('');
      setConfirmation('');
      p.surFin();
    } catch (x) {
      setErreur(`Enregistrement impossible : ${messageErreurMagasin(x)}`);
    } finally {
      setEnCours(false);
    }
  }

  return (
    <form
      className="riviro-sauvegarde-auto-phrase"
      onSubmit={(e) => void valider(e)}
      noValidate
      data-testid="formulaire-phrase-auto"
    >
      <p>
        {p.changement
          ? 'Les prochaines sauvegardes utiliseront la nouvelle phrase ; les anciennes gardent la leur.'
          : 'Choisissez une phrase secrète : elle sera demandée pour restaurer. Elle n’est pas enregistrée, seule une clé qui en dérive l’est.'}
      </p>
      <label className="riviro-sauvegarde-champ">
        <span>Phrase secrète *</span>
        <input
          type="password"
          autoComplete="new-password"
          placeholder="6 caractères minimum"
          data-testid="phrase-auto"
          value={phrase}
          disabled={enCours}
          onChange={(e) => {
            setPhrase(e.target.value);
            setErreur('');
          }}
        />
      </label>
      <label className="riviro-sauvegarde-champ">
        <span>Confirmer la phrase *</span>
        <input
          type="password"
          autoComplete="new-password"
          data-testid="phrase-auto-confirmation"
          value={confirmation}
          disabled={enCours}
          onChange={(e) => {
            setConfirmation(e.target.value);
            setErreur('');
          }}
        />
      </label>
      {erreur !== '' && (
        <p className="riviro-error" role="alert" data-testid="erreur-phrase-auto">
          {erreur}
        </p>
      )}
      <div className="riviro-parametres-actions">
        <button
          type="submit"
          className="riviro-btn riviro-btn-principal"
          data-testid="enregistrer-phrase-auto"
          disabled={enCours}
        >
          {enCours ? 'Préparation de la clé…' : 'Enregistrer la phrase'}
        </button>
        {p.changement && (
          <button
            type="button"
            className="riviro-btn riviro-btn-secondaire"
            disabled={enCours}
            onClick={p.surFin}
          >
            Annuler
          </button>
        )}
      </div>
    </form>
  );
}

/** The settings card. */
export function CarteSauvegardesAuto(p: { id: string; utilisateur: string }) {
  const alerte = useAlerteSauvegardeAuto();
  const [fichiers, setFichiers] = useState<FichierSauvegardeAuto[] | null>(null);
  const [erreurListe, setErreurListe] = useState('');
  const [changement, setChangement] = useState(false);
  const [enCours, setEnCours] = useState(false);
  const [message, setMessage] = useState('');
  const [verifications, setVerifications] = useState<Record<string, string>>({});
  const [verifie, setVerifie] = useState<string | null>(null);
  const disponible = sauvegardesAutoDisponibles();
  const carte = useRef<HTMLElement>(null);
  const chargee = alerte !== null;
  useEffect(() => {
    if (!montrerCarte || !chargee) return;
    // Once the card has its content, after the shell's own scroll to the top of the screen.
    const minuteur = setTimeout(() => {
      montrerCarte = false;
      carte.current?.scrollIntoView({ block: 'start' });
    }, 50);
    return () => clearTimeout(minuteur);
  }, [chargee]);

  const relister = useCallback(() => {
    if (!disponible) return;
    listerSauvegardesAuto().then(
      (l) => {
        setFichiers(l);
        setErreurListe('');
      },
      (e: unknown) => setErreurListe(`Liste des sauvegardes illisible : ${texteErreur(e)}`),
    );
  }, [disponible]);
  useEffect(() => {
    relister();
    return suivreSauvegardesAuto(relister);
  }, [relister]);

  async function maintenant() {
    setEnCours(true);
    setMessage('');
    const r = await sauvegarderAutomatiquement('demandee');
    setEnCours(false);
    if (r.etat === 'faite') setMessage(`Sauvegarde enregistrée : ${r.nom} (${r.fiches} fiches).`);
    else if (r.etat === 'echec') setMessage(`Échec de la sauvegarde automatique : ${r.raison}`);
  }

  async function verifier(nom: string) {
    setVerifie(nom);
    const r = await verifierSauvegardeAuto(nom);
    setVerifications((v) => ({ ...v, [nom]: texteVerification(r) }));
    setVerifie(null);
  }

  return (
    <section
      ref={carte}
      id={p.id}
      className="riviro-carte riviro-parametres-carte"
      data-testid="carte-sauvegardes-auto"
    >
      <h2>Sauvegardes automatiques</h2>
      {!disponible ? (
        <p>
          Les sauvegardes automatiques sont faites par l’application de bureau de l’appareil maître.
        </p>
      ) : (
        <>
          <p>
            Chaque jour d’utilisation et à la fermeture, une sauvegarde chiffrée est enregistrée
            dans le dossier « Sauvegardes automatiques » de vos Documents : les 7 derniers jours et
            une par semaine sur 4 semaines.
          </p>
          {alerte && alerte.type !== 'a-configurer' && (
            <p
              className={`riviro-sauvegarde-auto-etat ${alerte.type}`}
              data-testid="etat-sauvegarde-auto"
            >
              <strong>{alerte.texte}</strong>
              {alerte.type === 'alerte' && (
                <span className="riviro-sauvegarde-auto-raison">{alerte.raison}</span>
              )}
            </p>
          )}
          {alerte?.type === 'a-configurer' || changement ? (
            <FormulairePhrase
              utilisateur={p.utilisateur}
              changement={changement}
              surFin={() => setChangement(false)}
            />
          ) : (
            alerte && (
              <div className="riviro-parametres-actions">
                <button
                  type="button"
                  className="riviro-btn riviro-btn-principal"
                  data-testid="sauvegarder-maintenant"
                  disabled={enCours}
                  onClick={() => void maintenant()}
                >
                  {enCours ? 'Sauvegarde en cours…' : 'Sauvegarder maintenant'}
                </button>
                <button
                  type="button"
                  className="riviro-btn riviro-btn-secondaire"
                  data-testid="changer-phrase-auto"
                  disabled={enCours}
                  onClick={() => setChangement(true)}
                >
                  Changer la phrase secrète
                </button>
              </div>
            )
          )}
          {message !== '' && (
            <p className="riviro-alert-info" role="status" data-testid="message-sauvegarde-auto">
              {message}
            </p>
          )}
          {erreurListe !== '' && <p className="riviro-error">{erreurListe}</p>}
          {fichiers && fichiers.length > 0 && (
            <ul className="riviro-sauvegarde-auto-liste" data-testid="liste-sauvegardes-auto">
              {fichiers.map((f) => (
                <li key={f.nom} data-testid="sauvegarde-auto" data-nom={f.nom}>
                  <span className="riviro-sauvegarde-auto-date">
                    {dateCourte(f.date.toISOString())}
                  </span>
                  <span className="riviro-sauvegarde-auto-taille">{taille(f.taille)}</span>
                  <button
                    type="button"
                    className="riviro-btn riviro-btn-secondaire"
                    disabled={verifie !== null || alerte?.type === 'a-configurer'}
                    onClick={() => void verifier(f.nom)}
                  >
                    {verifie === f.nom ? 'Vérification…' : 'Vérifier'}
                  </button>
                  {(verifications[f.nom] ?? (f.enveloppe ? null : TEXTE_ILLISIBLE)) && (
                    <p
                      className="riviro-sauvegarde-auto-verification"
                      role="status"
                      data-testid="verification-sauvegarde-auto"
                    >
                      {verifications[f.nom] ?? TEXTE_ILLISIBLE}
                    </p>
                  )}
                </li>
              ))}
            </ul>
          )}
          {fichiers && fichiers.length === 0 && (
            <p>Aucune sauvegarde automatique dans le dossier pour le moment.</p>
          )}
        </>
      )}
    </section>
  );
}
