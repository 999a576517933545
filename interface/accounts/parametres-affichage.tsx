// "Affichage" card: form density sliders with their live sample, the backup buttons and the
// example records.

import { useRef, useState } from 'react';
import { useDialogue } from '../outils/useDialogue';
import { chargerExemples, compterExemples, effacerExemples } from '../magasin/store';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import {
  ECART_LIBELLE_MAX,
  ECART_LIBELLE_MIN,
  HAUTEUR_CHAMP_MAX,
  HAUTEUR_CHAMP_MIN,
  appliquerPreferencesAffichage,
  chargerPreferencesAffichage,
  defautsAffichage,
  type ValeursAffichage,
} from '../composants/affichage';
import { useCompact } from '../composants/crochets';
import {
  messageExemplesCrees,
  messageExemplesSupprimes,
  questionEffacerExemples,
} from './parametres';
import { MESSAGE_RESTAURATION_IMPOSSIBLE, texteSiSauvegarde } from './sauvegarde-enveloppe';

export interface ProprietesCarteAffichage {
  id: string;
  utilisateur: string;
  compteId?: string | null;
  signaler(message: string): void;
  /** Called after the example records changed, so that the counts are redone. */
  surRecompter?(): void;
  /** Opens the backup dialog for an export. */
  surExporterSauvegarde?(): void;
  /** Opens the backup dialog to restore the chosen file's text. */
  surRestaurerSauvegarde?(texte: string): void;
}

/** "Restaurer sauvegarde": a file chooser whose text opens the dialog; reset after each choice. */
function BoutonRestaurer(props: { surTexte?(texte: string): void; signaler(m: string): void }) {
  const choix = useRef<HTMLInputElement>(null);
  async function lire(fichier: File | undefined) {
    if (choix.current) choix.current.value = '';
    if (!fichier) return;
    try {
      // What cannot be a backup is refused from its size and opening bytes, unread.
      const texte = await texteSiSauvegarde(fichier);
      if (texte === null) props.signaler(MESSAGE_RESTAURATION_IMPOSSIBLE);
      else props.surTexte?.(texte);
    } catch (e) {
      props.signaler(`Lecture impossible : ${e instanceof Error ? e.message : String(e)}`);
    }
  }
  return (
    <>
      <button
        type="button"
        className="riviro-btn riviro-btn-secondaire"
        data-testid="restaurer-sauvegarde"
        disabled={!props.surTexte}
        onClick={() => choix.current?.click()}
      >
        Restaurer sauvegarde
      </button>
      <input
        ref={choix}
        type="file"
        accept="application/json,.json"
        hidden
        data-testid="fichier-sauvegarde"
        onChange={(e) => void lire(e.target.files?.[0])}
      />
    </>
  );
}

function Curseur(props: {
  libelle: string;
  testid: string;
  min: number;
  max: number;
  valeur: number;
  surChange(v: number): void;
}) {
  return (
    <label className="riviro-parametres-curseur">
      <span>{props.libelle}</span>
      <input
        type="range"
        data-testid={props.testid}
        min={props.min}
        max={props.max}
        step={1}
        value={props.valeur}
        onChange={(e) => props.surChange(Number(e.target.value))}
      />
    </label>
  );
}

/**
 * The sliders of one kind of device. Remounted when the window crosses the compact threshold,
 * so the values shown are those stored for the kind in effect and a move is written under that
 * kind's key with them, never a stale value under the other key.
 */
function Densite({ compteId, compact }: { compteId?: string | null; compact: boolean }) {
  const [valeurs, setValeurs] = useState<ValeursAffichage>(() =>
    chargerPreferencesAffichage(compteId ?? null, compact),
  );
  const appliquer = (v: ValeursAffichage) =>
    setValeurs(appliquerPreferencesAffichage(v, compteId ?? null, undefined, compact));
  const unite = compact ? 'dp' : 'px';
  return (
    <div className="riviro-parametres-densite">
      <Curseur
        libelle={`Hauteur (${valeurs.hauteur} ${unite})`}
        testid="affichage-hauteur"
        min={HAUTEUR_CHAMP_MIN}
        max={HAUTEUR_CHAMP_MAX}
        valeur={valeurs.hauteur}
        surChange={(hauteur) => appliquer({ ...valeurs, hauteur })}
      />
      <Curseur
        libelle={`Écart libellé (${valeurs.ecart} ${unite})`}
        testid="affichage-ecart"
        min={ECART_LIBELLE_MIN}
        max={ECART_LIBELLE_MAX}
        valeur={valeurs.ecart}
        surChange={(ecart) => appliquer({ ...valeurs, ecart })}
      />
      <p className="riviro-parametres-apercu-titre">Aperçu immédiat (mémorisé pour votre compte)</p>
      <label className="riviro-parametres-champ">
        <span>Exemple de libellé</span>
        <input
          type="text"
          readOnly
          data-testid="affichage-exemple"
          value={
            compact
              ? 'Saisie 40 dp / 2 dp — compacte et confortable'
              : 'Saisie confortable 16 px — hauteur et espacement appliqués'
          }
        />
      </label>
      <button
        type="button"
        className="riviro-btn riviro-btn-secondaire"
        data-testid="affichage-defaut"
        onClick={() => appliquer(defautsAffichage(compact))}
      >
        {compact ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
      </button>
    </div>
  );
}

/** "Effacer les exemples" asks first, with the number of records that will go. */
function ConfirmationEffacerExemples(p: {
  nombre: number;
  surAnnuler(): void;
  surConfirmer(): void;
}) {
  const racine = useDialogue<HTMLDivElement>(p.surAnnuler);
  return (
    <div className="riviro-voile" ref={racine}>
      <div
        className="riviro-dialogue"
        role="dialog"
        aria-modal="true"
        aria-labelledby="titre-effacer-exemples"
        data-testid="confirmer-effacer-exemples"
      >
        <h2 id="titre-effacer-exemples">Effacer les exemples</h2>
        <p data-testid="question-effacer-exemples">{questionEffacerExemples(p.nombre)}</p>
        <div className="riviro-dialogue-actions">
          <button type="button" className="riviro-btn" onClick={p.surAnnuler}>
            Annuler
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-danger"
            data-testid="btn-confirmer-effacer-exemples"
            onClick={p.surConfirmer}
          >
            Effacer les exemples
          </button>
        </div>
      </div>
    </div>
  );
}

export function CarteAffichage(props: ProprietesCarteAffichage) {
  const [enCours, setEnCours] = useState(false);
  const [aEffacer, setAEffacer] = useState<number | null>(null);
  const compact = useCompact();

  async function demanderEffacement() {
    if (enCours) return;
    let nombre: number;
    try {
      nombre = await compterExemples();
    } catch (e) {
      props.signaler(`Opération impossible : ${messageErreurMagasin(e)}`);
      return;
    }
    if (nombre === 0) void exemples('effacer');
    else setAEffacer(nombre);
  }

  async function exemples(action: 'charger' | 'effacer') {
    if (enCours) return;
    setAEffacer(null);
    setEnCours(true);
    try {
      const n =
        action === 'charger'
          ? await chargerExemples(props.utilisateur)
          : await effacerExemples(props.utilisateur);
      props.surRecompter?.();
      props.signaler(action === 'charger' ? messageExemplesCrees(n) : messageExemplesSupprimes(n));
    } catch (e) {
      props.signaler(`Opération impossible : ${messageErreurMagasin(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  return (
    <section id={props.id} className="riviro-carte riviro-parametres-carte">
      <h2>Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
      <Densite key={compact ? 'compact' : 'normal'} compteId={props.compteId} compact={compact} />
      <div className="riviro-parametres-actions">
        <button
          type="button"
          className="riviro-btn riviro-btn-secondaire"
          data-testid="exporter-sauvegarde"
          disabled={!props.surExporterSauvegarde}
          onClick={props.surExporterSauvegarde}
        >
          <span>
            Exporter sauvegarde <span className="riviro-insecable">AES-256-GCM</span>
          </span>
        </button>
        <BoutonRestaurer surTexte={props.surRestaurerSauvegarde} signaler={props.signaler} />
        <button
          type="button"
          className="riviro-btn riviro-btn-secondaire"
          data-testid="generer-exemples"
          disabled={enCours}
          onClick={() => void exemples('charger')}
        >
          Générer des exemples
        </button>
        <button
          type="button"
          className="riviro-btn riviro-btn-danger"
          data-testid="effacer-exemples"
          disabled={enCours}
          onClick={() => void demanderEffacement()}
        >
          Effacer les exemples
        </button>
      </div>
      {aEffacer !== null && (
        <ConfirmationEffacerExemples
          nombre={aEffacer}
          surAnnuler={() => setAEffacer(null)}
          surConfirmer={() => void exemples('effacer')}
        />
      )}
    </section>
  );
}
