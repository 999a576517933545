// Settings screen ("parametres"): identity, document visuals, default orientations and display
// with the encrypted backups, and one message line for the outcome of the last action.

import { useLayoutEffect, useRef, useState } from 'react';
import { CarteOrientations } from '../documents/orientation-carte';
import { useActionUnique } from '../outils/useActionUnique';
import { enregistrerStructure } from '../magasin/store-parametres';
import { causeErreurMagasin, messageErreurMagasin } from '../magasin/store-erreurs';
import { serveurProprietaire } from '../serveur-wifi/proprietaire';
import {
  DialogueSauvegarde,
  type ConfirmationRestauration,
  type EtatDialogueSauvegarde,
} from './DialogueSauvegarde';
import { CarteSauvegardesAuto } from './SauvegardesAuto';
import { MESSAGE_ENREGISTRE } from './parametres';
import { CarteAffichage } from './parametres-affichage';
import { CarteIdentite } from './parametres-identite';
import { CarteVisuels, type ActionsVisuels } from './parametres-visuels';
import {
  appliquerSauvegarde,
  exporterSauvegarde,
  ouvrirSauvegarde,
  resumerRestauration,
} from './sauvegarde';
import {
  lireCleAuto,
  sauvegardesAutoDisponibles,
  sauvegarderAutomatiquement,
} from './sauvegarde-auto';
import { MESSAGE_SAUVEGARDE_ECHEC, messageSauvegardeRestauree } from './sauvegarde-enveloppe';
import type { Structure } from '../domaine/structure';
import './EcranParametres.css';

export interface ProprietesEcranParametres {
  structure: Structure;
  utilisateur: string;
  surStructure(structure: Structure): void;
  surMessage?(message: string): void;
  /** The signed-in account, for the display preferences kept per account. */
  compteId?: string | null;
  /** Called after the example records changed. */
  surRecompter?(): void;
  /** The backup dialog's state, kept by the shell (its back action closes it). */
  sauvegarde?: EtatDialogueSauvegarde | null;
  surSauvegarde?(etat: EtatDialogueSauvegarde | null): void;
}

const RUBRIQUES = [
  { id: 'parametres-identite', libelle: 'Identité' },
  { id: 'parametres-visuels', libelle: 'Visuels A4' },
  { id: 'parametres-orientation', libelle: 'Orientation' },
  { id: 'parametres-affichage', libelle: 'Affichage' },
  { id: 'parametres-sauvegardes-auto', libelle: 'Sauvegardes automatiques' },
] as const;

function Rubriques() {
  const aller = (id: string) =>
    document.getElementById(id)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
  return (
    <nav className="riviro-parametres-rubriques" aria-label="Rubriques des paramètres">
      {RUBRIQUES.map((r) => (
        <button key={r.id} type="button" onClick={() => aller(r.id)}>
          {r.libelle}
        </button>
      ))}
    </nav>
  );
}

/** An export failure: the store's cause in French, our own error's text, or the fixed text. */
function texteEchecSauvegarde(e: unknown): string {
  if (causeErreurMagasin(e)) return messageErreurMagasin(e);
  return e instanceof Error && e.name === 'Error' && e.message
    ? e.message
    : MESSAGE_SAUVEGARDE_ECHEC;
}

export function EcranParametres(props: ProprietesEcranParametres) {
  const { structure, surStructure } = props;
  const [message, setMessage] = useState('');
  // The latest settings, typed edits included, for actions that finish after an await.
  const courante = useRef(structure);
  useLayoutEffect(() => {
    courante.current = structure;
  }, [structure]);

  const signaler = (texte: string) => {
    setMessage(texte);
    props.surMessage?.(texte);
  };

  const changer = (suivante: Structure) => {
    courante.current = suivante;
    surStructure(suivante);
  };

  async function enregistrer(s: Structure, texte: string = MESSAGE_ENREGISTRE) {
    changer(s);
    try {
      await enregistrerStructure(s, props.utilisateur);
      signaler(texte);
    } catch (e) {
      signaler(`Enregistrement impossible : ${messageErreurMagasin(e)}`);
    }
  }
  // The identity's submit button: a double click journals one change, not two.
  const [enregistrerIdentite, identiteEnCours] = useActionUnique(() =>
    enregistrer(courante.current),
  );

  const surSauvegarde = props.surSauvegarde;
  const etatSauvegarde = props.sauvegarde ?? null;
  const fermerSauvegarde = () => surSauvegarde?.(null);

  async function validerSauvegarde(
    etat: EtatDialogueSauvegarde,
    phrase: string,
  ): Promise<void | ConfirmationRestauration> {
    if (etat.mode === 'export') {
      let resultat;
      try {
        resultat = await exporterSauvegarde(courante.current, phrase);
      } catch (e) {
        throw new Error(texteEchecSauvegarde(e));
      }
      fermerSauvegarde();
      signaler(resultat.message);
      return;
    }
    return preparerRestauration(etat.texte, phrase);
  }

  /**
   * Decrypts the backup and gives the confirmation to show; on confirmation, keeps a copy of
   * the current data, stops the Wi-Fi sharing (a restore publishes nothing), then restores.
   */
  async function preparerRestauration(
    texte: string,
    phrase: string,
  ): Promise<ConfirmationRestauration> {
    const ouverte = await ouvrirSauvegarde(texte, phrase);
    const resume = await resumerRestauration(ouverte);
    const copieAuto = sauvegardesAutoDisponibles() && (await lireCleAuto()) !== null;
    const partageWifi = serveurProprietaire.lire().actif;
    return {
      resume,
      copieAuto,
      partageWifi,
      surConfirmer: async ({ exporterCopie }, progression) => {
        const copie = await copierAvantRestauration(copieAuto, exporterCopie, phrase);
        if (serveurProprietaire.lire().actif) {
          // Changes the team's devices sent are taken in first, then the sharing stops.
          await serveurProprietaire.cycle();
          await serveurProprietaire.basculer(props.utilisateur);
          if (serveurProprietaire.lire().actif) {
            throw new Error("Le partage Wi-Fi n'a pas pu être arrêté : rien n'a été restauré.");
          }
        }
        const r = await appliquerSauvegarde(ouverte, props.utilisateur, progression);
        if (r.structure) changer(r.structure);
        props.surRecompter?.();
        fermerSauvegarde();
        signaler(messageSauvegardeRestauree(r.tables, r.fiches) + copie);
      },
    };
  }

  /** The copy of the current data kept before a restore; the text the message adds. */
  async function copierAvantRestauration(
    copieAuto: boolean,
    exporterCopie: boolean,
    phrase: string,
  ): Promise<string> {
    if (copieAuto) {
      const r = await sauvegarderAutomatiquement('demandee');
      if (r.etat !== 'faite') {
        const raison = r.etat === 'echec' ? r.raison : 'sauvegarde automatique indisponible.';
        throw new Error(
          `Copie des données actuelles impossible : ${raison} Rien n'a été restauré.`,
        );
      }
      return ` Données d'avant la restauration gardées dans « ${r.nom} ».`;
    }
    if (!exporterCopie) return '';
    let r;
    try {
      r = await exporterSauvegarde(courante.current, phrase);
    } catch (e) {
      throw new Error(`Copie des données actuelles impossible : ${texteEchecSauvegarde(e)}`);
    }
    if (!r.ok) {
      throw new Error(
        `Copie des données actuelles impossible : ${r.message} Rien n'a été restauré.`,
      );
    }
    return ` Données d'avant la restauration : ${r.message}`;
  }

  const actionsVisuels: ActionsVisuels = {
    enregistrer: (modifier, texte) => void enregistrer(modifier(courante.current), texte),
    signaler,
  };

  return (
    <section className="riviro-ecran riviro-parametres" data-testid="ecran-parametres">
      <Rubriques />
      {message !== '' && (
        <div
          className="riviro-alert-info riviro-parametres-message"
          role="status"
          data-testid="message-parametres"
        >
          <span>{message}</span>
          <button type="button" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}
      <CarteIdentite
        id="parametres-identite"
        structure={structure}
        surChange={changer}
        surEnregistrer={() => void enregistrerIdentite()}
        enCours={identiteEnCours}
      />
      <CarteVisuels id="parametres-visuels" structure={structure} actions={actionsVisuels} />
      <CarteOrientations id="parametres-orientation" signaler={signaler} />
      <CarteAffichage
        id="parametres-affichage"
        utilisateur={props.utilisateur}
        compteId={props.compteId}
        signaler={signaler}
        surRecompter={props.surRecompter}
        surExporterSauvegarde={surSauvegarde && (() => surSauvegarde({ mode: 'export' }))}
        surRestaurerSauvegarde={
          surSauvegarde && ((texte) => surSauvegarde({ mode: 'import', texte }))
        }
      />
      <CarteSauvegardesAuto id="parametres-sauvegardes-auto" utilisateur={props.utilisateur} />
      {etatSauvegarde && (
        <DialogueSauvegarde
          key={etatSauvegarde.mode}
          mode={etatSauvegarde.mode}
          surFermer={fermerSauvegarde}
          surValider={(phrase) => validerSauvegarde(etatSauvegarde, phrase)}
        />
      )}
    </section>
  );
}
