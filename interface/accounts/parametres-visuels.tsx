// Visuals card: import of the logo, signature and stamp, their switches and previews, and the
// return to handwritten signatures.

import type { ChangeEvent } from 'react';
import {
  IMAGES_DOCUMENT,
  MESSAGE_IMAGE_ILLISIBLE,
  MESSAGE_RETOUR_MANUSCRIT,
  MESSAGE_VISUEL_IMPORTE,
  TYPES_IMAGE_ACCEPTES,
  avecImage,
  lireFichierImage,
  retourAuManuscrit,
  type ImageDocument,
} from './parametres';
import type { Structure } from '../domaine/structure';

export interface ActionsVisuels {
  /** Applies the change to the current settings, makes them current and stores them. */
  enregistrer(modifier: (courante: Structure) => Structure, message?: string): void;
  /** Shows a message without saving. */
  signaler(message: string): void;
}

function LigneImage(props: {
  image: ImageDocument;
  structure: Structure;
  actions: ActionsVisuels;
}) {
  const { image, structure, actions } = props;
  const apercu = structure[image.champ];

  async function importer(e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    e.target.value = '';
    if (!fichier) return;
    let dataUrl: string;
    try {
      dataUrl = await lireFichierImage(fichier);
    } catch {
      actions.signaler(MESSAGE_IMAGE_ILLISIBLE);
      return;
    }
    actions.enregistrer((s) => avecImage(s, image, dataUrl), MESSAGE_VISUEL_IMPORTE);
  }

  return (
    <div className="riviro-visuel" data-testid={`visuel-${image.cle}`}>
      <label className="riviro-btn riviro-btn-secondaire riviro-visuel-import">
        {image.bouton}
        <input
          type="file"
          accept={TYPES_IMAGE_ACCEPTES}
          data-testid={`importer-${image.cle}`}
          onChange={(e) => void importer(e)}
        />
      </label>
      <label className="riviro-visuel-case">
        <input
          type="checkbox"
          data-testid={`case-${image.cle}`}
          checked={structure[image.drapeau]}
          onChange={(e) => {
            const coche = e.target.checked;
            actions.enregistrer((s) => ({ ...s, [image.drapeau]: coche }));
          }}
        />
        {image.caseACocher}
      </label>
      {apercu && (
        <img
          className="riviro-visuel-apercu"
          src={apercu}
          alt={image.alternative}
          style={{ maxWidth: image.largeurMaxPx }}
        />
      )}
    </div>
  );
}

export function CarteVisuels(props: { id: string; structure: Structure; actions: ActionsVisuels }) {
  const { structure, actions } = props;
  return (
    <section id={props.id} className="riviro-carte riviro-parametres-carte">
      <h2>Logo, signature et cachet client sur vos documents A4 (UNI-17)</h2>
      {IMAGES_DOCUMENT.map((image) => (
        <LigneImage key={image.cle} image={image} structure={structure} actions={actions} />
      ))}
      <button
        type="button"
        className="riviro-btn riviro-btn-secondaire"
        data-testid="retour-manuscrit"
        onClick={() => actions.enregistrer(retourAuManuscrit, MESSAGE_RETOUR_MANUSCRIT)}
      >
        Retour au manuscrit
      </button>
    </section>
  );
}
