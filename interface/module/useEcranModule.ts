// The module screen's shared state: the view shown and its title, the info message, the open
// record, the list, the form, the outputs, the invoicing tools, the alignment mode and the
// deletion asked, with the moves between views that the list, the detail view and the form
// share.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { DEVISE_DEFAUT } from '../domaine/nombres';
import type { FicheLue } from '../magasin/store';
import { useFacturationModule } from '../facturation/useFacturationModule';
import { litSnapshot } from './chargement';
import type { ProprietesVuesModule, VueModule } from './proprietes-ecran';
import {
  MESSAGE_LECTEUR_CREATION,
  MESSAGE_LECTEUR_MODIFICATION,
  MESSAGE_SUPPRESSION_INTERDITE,
  messageSuppression,
  type ReponseSoumission,
} from './formulaire-valeurs';
import { useAlignementModule } from './useAlignementModule';
import { useFormulaire } from './useFormulaire';
import { useListeModule } from './useListeModule';
import { useSortiesModule } from './useSortiesModule';
import { useSuppressionModule } from './useSuppressionModule';
import { useTelephone } from './useTelephone';

async function refuserChangement(): Promise<ReponseSoumission> {
  return { ok: false };
}

export function useEcranModule(p: ProprietesVuesModule) {
  const { module, droits, structure, formation } = p;
  const devise = structure.devise || DEVISE_DEFAUT;
  const secondaire = p.appareil === 'secondaire';
  const utilisateur = p.compte.identifiant;
  // A secondary device never writes its own store outside training mode: without a change
  // submitter its changes are refused.
  const soumettre = litSnapshot(secondaire, formation)
    ? (p.soumettreChangement ?? refuserChangement)
    : undefined;
  const [vue, setVue] = useState<VueModule>('liste');
  // The form and the detail view open at their top, their title and back control in view (the
  // list's scroll position is remembered before and given back on return).
  useLayoutEffect(() => {
    if (vue !== 'liste') window.scrollTo(0, 0);
  }, [vue]);
  const [message, setMessage] = useState('');
  const [tiroir, setTiroir] = useState(false);
  const [feuille, setFeuille] = useState<FicheLue | null>(null);
  const alignement = useAlignementModule(module);
  const telephone = useTelephone() && !alignement.modeAlignement;
  const liste = useListeModule({
    module,
    formation,
    secondaire,
    tables: p.tablesSnapshot,
    memoire: p.memoire,
    enListe: vue === 'liste',
  });
  const sorties = useSortiesModule(module, structure, alignement.reglages, setMessage);

  // Records changed underneath (a pulled change): the list reads its table again.
  const { recharger } = liste;
  const revisionVue = useRef(p.revisionDonnees);
  useEffect(() => {
    if (revisionVue.current === p.revisionDonnees) return;
    revisionVue.current = p.revisionDonnees;
    void recharger();
  }, [p.revisionDonnees, recharger]);

  const { surVue, surModifications, surDonneesModifiees } = p;
  const signalerDonnees = useCallback(() => surDonneesModifiees?.(), [surDonneesModifiees]);
  const revenirListe = useCallback(() => {
    liste.reprendreScroll();
    setVue('liste');
  }, [liste]);

  const formulaire = useFormulaire({
    module,
    peutEcrire: droits.peutEcrire,
    utilisateur,
    formation,
    soumettre,
    surMessage: setMessage,
    surEnregistre: (fiche) => {
      setOuverte(fiche as FicheLue);
      revenirListe();
      void liste.recharger();
      signalerDonnees();
    },
    surQuitte: revenirListe,
  });
  const sale = formulaire.etat?.sale === true;

  // A secondary device's detail view follows the newest snapshot of its record.
  const [choisie, setOuverte] = useState<FicheLue | null>(null);
  const ouverte = useMemo(() => {
    if (!choisie || !liste.fiches || !litSnapshot(secondaire, formation)) return choisie;
    return liste.fiches.find((f) => f.id === choisie.id) ?? choisie;
  }, [choisie, liste.fiches, secondaire, formation]);

  const titre =
    vue === 'fiche'
      ? `Fiche — ${module.objetCentral}`
      : vue === 'formulaire'
        ? `${formulaire.etat?.idEdition ? 'Modifier' : 'Nouveau'} — ${module.objetCentral}`
        : module.nom;
  useEffect(() => {
    surVue?.(vue, titre);
  }, [surVue, vue, titre]);
  useEffect(() => {
    surModifications?.(sale);
  }, [surModifications, sale]);
  useEffect(
    () => () => {
      surModifications?.(false);
    },
    [surModifications],
  );

  const facturation = useFacturationModule({
    table: module.table,
    structure,
    utilisateur,
    role: String(p.compte.role),
    secondaire,
    formation,
    surMessage: setMessage,
    surDonnees: (fiche) => {
      if (fiche) setOuverte(fiche as FicheLue);
      void liste.recharger();
      signalerDonnees();
    },
    surCreances: p.surCreances,
  });

  const ouvrirNouveau = () => {
    if (!droits.peutEcrire) return setMessage(MESSAGE_LECTEUR_CREATION);
    liste.memoriserScroll();
    formulaire.ouvrirNouveau();
    setVue('formulaire');
  };
  const ouvrirEdition = (fiche: FicheLue) => {
    if (!droits.peutEcrire) return setMessage(MESSAGE_LECTEUR_MODIFICATION);
    if (facturation.refuser('modifier', [fiche])) return;
    liste.memoriserScroll();
    formulaire.ouvrirEdition(fiche);
    setVue('formulaire');
  };
  const ouvrirFiche = (fiche: FicheLue) => {
    liste.memoriserScroll();
    setOuverte(fiche);
    setFeuille(null);
    setVue('fiche');
  };
  /** The form is left through its own exit (which asks about unsaved changes). */
  const fermerVue = vue === 'formulaire' ? () => formulaire.quitter(false) : revenirListe;

  const suppression = useSuppressionModule({
    module,
    peutSupprimer: droits.peutSupprimer,
    utilisateur,
    soumettre,
    surMessage: setMessage,
    surSupprimees: async (ids) => {
      ids.forEach(formulaire.oublierEdition);
      liste.setSelection((s) => new Set([...s].filter((x) => !ids.includes(x))));
      if (vue === 'fiche' && ouverte && ids.includes(String(ouverte.id))) revenirListe();
      await liste.recharger();
      signalerDonnees();
      setMessage(messageSuppression(ids.length));
    },
  });
  const demanderSuppression = (ids: string[], libelle: string) => {
    if (!droits.peutSupprimer) return setMessage(MESSAGE_SUPPRESSION_INTERDITE);
    const visees = (liste.fiches ?? []).filter((f) => ids.includes(String(f.id)));
    if (facturation.refuser('supprimer', visees)) {
      setFeuille(null);
      const seule = visees.length === 1 ? visees[0] : null;
      if (seule && vue !== 'fiche' && module.table === 'contrats_gardiennage') ouvrirFiche(seule);
      return;
    }
    setFeuille(null);
    suppression.demander(ids, libelle);
  };

  return {
    module,
    droits,
    structure,
    formation,
    devise,
    utilisateur,
    soumettre,
    vue,
    message,
    setMessage,
    tiroir,
    setTiroir,
    feuille,
    setFeuille,
    alignement,
    telephone,
    liste,
    sorties,
    formulaire,
    ouverte,
    facturation,
    signalerDonnees,
    revenirListe,
    fermerVue,
    ouvrirNouveau,
    ouvrirEdition,
    ouvrirFiche,
    suppression,
    demanderSuppression,
  };
}

export type EtatEcranModule = ReturnType<typeof useEcranModule>;
