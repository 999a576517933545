// The detail view of one record: heading, version, status badge, every field as label and
// value, and the actions (delete, edit, WhatsApp, orientation, preview, print, PDF).

import type { ReactNode } from 'react';
import { SelecteurOrientation } from '../documents/orientation-selecteur';
import { useDialogue } from '../outils/useDialogue';
import type { OrientationA4 } from '../documents/modele';
import type { DefinitionModule } from '../domaine/catalogue';
import { presentationChamp } from '../domaine/mise-en-page';
import type { FicheLue } from '../magasin/store';
import { BadgeStatut } from './cellules';
import { estChampMonetaire } from '../documents/composition';
import { texteCellule } from './liste-visible';

/** A value longer than this takes the full width of the grid. */
export const LONGUEUR_PLEINE_LARGEUR = 26;

export interface ProprietesVueFiche {
  readonly module: DefinitionModule;
  readonly fiche: FicheLue;
  readonly devise: string;
  readonly telephone: boolean;
  readonly peutEcrire: boolean;
  readonly peutSupprimer: boolean;
  readonly orientation: OrientationA4;
  /** An output (print, PDF, WhatsApp) runs: the output buttons wait. */
  readonly sortieEnCours?: boolean;
  readonly onOrientation: (o: OrientationA4) => void;
  readonly onSupprimer: () => void;
  readonly onModifier: () => void;
  readonly onWhatsApp: () => void;
  readonly onApercu: () => void;
  readonly onImprimer: () => void;
  readonly onExporter: () => void;
  /** Drawn under the actions (an invoice's payments and credit notes). */
  readonly complement?: ReactNode;
}

function estAbsente(valeur: unknown): boolean {
  return valeur === undefined || valeur === null || valeur === '';
}

function referenceFiche(module: DefinitionModule, fiche: FicheLue): string {
  const premiere = fiche[module.colonnes[0]];
  return estAbsente(premiere) ? String(fiche.id ?? '').slice(0, 8) : String(premiere);
}

export function titreFiche(module: DefinitionModule, fiche: FicheLue): string {
  return `Fiche ${module.objetCentral} — ${referenceFiche(module, fiche)}`;
}

export function VueFiche(p: ProprietesVueFiche) {
  const { module, fiche, devise } = p;
  const id = module.id;
  return (
    <article className="riviro-carte riviro-fiche" data-testid={`fiche-${id}`}>
      <h2>
        Fiche {module.objetCentral} —{' '}
        <span className="riviro-insecable">{referenceFiche(module, fiche)}</span>
      </h2>
      <p className="riviro-fiche-version">
        Version {String(fiche.version_enregistrement ?? 1)} <BadgeStatut statut={fiche.statut} />
      </p>
      <dl className="riviro-fiche-grille">
        {module.champs.map((champ) => {
          const valeur = fiche[champ.cle];
          const shown = estAbsente(valeur) ? '—' : texteCellule(champ, valeur, devise);
          const large = champ.type === 'textarea' || shown.length > LONGUEUR_PLEINE_LARGEUR;
          // References, amounts and dates read as one piece: never broken across lines.
          const insecable =
            champ.cle === module.colonnes[0] ||
            estChampMonetaire(champ) ||
            champ.type === 'date' ||
            champ.type === 'entier';
          return (
            <div
              key={champ.cle}
              className={large ? 'riviro-fiche-champ riviro-large' : 'riviro-fiche-champ'}
            >
              <dt>{presentationChamp(champ, { devise }).libelle}</dt>
              <dd className={insecable ? 'riviro-insecable' : undefined}>
                {champ.type === 'statut' && !estAbsente(valeur) ? (
                  <BadgeStatut statut={valeur} />
                ) : (
                  shown
                )}
              </dd>
            </div>
          );
        })}
      </dl>
      <div className="riviro-fiche-actions">
        {p.peutSupprimer ? (
          <button
            type="button"
            className="riviro-btn riviro-btn-danger"
            data-testid={`supprimer-fiche-${id}`}
            onClick={p.onSupprimer}
          >
            Supprimer
          </button>
        ) : null}
        {p.peutEcrire ? (
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            data-testid={`modifier-fiche-${id}`}
            onClick={p.onModifier}
          >
            Modifier
          </button>
        ) : null}
        <button
          type="button"
          className="riviro-btn"
          disabled={p.sortieEnCours}
          onClick={p.onWhatsApp}
        >
          WhatsApp
        </button>
        <SelecteurOrientation
          type="fiche"
          valeur={p.orientation}
          onChanger={p.onOrientation}
          compact
          prefixe={`orientation-fiche-${id}`}
        />
        <button type="button" className="riviro-btn" onClick={p.onApercu}>
          Aperçu
        </button>
        <button
          type="button"
          className="riviro-btn"
          data-testid={`imprimer-${id}`}
          disabled={p.sortieEnCours}
          onClick={p.onImprimer}
        >
          Imprimer
        </button>
        <button
          type="button"
          className="riviro-btn"
          data-testid={`pdf-${id}`}
          disabled={p.sortieEnCours && !p.telephone}
          onClick={p.telephone ? p.onApercu : p.onExporter}
        >
          {p.telephone ? 'PDF interne' : 'Exporter PDF'}
        </button>
      </div>
      {p.complement}
    </article>
  );
}

export interface ProprietesConfirmation {
  readonly libelle: string;
  readonly onAnnuler: () => void;
  readonly onConfirmer: () => void;
  /** The deletion runs: the confirmation cannot be given twice. */
  readonly enCours?: boolean;
}

export function ConfirmationSuppression(p: ProprietesConfirmation) {
  const racine = useDialogue<HTMLDivElement>(p.onAnnuler);
  return (
    <div className="riviro-voile" ref={racine}>
      <div
        className="riviro-dialogue"
        role="dialog"
        aria-modal="true"
        aria-label="Confirmer la suppression"
      >
        <h2>Confirmer la suppression</h2>
        <p>
          Voulez-vous supprimer définitivement <strong>{p.libelle}</strong> ? Cette opération est
          enregistrée dans le journal d&apos;audit SHA-256.
        </p>
        <div className="riviro-dialogue-actions">
          <button type="button" className="riviro-btn" onClick={p.onAnnuler}>
            Annuler
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-danger"
            data-testid="confirmer-suppression"
            disabled={p.enCours}
            onClick={p.onConfirmer}
          >
            Confirmer la suppression
          </button>
        </div>
      </div>
    </div>
  );
}
