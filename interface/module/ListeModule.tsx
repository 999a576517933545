// The module screen's list view: its tools (CSV import and export, orientation, alignment,
// preview, blank form, the invoicing tools), the indicator cards, the selection and the table,
// the phone's or the desktop's.

import { useMemo, type ReactNode } from 'react';
import { BarreAlignement } from '../documents/BarreAlignement';
import { libelleBoutonAlignement } from '../documents/reglages-tableau-barre';
import { nouvelUuid } from '../outils/uuid';
import { completerPourSoumission } from './formulaire-valeurs';
import { indicateursVisibles, triApresClic } from './liste-visible';
import { exporterCsv, importerCsv } from './operations-csv';
import { OutilsModule } from './OutilsModule';
import { TableBureau } from './TableBureau';
import { TableTelephone } from './TableTelephone';
import type { EtatEcranModule } from './useEcranModule';
import { VueListe } from './VueListe';

export interface ProprietesListeModule {
  readonly ecran: EtatEcranModule;
  readonly message: ReactNode;
}

export function ListeModule({ ecran, message }: ProprietesListeModule) {
  const { module, droits, devise, liste, sorties, alignement, telephone, facturation } = ecran;
  const { formation, soumettre, setMessage, signalerDonnees, utilisateur } = ecran;
  const id = module.id;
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

  const importer = async (fichier: File) => {
    setMessage('Import CSV en cours…');
    const r = await importerCsv(fichier, {
      module,
      peutEcrire: droits.peutEcrire,
      utilisateur,
      formation,
      enregistrer: soumettre
        ? async (fiche) => {
            const record = completerPourSoumission(fiche, null, new Date(), nouvelUuid);
            const reponse = await soumettre({ type: 'upsert', table: module.table, record });
            return reponse.ok === true || reponse.horsLigne === true;
          }
        : undefined,
      progression: (faites, total) =>
        setMessage(`Import CSV en cours : ${faites} / ${total} ligne(s)…`),
    });
    if (r.nombre > 0) {
      await liste.recharger();
      signalerDonnees();
    }
    setMessage(r.message);
  };

  return (
    <VueListe
      module={module}
      outils={
        <>
          <OutilsModule
            idModule={id}
            telephone={telephone}
            tiroirOuvert={ecran.tiroir}
            peutEcrire={droits.peutEcrire}
            listeVide={visibles.length === 0}
            orientationListe={sorties.orientationListe}
            libelleAlignement={libelleBoutonAlignement(alignement.reglages)}
            modeAlignement={alignement.modeAlignement}
            onTiroir={() => ecran.setTiroir((t) => !t)}
            onImporter={(f) => void importer(f)}
            sortieEnCours={sorties.sortieEnCours}
            onExporterCsv={() =>
              void sorties.sortir(async () => (await exporterCsv(module, visibles)).message)
            }
            onOrientation={(o) => sorties.changerOrientation('liste', o)}
            onAlignement={() => alignement.basculerAlignement(visibles[0])}
            onApercu={() => sorties.ouvrirApercu(sorties.etat(visibles))}
            onFicheVierge={() => void sorties.exporterFicheVierge()}
          />
          {facturation.outils}
          {alignement.modeAlignement ? (
            <BarreAlignement
              idModule={id}
              reglages={alignement.reglages}
              cible={alignement.cible}
              portee={alignement.portee}
              onPortee={alignement.setPortee}
              onReglages={alignement.setReglages}
            />
          ) : null}
        </>
      }
      message={message}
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
            onOuvrir={ecran.ouvrirFiche}
            onActions={ecran.setFeuille}
          />
        ) : (
          <TableBureau
            module={module}
            fiches={visibles}
            selection={liste.selection}
            criteres={liste.criteres}
            reglages={alignement.reglages}
            modeAlignement={alignement.modeAlignement}
            cible={alignement.cible}
            devise={devise}
            peutEcrire={droits.peutEcrire}
            onBasculer={basculer}
            onToutSelectionner={toutSelectionner}
            onTrier={trier}
            onCibler={alignement.cibler}
            onOuvrir={ecran.ouvrirFiche}
            onModifier={ecran.ouvrirEdition}
          />
        )
      }
      onRecherche={(recherche) => liste.changer({ recherche })}
      onFiltre={(filtreStatut) => liste.changer({ filtreStatut })}
      onAjouter={ecran.ouvrirNouveau}
      onSupprimerSelection={() =>
        ecran.demanderSuppression(
          selectionVisible.map((f) => String(f.id)),
          `${selectionVisible.length} élément(s) sélectionné(s)`,
        )
      }
      onPdfSelection={() => void sorties.exporter(sorties.selection(selectionVisible))}
      onEffacerFiltres={() => liste.changer({ recherche: '', filtreStatut: 'TOUS' })}
    />
  );
}
