// State and operations of the record form: opening (defaults and draft, or a record), changes
// with the draft, saving through the store or the change submitter, leaving.

import { useCallback, useEffect, useState } from 'react';
import { useActionUnique } from '../outils/useActionUnique';
import { nouvelUuid } from '../outils/uuid';
import type { DefinitionModule } from '../domaine/catalogue';
import { enregistrerFiche, lireFiche } from '../magasin/store';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import type { ValeursFiche } from '../domaine/types';
import {
  cleBrouillon,
  cleBrouillonEdition,
  lireBrouillonEdition,
  MESSAGE_BROUILLON_EDITION_REPRIS,
  valeursEditionReprise,
  completerPourSoumission,
  ecrireBrouillon,
  effacerBrouillon,
  ficheAEnregistrer,
  issueSoumission,
  lireBrouillon,
  MESSAGE_CREE,
  MESSAGE_LECTEUR_ENREGISTREMENT,
  MESSAGE_MODIFIE,
  MESSAGE_NON_APPLIQUE,
  validerFormulaire,
  valeursCalculees,
  valeursEdition,
  valeursNouvelleFiche,
  versionDeBase,
  type SoumettreChangement,
  MESSAGE_SUPPRESSION_CONSERVEE,
  MESSAGE_VERSION_CONSERVEE,
  type StockageBrouillon,
  type Valeurs,
} from './formulaire-valeurs';

export interface EtatFormulaire {
  readonly valeurs: Valeurs;
  readonly idEdition: string | null;
  readonly baseVersion: number | null;
  readonly erreurs: Readonly<Record<string, string>>;
  readonly sale: boolean;
  readonly dialogue: boolean;
  /**
   * The record changed underneath the open form (a change pulled from a secondary device, or
   * another window): the stored version and the one the user was saving, until they choose.
   */
  readonly conflit?: {
    /** Null when the record was deleted meanwhile. */
    readonly enregistree: ValeursFiche | null;
    readonly saisie: ValeursFiche;
  };
}

export interface OptionsFormulaire {
  readonly module: DefinitionModule;
  readonly peutEcrire: boolean;
  readonly utilisateur: string;
  readonly formation: boolean;
  /** Given on a secondary device outside training mode. */
  readonly soumettre?: SoumettreChangement;
  readonly surMessage: (message: string) => void;
  /** After a successful save, with the saved record. */
  readonly surEnregistre: (fiche: ValeursFiche) => void;
  /** The form was left (saved, abandoned, cancelled or after a conflict). */
  readonly surQuitte: () => void;
}

function stockageLocal(): StockageBrouillon | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function useFormulaire(o: OptionsFormulaire) {
  const [etat, setEtat] = useState<EtatFormulaire | null>(null);
  const cle = cleBrouillon(o.module.id, o.formation);

  const ouvrirNouveau = useCallback(() => {
    const brouillon = lireBrouillon(stockageLocal(), cle);
    const valeurs = valeursNouvelleFiche(o.module, brouillon, new Date());
    setEtat({
      valeurs,
      idEdition: null,
      baseVersion: null,
      erreurs: {},
      sale: false,
      dialogue: false,
    });
  }, [cle, o.module]);

  const { surMessage } = o;
  const ouvrirEdition = useCallback(
    (fiche: ValeursFiche) => {
      const idEdition = String(fiche.id);
      // An edit left by a reload or a closed window comes back with what was typed.
      const brouillon = lireBrouillonEdition(
        stockageLocal(),
        cleBrouillonEdition(o.module.id, o.formation, idEdition),
      );
      const reprise = brouillon ? valeursEditionReprise(o.module, fiche, brouillon) : null;
      setEtat({
        valeurs: reprise?.valeurs ?? valeursEdition(o.module, fiche),
        idEdition,
        baseVersion: reprise?.baseVersion ?? versionDeBase(fiche),
        erreurs: {},
        sale: reprise !== null,
        dialogue: false,
      });
      if (reprise) surMessage(MESSAGE_BROUILLON_EDITION_REPRIS);
    },
    [o.module, o.formation, surMessage],
  );

  const changer = useCallback(
    (champ: string, valeur: unknown) => {
      setEtat((e) => {
        if (!e) return e;
        const valeurs = { ...e.valeurs, [champ]: valeur };
        if (!e.idEdition) ecrireBrouillon(stockageLocal(), cle, valeurs);
        else {
          ecrireBrouillon(
            stockageLocal(),
            cleBrouillonEdition(o.module.id, o.formation, e.idEdition),
            {
              base_version: e.baseVersion ?? 1,
              valeurs,
            },
          );
        }
        return { ...e, valeurs, sale: true };
      });
    },
    [cle, o.module.id, o.formation],
  );

  /** An edit left from the form (saved, cancelled, abandoned) drops its draft. */
  const oublierEdition = useCallback(
    (idEdition: string | null | undefined) => {
      if (idEdition) {
        effacerBrouillon(stockageLocal(), cleBrouillonEdition(o.module.id, o.formation, idEdition));
      }
    },
    [o.module.id, o.formation],
  );

  const fermer = useCallback(() => {
    oublierEdition(etat?.idEdition);
    setEtat(null);
    o.surQuitte();
  }, [o, etat?.idEdition, oublierEdition]);

  // Leaving the page (reload, closed tab or window) with unsaved changes asks first.
  const sale = etat?.sale === true;
  useEffect(() => {
    if (!sale) return undefined;
    const avertir = (e: BeforeUnloadEvent) => {
      e.preventDefault();
      e.returnValue = '';
    };
    window.addEventListener('beforeunload', avertir);
    return () => window.removeEventListener('beforeunload', avertir);
  }, [sale]);

  const quitter = useCallback(
    (force: boolean) => {
      if (etat && etat.sale && !force) {
        setEtat({ ...etat, dialogue: true });
        return;
      }
      fermer();
    },
    [etat, fermer],
  );

  const fermerDialogue = useCallback(() => {
    setEtat((e) => (e ? { ...e, dialogue: false } : e));
  }, []);

  const enregistrerUneFois = useCallback(
    async (versionAcceptee?: number): Promise<boolean> => {
      if (!etat) return false;
      if (!o.peutEcrire) {
        o.surMessage(MESSAGE_LECTEUR_ENREGISTREMENT);
        return false;
      }
      const calculees = valeursCalculees(o.module, etat.valeurs);
      const erreurs = validerFormulaire(o.module, calculees);
      if (Object.keys(erreurs).length > 0) {
        setEtat({ ...etat, erreurs, dialogue: false });
        return false;
      }
      const fiche = ficheAEnregistrer(calculees, etat.idEdition);
      let issue: { ok: boolean; conflit?: boolean; fiche?: ValeursFiche; message: string };
      try {
        if (o.soumettre) {
          const complete = completerPourSoumission(fiche, etat.baseVersion, new Date(), nouvelUuid);
          const changement = {
            type: 'upsert' as const,
            table: o.module.table,
            record: complete,
            ...(etat.idEdition ? { base_version: etat.baseVersion ?? 1 } : {}),
          };
          issue = issueSoumission(await o.soumettre(changement), complete);
        } else {
          // Saving over a version the form did not open would silently drop the other change.
          if (etat.idEdition) {
            // A record deleted meanwhile counts as version 0: saving would bring it back.
            const actuelle = (await lireFiche(o.module.table, etat.idEdition)) ?? null;
            const versionActuelle = actuelle ? versionDeBase(actuelle) : 0;
            const attendue = versionAcceptee ?? etat.baseVersion;
            if (versionActuelle !== attendue) {
              setEtat({
                ...etat,
                conflit: { enregistree: actuelle, saisie: fiche },
                dialogue: false,
              });
              return false;
            }
          }
          const stockee = await enregistrerFiche(o.module.table, fiche, o.utilisateur, o.formation);
          issue = { ok: true, fiche: stockee, message: '' };
        }
      } catch (erreur) {
        issue = { ok: false, message: messageErreurMagasin(erreur) };
      }
      if (!issue.ok) {
        o.surMessage(issue.message || MESSAGE_NON_APPLIQUE);
        if (issue.conflit) fermer();
        else setEtat({ ...etat, erreurs: {}, dialogue: false });
        return false;
      }
      if (!etat.idEdition) effacerBrouillon(stockageLocal(), cle);
      else oublierEdition(etat.idEdition);
      o.surMessage(issue.message || (etat.idEdition ? MESSAGE_MODIFIE : MESSAGE_CREE));
      setEtat(null);
      o.surEnregistre(issue.fiche ?? fiche);
      return true;
    },
    [etat, o, cle, fermer, oublierEdition],
  );
  // A double click or a second Enter while the first save runs would store the record twice.
  const [enregistrerGarde, enregistrement] = useActionUnique(enregistrerUneFois);
  const enregistrer = useCallback(
    async (): Promise<boolean> => (await enregistrerGarde()) === true,
    [enregistrerGarde],
  );

  /** The changed-underneath choice: save the typed version over the stored one. */
  const garderSaisie = useCallback(async (): Promise<boolean> => {
    const conflit = etat?.conflit;
    if (!conflit) return false;
    const stockee = conflit.enregistree;
    return (await enregistrerGarde(stockee ? versionDeBase(stockee) : 0)) === true;
  }, [etat, enregistrerGarde]);

  /** The changed-underneath choice: keep the stored version, drop what was typed. */
  const garderEnregistree = useCallback(() => {
    if (!etat?.conflit) return;
    o.surMessage(
      etat.conflit.enregistree ? MESSAGE_VERSION_CONSERVEE : MESSAGE_SUPPRESSION_CONSERVEE,
    );
    fermer();
  }, [etat, o, fermer]);

  return {
    etat,
    enregistrement,
    oublierEdition,
    ouvrirNouveau,
    ouvrirEdition,
    changer,
    enregistrer,
    quitter,
    fermerDialogue,
    garderSaisie,
    garderEnregistree,
  };
}

export type ControleFormulaire = ReturnType<typeof useFormulaire>;
