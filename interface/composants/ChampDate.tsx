// The date entry field of every "date" field of the record form: a masked "JJ/MM/AAAA" input
// checked while typing and validated on leaving, with a calendar panel for direct picking.

import {
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type RefObject,
  type TouchEvent,
} from 'react';
import {
  DELAI_DOUBLE_TAP_MS,
  INITIALES_JOURS,
  NOMS_MOIS,
  PAS_DECENNIE,
  anneesCalendrier,
  aujourdhui,
  borneAnneeCalendrier,
  composerDate,
  grilleMois,
  isoVersDate,
  jourSelectionne,
  masquerDate,
  moisInitialCalendrier,
  segmentDate,
  validerDate,
  validerDateSortie,
  verifierDateSaisie,
  type MoisAffiche,
} from '../domaine/dates';
import type { AttributsCelluleGrille } from '../domaine/mise-en-page';
import './ChampDate.css';

export const EVENEMENT_FERMER_CALENDRIER = 'riviro-back-cal';
const INFOBULLE_CALENDRIER = 'Choisir dans le calendrier (sélection directe année / décennie)';
const ANNEES = anneesCalendrier();

export interface ProprietesChampDate {
  /** Field key: the input is "f-{cle}", test identifier "champ-{cle}". */
  readonly cle: string;
  /** Form label of the field (without the required mark). */
  readonly libelle: string;
  readonly valeur: string;
  readonly obligatoire?: boolean;
  /** Tooltip of the label ("{full label} — {hint}", from the form layout). */
  readonly infobulle?: string;
  /** Message the form set for this field when saving. */
  readonly erreurFormulaire?: string;
  /** Grid place of the field (attributes and custom property read by the style sheet). */
  readonly cellule?: AttributsCelluleGrille;
  readonly onChange: (valeur: string) => void;
}

export function ChampDate(props: ProprietesChampDate) {
  const { cle, libelle, valeur, obligatoire = false, infobulle, erreurFormulaire } = props;
  const { cellule, onChange } = props;
  const [message, setMessage] = useState('');
  const [ouvert, setOuvert] = useState(false);
  const racine = useRef<HTMLDivElement>(null);
  const saisie = useRef<HTMLInputElement>(null);
  const natif = useRef<HTMLInputElement>(null);
  const dernierTap = useRef(0);

  const messageAffiche = message || erreurFormulaire || '';
  const idMessage = `erreur-${cle}`;

  useFermetureCalendrier(ouvert, racine, () => {
    setOuvert(false);
    if (racine.current?.contains(document.activeElement)) saisie.current?.focus();
  });

  const definir = (texte: string, erreur: string) => {
    onChange(texte);
    setMessage(erreur);
  };

  const choisirDate = (texte: string) => {
    const resultat = validerDateSortie(texte, obligatoire);
    definir(texte, resultat.valide ? '' : resultat.erreur);
    setOuvert(false);
    saisie.current?.focus();
  };

  const selectionnerSegment = () => {
    const champ = saisie.current;
    if (!champ) return;
    const { debut, fin } = segmentDate(champ.selectionStart ?? 0);
    champ.setSelectionRange(debut, fin);
  };

  const toucherFin = (e: TouchEvent<HTMLInputElement>) => {
    const maintenant = e.timeStamp || Date.now();
    if (maintenant - dernierTap.current < DELAI_DOUBLE_TAP_MS) {
      e.preventDefault();
      selectionnerSegment();
      dernierTap.current = 0;
    } else {
      dernierTap.current = maintenant;
    }
  };

  const ouvrirSysteme = () => {
    const champ = natif.current;
    if (!champ) return;
    const resultat = validerDate(valeur);
    champ.value = resultat.valide ? resultat.iso : '';
    try {
      champ.showPicker();
    } catch {
      champ.click();
    }
  };

  return (
    <div
      ref={racine}
      className="riviro-champ riviro-champ-date"
      data-profil-largeur={cellule?.['data-profil-largeur']}
      data-ratio-pct={cellule?.['data-ratio-pct']}
      data-ligne-form={cellule?.['data-ligne-form']}
      data-mob-col={cellule?.['data-mob-col']}
      style={cellule?.style as CSSProperties | undefined}
    >
      <label className="riviro-label" htmlFor={`f-${cle}`} title={infobulle}>
        {libelle}
        {obligatoire ? ' *' : ''}
      </label>
      <div className="riviro-date-ligne">
        <input
          ref={saisie}
          id={`f-${cle}`}
          data-testid={`champ-${cle}`}
          className="riviro-input riviro-date-saisie"
          type="text"
          inputMode="numeric"
          maxLength={10}
          autoComplete="off"
          placeholder="JJ/MM/AAAA"
          value={valeur}
          aria-invalid={messageAffiche ? true : undefined}
          aria-describedby={messageAffiche ? idMessage : undefined}
          onChange={(e) => {
            const masque = masquerDate(e.target.value);
            const resultat = verifierDateSaisie(masque, obligatoire);
            definir(masque, resultat.valide ? '' : resultat.erreur);
          }}
          onBlur={() => {
            const resultat = validerDateSortie(valeur, obligatoire);
            setMessage(resultat.valide ? '' : resultat.erreur);
          }}
          onDoubleClick={selectionnerSegment}
          onTouchEnd={toucherFin}
        />
        <button
          type="button"
          className="riviro-date-bouton"
          title={INFOBULLE_CALENDRIER}
          aria-label={`Ouvrir le calendrier pour ${libelle}`}
          aria-haspopup="dialog"
          aria-expanded={ouvert}
          onClick={() => setOuvert((o) => !o)}
        >
          <img src="icones/calendrier.svg" alt="" aria-hidden="true" width={20} height={20} />
        </button>
        <input
          ref={natif}
          className="riviro-date-systeme"
          type="date"
          tabIndex={-1}
          aria-hidden="true"
          onChange={(e) => {
            if (e.target.value) choisirDate(isoVersDate(e.target.value));
          }}
        />
      </div>
      {ouvert && (
        <PanneauCalendrier
          libelle={libelle}
          valeur={valeur}
          onJour={choisirDate}
          onAujourdhui={() => {
            definir(aujourdhui(), '');
            setOuvert(false);
            saisie.current?.focus();
          }}
          onSysteme={ouvrirSysteme}
          onFermer={() => setOuvert(false)}
        />
      )}
      {messageAffiche && (
        <div id={idMessage} className="riviro-error" role="alert">
          {messageAffiche}
        </div>
      )}
    </div>
  );
}

/** Closes the open panel on Escape (which goes no further), an outside press or the back event. */
function useFermetureCalendrier(
  ouvert: boolean,
  racine: RefObject<HTMLDivElement | null>,
  fermer: () => void,
) {
  const fermerRef = useRef(fermer);
  useEffect(() => {
    fermerRef.current = fermer;
  });
  useEffect(() => {
    if (!ouvert) return undefined;
    const touche = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopImmediatePropagation();
      fermerRef.current();
    };
    const pression = (e: PointerEvent) => {
      if (!racine.current?.contains(e.target as Node)) fermerRef.current();
    };
    const retour = () => fermerRef.current();
    window.addEventListener('keydown', touche, true);
    document.addEventListener('pointerdown', pression, true);
    window.addEventListener(EVENEMENT_FERMER_CALENDRIER, retour);
    return () => {
      window.removeEventListener('keydown', touche, true);
      document.removeEventListener('pointerdown', pression, true);
      window.removeEventListener(EVENEMENT_FERMER_CALENDRIER, retour);
    };
  }, [ouvert, racine]);
}

interface ProprietesPanneau {
  readonly libelle: string;
  readonly valeur: string;
  readonly onJour: (date: string) => void;
  readonly onAujourdhui: () => void;
  readonly onSysteme: () => void;
  readonly onFermer: () => void;
}

function PanneauCalendrier(props: ProprietesPanneau) {
  const { libelle, valeur, onJour, onAujourdhui, onSysteme, onFermer } = props;
  const [affiche, setAffiche] = useState<MoisAffiche>(() => moisInitialCalendrier(valeur));
  const { vides, jours } = grilleMois(affiche.mois, affiche.annee);
  const selectionne = jourSelectionne(valeur, affiche);
  const decaler = (pas: number) =>
    setAffiche((a) => ({ ...a, annee: borneAnneeCalendrier(a.annee + pas) }));

  return (
    <div className="riviro-cal-popover" role="dialog" aria-label={`Calendrier ${libelle}`}>
      <div className="riviro-cal-nav">
        <button type="button" title="Reculer de 10 ans" onClick={() => decaler(-PAS_DECENNIE)}>
          -10a
        </button>
        <select
          aria-label="Mois"
          value={affiche.mois}
          onChange={(e) => setAffiche((a) => ({ ...a, mois: Number(e.target.value) }))}
        >
          {NOMS_MOIS.map((nom, i) => (
            <option key={nom} value={i + 1}>
              {nom}
            </option>
          ))}
        </select>
        <select
          aria-label="Année"
          value={affiche.annee}
          onChange={(e) => setAffiche((a) => ({ ...a, annee: Number(e.target.value) }))}
        >
          {ANNEES.map((annee) => (
            <option key={annee} value={annee}>
              {annee}
            </option>
          ))}
        </select>
        <button type="button" title="Avancer de 10 ans" onClick={() => decaler(PAS_DECENNIE)}>
          +10a
        </button>
      </div>
      <div className="riviro-cal-grille">
        {INITIALES_JOURS.map((initiale) => (
          <span key={initiale} className="riviro-cal-entete">
            {initiale}
          </span>
        ))}
        {Array.from({ length: vides }, (_, i) => (
          <span key={`vide-${i}`} className="riviro-cal-vide" />
        ))}
        {Array.from({ length: jours }, (_, i) => i + 1).map((jour) => (
          <button
            key={jour}
            type="button"
            className={
              jour === selectionne ? 'riviro-cal-jour riviro-cal-actif' : 'riviro-cal-jour'
            }
            aria-pressed={jour === selectionne}
            onClick={() => onJour(composerDate(jour, affiche.mois, affiche.annee))}
          >
            {jour}
          </button>
        ))}
      </div>
      <div className="riviro-cal-pied">
        <button type="button" onClick={onAujourdhui}>
          Aujourd&apos;hui
        </button>
        <button type="button" title="Sélecteur système" onClick={onSysteme}>
          Système
        </button>
        <button type="button" onClick={onFermer}>
          Fermer
        </button>
      </div>
    </div>
  );
}
