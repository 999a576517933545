// The module screen's state and views; mounted afresh for each module and training mode.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Apercu } from '../documents/Apercu';
import { BarreAlignement } from '../documents/BarreAlignement';
import { pdfApercuA4 } from '../documents/sorties-documents';
import { pagesDesLignes } from '../documents/pdf-a4';
import type { CibleAlignement, PorteeAlignement } from '../documents/reglages-tableau-barre';
import { libelleBoutonAlignement, porteeDeCible } from '../documents/reglages-tableau-barre';
import { lireReglagesTableau } from '../documents/reglages-tableau-stockage';
import { exporterCsv, importerCsv } from './operations-csv';
import { DEVISE_DEFAUT } from '../domaine/nombres';
import type { FicheLue } from '../magasin/store';
import { supprimerFiches } from '../magasin/store';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { useFacturationModule } from '../facturation/useFacturationModule';
import { useActionUnique } from '../outils/useActionUnique';
import { nouvelUuid } from '../outils/uuid';
import { litSnapshot } from './chargement';
import type { MemoireContextes } from './contexte';
import type { ProprietesEcranModule, VueModule } from './proprietes-ecran';
import { Formulaire } from './Formulaire';
import {
  completerPourSoumission,
  MESSAGE_LECTEUR_CREATION,
  MESSAGE_LECTEUR_MODIFICATION,
  MESSAGE_SUPPRESSION_INTERDITE,
  messageSuppression,
  soumettreSuppressions,
  type ReponseSoumission,
} from './formulaire-valeurs';
import { indicateursVisibles, ligneCompte, nomAffiche, triApresClic } from './liste-visible';
import { OutilsModule } from './OutilsModule';
import { VueListe } from './VueListe';
import { TableBureau } from './TableBureau';
import { FeuilleActions, TableTelephone } from './TableTelephone';
import { useFormulaire } from './useFormulaire';
import { useListeModule } from './useListeModule';
import { sourceFiche, useSortiesModule } from './useSortiesModule';
import { useTelephone } from './useTelephone';
import { ConfirmationSuppression, VueFiche } from './VueFiche';
import { useRetourModule } from './useRetourModule';
import { useRaccourcisModule } from './useRaccourcisModule';

type Proprietes = ProprietesEcranModule & { readonly memoire: MemoireContextes };

async function refuserChangement(): Promise<ReponseSoumission> {
  return { ok: false };
}

export function EcranModuleVues(p: Proprietes) {
  const { module, droits, structure, formation } = p;
  const id = module.id;
  const devise = structure.devise || DEVISE_DEFAUT;
  const secondaire = p.appareil === 'secondaire';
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
  const [suppression, setSuppression] = useState<{ ids: string[]; libelle: string } | null>(null);
  const [tiroir, setTiroir] = useState(false);
  const [feuille, setFeuille] = useState<FicheLue | null>(null);
  const [reglages, setReglages] = useState(() => lireReglagesTableau(id));
  const [modeAlignement, setModeAlignement] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<PorteeAlignement>('colonne');
  const telephone = useTelephone() && !modeAlignement;
  const liste = useListeModule({
    module,
    formation,
    secondaire,
    tables: p.tablesSnapshot,
    memoire: p.memoire,
    enListe: vue === 'liste',
  });
  const sorties = useSortiesModule(module, structure, reglages, setMessage);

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
    utilisateur: p.compte.identifiant,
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
    utilisateur: p.compte.identifiant,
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
    setSuppression({ ids, libelle });
  };
  const [confirmerSuppression, suppressionEnCours] = useActionUnique(async () => {
    if (!suppression || !droits.peutSupprimer) return;
    const { ids } = suppression;
    if (soumettre) {
      const r = await soumettreSuppressions(soumettre, module.table, ids);
      if (!r.ok) {
        setMessage(r.message);
        setSuppression(null);
        return;
      }
    } else {
      try {
        await supprimerFiches(module.table, ids, p.compte.identifiant);
      } catch (erreur) {
        setMessage(messageErreurMagasin(erreur));
        setSuppression(null);
        return;
      }
    }
    setSuppression(null);
    ids.forEach(formulaire.oublierEdition);
    liste.setSelection((s) => new Set([...s].filter((x) => !ids.includes(x))));
    if (vue === 'fiche' && ouverte && ids.includes(String(ouverte.id))) revenirListe();
    await liste.recharger();
    signalerDonnees();
    setMessage(messageSuppression(ids.length));
  });
  const importer = async (fichier: File) => {
    setMessage('Import CSV en cours…');
    const r = await importerCsv(fichier, {
      module,
      peutEcrire: droits.peutEcrire,
      utilisateur: p.compte.identifiant,
      formation,
      enregistrer: soumettre
        ? async (fiche) => {
            const record = completerPourSoumission(fiche, null, new Date(), nouvelUuid);
            const reponse = await soumettre({ type: 'upsert', table: module.table, record });
            return reponse.ok === true || reponse.horsLigne === true;
          }
        : undefined,
      progression: (faites, total) =>
        setMessage(`Import CSV en cours : ${faites} / ${total} ligne(s)…`),
    });
    if (r.nombre > 0) {
      await liste.recharger();
      signalerDonnees();
    }
    setMessage(r.message);
  };

  useRetourModule({
    dialogueSaisie: formulaire.etat?.dialogue === true,
    fermerDialogueSaisie: formulaire.fermerDialogue,
    tiroir,
    fermerTiroir: () => setTiroir(false),
    suppression: suppression !== null,
    fermerSuppression: () => setSuppression(null),
    apercu: sorties.apercu !== null,
    fermerApercu: sorties.fermerApercu,
    feuille: feuille !== null,
    fermerFeuille: () => setFeuille(null),
    vue,
    quitterFormulaire: () => formulaire.quitter(false),
    quitterFiche: revenirListe,
  });

  useRaccourcisModule({
    vue,
    peutEnregistrer: formulaire.etat !== null && !formulaire.etat.conflit,
    enregistrer: () => void formulaire.enregistrer(),
    nouveau: droits.peutEcrire ? ouvrirNouveau : undefined,
    fermerVue: vue === 'formulaire' ? () => formulaire.quitter(false) : revenirListe,
  });

  const visibles = liste.visibles;
  const indicateurs = useMemo(
    () => indicateursVisibles(module, visibles, devise),
    [module, visibles, devise],
  );
  const selectionVisible = useMemo(
    () =>
      liste.selection.size === 0 ? [] : visibles.filter((f) => liste.selection.has(String(f.id))),
    [visibles, liste.selection],
  );
  const basculer = (idFiche: string) =>
    liste.setSelection((s) => {
      const suivante = new Set(s);
      if (suivante.has(idFiche)) suivante.delete(idFiche);
      else suivante.add(idFiche);
      return suivante;
    });
  const toutSelectionner = () =>
    liste.setSelection((s) =>
      visibles.length > 0 && visibles.every((f) => s.has(String(f.id)))
        ? new Set()
        : new Set(visibles.map((f) => String(f.id))),
    );
  const trier = (cle: string) => liste.changer(triApresClic(liste.criteres, cle));
  const cibler = (c: CibleAlignement, activer: boolean) => {
    if (activer) setModeAlignement(true);
    setCible(c);
    setPortee(porteeDeCible(c));
  };
  const basculerAlignement = () => {
    if (modeAlignement) {
      setModeAlignement(false);
      setCible(null);
      return;
    }
    setModeAlignement(true);
    const premiere = visibles[0];
    const champ = module.champs.find((c) => c.cle === module.colonnes[0]);
    if (premiere && champ) {
      cibler(
        {
          idFiche: String(premiere.id),
          cleColonne: champ.cle,
          typeChamp: champ.type,
          libelleColonne: champ.libelle,
          ligne: 1,
        },
        true,
      );
    }
  };

  const messageInfo = message ? (
    <div
      className="riviro-alert-info riviro-message-module"
      data-testid="message-info-module"
      role="status"
    >
      <span>{message}</span>
      <button
        type="button"
        className="riviro-btn riviro-btn-petit"
        aria-label="Fermer le message"
        onClick={() => setMessage('')}
      >
        Fermer
      </button>
    </div>
  ) : null;

  const apercu = sorties.apercu;
  const docApercu = apercu ? sorties.documentDe(apercu) : null;

  return (
    <section className="riviro-module" data-testid={`module-${id}`}>
      {telephone && vue !== 'liste' ? (
        <div className="riviro-barre-contextuelle-module" data-testid="barre-contextuelle-module">
          <button
            type="button"
            className="riviro-btn"
            data-testid="btn-retour-vue-module"
            onClick={vue === 'formulaire' ? () => formulaire.quitter(false) : revenirListe}
          >
            Retour
          </button>
          <strong>
            {vue === 'fiche'
              ? `Fiche · ${module.objetCentral}`
              : `${formulaire.etat?.idEdition ? 'Modifier' : 'Nouveau'} · ${module.objetCentral}`}
          </strong>
          <button
            type="button"
            className="riviro-btn"
            data-testid="btn-fermer-vue-module"
            onClick={vue === 'formulaire' ? () => formulaire.quitter(false) : revenirListe}
          >
            {vue === 'formulaire' ? 'Annuler' : 'Fermer'}
          </button>
        </div>
      ) : null}
      <header className="riviro-module-entete">
        <div>
          <h1>{module.nom}</h1>
          <p className="riviro-module-compte">
            {ligneCompte(liste.fiches ? visibles : [], !droits.peutEcrire)}
          </p>
        </div>
        {!telephone && vue !== 'liste' ? (
          <button
            type="button"
            className="riviro-btn"
            onClick={vue === 'formulaire' ? () => formulaire.quitter(false) : revenirListe}
          >
            Retour à la liste
          </button>
        ) : null}
      </header>
      {vue === 'liste' ? (
        <VueListe
          module={module}
          outils={
            <>
              <OutilsModule
                idModule={id}
                telephone={telephone}
                tiroirOuvert={tiroir}
                peutEcrire={droits.peutEcrire}
                listeVide={visibles.length === 0}
                orientationListe={sorties.orientationListe}
                libelleAlignement={libelleBoutonAlignement(reglages)}
                modeAlignement={modeAlignement}
                onTiroir={() => setTiroir((t) => !t)}
                onImporter={(f) => void importer(f)}
                sortieEnCours={sorties.sortieEnCours}
                onExporterCsv={() =>
                  void sorties.sortir(async () => (await exporterCsv(module, visibles)).message)
                }
                onOrientation={(o) => sorties.changerOrientation('liste', o)}
                onAlignement={basculerAlignement}
                onApercu={() => sorties.ouvrirApercu(sorties.etat(visibles))}
                onFicheVierge={() => void sorties.exporterFicheVierge()}
              />
              {facturation.outils}
              {modeAlignement ? (
                <BarreAlignement
                  idModule={id}
                  reglages={reglages}
                  cible={cible}
                  portee={portee}
                  onPortee={setPortee}
                  onReglages={setReglages}
                />
              ) : null}
            </>
          }
          message={messageInfo}
          indicateurs={indicateurs}
          criteres={liste.criteres}
          chargement={liste.fiches === null}
          nombreFiches={liste.fiches?.length ?? 0}
          visibles={visibles}
          nombreSelection={selectionVisible.length}
          peutEcrire={droits.peutEcrire}
          peutSupprimer={droits.peutSupprimer}
          table={
            telephone ? (
              <TableTelephone
                module={module}
                fiches={visibles}
                selection={liste.selection}
                criteres={liste.criteres}
                devise={devise}
                onBasculer={basculer}
                onToutSelectionner={toutSelectionner}
                onTrier={trier}
                onOuvrir={ouvrirFiche}
                onActions={setFeuille}
              />
            ) : (
              <TableBureau
                module={module}
                fiches={visibles}
                selection={liste.selection}
                criteres={liste.criteres}
                reglages={reglages}
                modeAlignement={modeAlignement}
                cible={cible}
                devise={devise}
                peutEcrire={droits.peutEcrire}
                onBasculer={basculer}
                onToutSelectionner={toutSelectionner}
                onTrier={trier}
                onCibler={cibler}
                onOuvrir={ouvrirFiche}
                onModifier={ouvrirEdition}
              />
            )
          }
          onRecherche={(recherche) => liste.changer({ recherche })}
          onFiltre={(filtreStatut) => liste.changer({ filtreStatut })}
          onAjouter={ouvrirNouveau}
          onSupprimerSelection={() =>
            demanderSuppression(
              selectionVisible.map((f) => String(f.id)),
              `${selectionVisible.length} élément(s) sélectionné(s)`,
            )
          }
          onPdfSelection={() => void sorties.exporter(sorties.selection(selectionVisible))}
          onEffacerFiltres={() => liste.changer({ recherche: '', filtreStatut: 'TOUS' })}
        />
      ) : (
        messageInfo
      )}
      {vue === 'formulaire' && formulaire.etat ? (
        <Formulaire
          module={module}
          structure={structure}
          etat={formulaire.etat}
          controle={formulaire}
          formation={formation}
          surEntrainement={p.surEntrainement ? () => p.surEntrainement?.(id) : undefined}
        />
      ) : null}
      {vue === 'fiche' && ouverte ? (
        <VueFiche
          module={module}
          fiche={ouverte}
          devise={devise}
          telephone={telephone}
          peutEcrire={droits.peutEcrire}
          peutSupprimer={droits.peutSupprimer}
          orientation={sorties.orientationFiche}
          sortieEnCours={sorties.sortieEnCours}
          onOrientation={(o) => sorties.changerOrientation('fiche', o)}
          onSupprimer={() =>
            demanderSuppression([String(ouverte.id)], `cette fiche (${module.objetCentral})`)
          }
          onModifier={() => ouvrirEdition(ouverte)}
          onWhatsApp={() => void sorties.whatsApp(ouverte)}
          onApercu={() => sorties.ouvrirApercu(sourceFiche(module, ouverte))}
          onImprimer={() => void sorties.imprimer(sourceFiche(module, ouverte))}
          onExporter={() => void sorties.exporter(sourceFiche(module, ouverte))}
          complement={facturation.complement(ouverte)}
        />
      ) : null}
      {facturation.fenetre}
      {feuille ? (
        <FeuilleActions
          module={module}
          fiche={feuille}
          peutEcrire={droits.peutEcrire}
          peutSupprimer={droits.peutSupprimer}
          onFermer={() => setFeuille(null)}
          onOuvrir={() => ouvrirFiche(feuille)}
          onModifier={() => {
            setFeuille(null);
            ouvrirEdition(feuille);
          }}
          onApercu={() => {
            setFeuille(null);
            sorties.ouvrirApercu(sourceFiche(module, feuille));
          }}
          onImprimer={() => {
            setFeuille(null);
            void sorties.imprimer(sourceFiche(module, feuille));
          }}
          onSupprimer={() => demanderSuppression([String(feuille.id)], nomAffiche(feuille))}
        />
      ) : null}
      {suppression ? (
        <ConfirmationSuppression
          libelle={suppression.libelle}
          onAnnuler={() => setSuppression(null)}
          onConfirmer={() => void confirmerSuppression()}
          enCours={suppressionEnCours}
        />
      ) : null}
      {apercu && docApercu ? (
        <Apercu
          document={docApercu.document}
          orientation={docApercu.orientation}
          typeDocument={apercu.type}
          genererPdfBase64={() => pdfApercuA4(docApercu.document)}
          paginerPdf={pagesDesLignes}
          nomFichierPdf={`${id}-${docApercu.orientation}.pdf`}
          onChangerOrientation={(o) => sorties.changerOrientation(apercu.type, o, true)}
          onImprimer={() => sorties.imprimer(apercu)}
          onTelechargerPdf={() => sorties.exporter(apercu)}
          onOuvrirExterne={() => sorties.exporter(apercu, true)}
          onPartager={
            apercu.type === 'fiche' ? () => sorties.whatsApp(apercu.fiches[0]) : undefined
          }
          onFermer={sorties.fermerApercu}
          statutOperation={message}
        />
      ) : null}
    </section>
  );
}
