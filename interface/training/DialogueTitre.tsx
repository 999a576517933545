// The title dialog: a modal sheet showing the certificate or the diploma as it will print, and
// "Télécharger en PDF officiel", which makes the PDF and saves it.

import { useEffect, useState } from 'react';
import { useDialogue } from '../outils/useDialogue';
import { EVENEMENT_RETOUR_MODULE } from '../composants/retour-evenements';
import { Icone } from '../composants/Icone';
import { EDITEUR } from './editeur';
import { adresseSvg } from './images-editeur';
import {
  declarationEcran,
  faitA,
  intituleTitre,
  titreDialogue,
  type TitreFormation,
} from './titre';
import { titrePdf } from './titre-pdf';

export const MESSAGE_TITRE_GENERE = 'Titre PDF généré.';

const LOGO = adresseSvg(EDITEUR.logoSvg);
const SIGNATURE = adresseSvg(EDITEUR.signatureSvg);
const CACHET = adresseSvg(EDITEUR.cachetSvg);

function texteErreur(erreur: unknown): string {
  return erreur instanceof Error ? erreur.message : String(erreur);
}

/** The on-screen rendition of a title (a white sheet whatever the theme). */
export function RenduTitre({ titre }: { titre: TitreFormation }) {
  return (
    <div className="riviro-titre-rendu" data-testid="rendu-titre">
      <div className="riviro-titre-bande" />
      <div className="riviro-titre-entete">
        <div className="riviro-titre-editeur">
          <strong>{EDITEUR.nom}</strong>
          <em>{EDITEUR.slogan}</em>
          <span>{EDITEUR.support}</span>
        </div>
        <img className="riviro-titre-logo" src={LOGO} alt="Logo officiel RIVIRO" />
        <div className="riviro-titre-references">
          <span>
            <strong>Réf. :</strong> {titre.reference}
          </span>
          <span>Réussite : {titre.dateReussite}</span>
          <span>Délivré le : {titre.dateDelivrance}</span>
        </div>
      </div>
      <h3 className="riviro-titre-intitule">{intituleTitre(titre)}</h3>
      <p className="riviro-titre-apprenant">{titre.apprenant}</p>
      <p className="riviro-titre-declaration">{declarationEcran(titre)}</p>
      <div className="riviro-titre-signature">
        <span className="riviro-titre-fait">{faitA(titre)}</span>
        <span className="riviro-titre-pour">POUR {EDITEUR.nom}</span>
        <span className="riviro-titre-manager">{EDITEUR.titreManager}</span>
        <div className="riviro-titre-images">
          <img className="riviro-titre-sig" src={SIGNATURE} alt="Signature Manager RIVIRO" />
          <img className="riviro-titre-cachet" src={CACHET} alt="Cachet officiel RIVIRO" />
        </div>
        <span className="riviro-titre-filet" />
        <span className="riviro-titre-nom-manager">{EDITEUR.nomManager}</span>
      </div>
    </div>
  );
}

export interface ProprietesDialogueTitre {
  readonly titre: TitreFormation & { readonly apprenant: string };
  readonly surFermer: () => void;
  /** The save's message (or the error), for the training screen's status card. */
  readonly surMessage: (message: string) => void;
}

export function DialogueTitre(p: ProprietesDialogueTitre) {
  const [enCours, setEnCours] = useState(false);
  const [message, setMessage] = useState('');
  const { surFermer } = p;
  const racine = useDialogue<HTMLDivElement>(surFermer);

  // The back action closes the sheet before leaving the screen.
  useEffect(() => {
    const surRetour = (e: Event) => {
      e.preventDefault();
      surFermer();
    };
    window.addEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
  }, [surFermer]);

  async function telecharger() {
    if (enCours) return;
    setEnCours(true);
    setMessage('Génération du PDF officiel en cours…');
    let texte: string;
    try {
      const { resultat } = await titrePdf(p.titre);
      texte = resultat.message || MESSAGE_TITRE_GENERE;
    } catch (erreur) {
      texte = `Génération du PDF impossible : ${texteErreur(erreur)}`;
    }
    setEnCours(false);
    setMessage(texte);
    p.surMessage(texte);
  }

  return (
    <div className="riviro-voile riviro-voile-titre" onClick={surFermer} ref={racine}>
      <div
        className="riviro-dialogue riviro-dialogue-titre"
        role="dialog"
        aria-modal="true"
        aria-label="Titre officiel RIVIRO"
        data-testid="dialogue-titre"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="riviro-dialogue-titre-barre">
          <h2>{titreDialogue(p.titre)}</h2>
          <button
            type="button"
            className="riviro-btn"
            onClick={surFermer}
            data-testid="fermer-titre"
          >
            <Icone nom="fermer" />
            Fermer
          </button>
        </div>
        <RenduTitre titre={p.titre} />
        {message !== '' && (
          <p className="riviro-alert-info" role="status" data-testid="message-titre">
            {message}
          </p>
        )}
        <div className="riviro-dialogue-actions">
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            disabled={enCours}
            onClick={() => void telecharger()}
            data-testid="telecharger-titre-pdf"
          >
            <Icone nom="exporter" />
            Télécharger en PDF officiel
          </button>
        </div>
      </div>
    </div>
  );
}
