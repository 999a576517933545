// The single root of the interface: boots, decides the entry screen, holds the session, the
// navigation and the device adaptation, and hosts the application frame.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Compte } from '../domaine/comptes';
import { droitsRole } from '../domaine/droits';
import type { EtatDialogueSauvegarde } from '../accounts/DialogueSauvegarde';
import { ModaleConflitsSync } from '../accounts/ModaleConflitsSync';
import { useEtatEquipe } from '../accounts/etat-equipe';
import {
  MESSAGE_DECONNEXION_SECONDAIRE,
  RAISON_VERROU_MANUEL,
  effacerMarqueSession,
  marquerSession,
} from '../accounts/session';
import type { Structure } from '../domaine/structure';
import { MODULES } from '../domaine/catalogue';
import { chargerExemples } from '../magasin/store';
import { lireComptes } from '../magasin/store-comptes';
import { BanniereWifi } from '../collaboration/BanniereWifi';
import { Cadre } from './Cadre';
import type { ActionsCadre } from './actions-cadre';
import { Chargement, EchecDemarrage } from './Chargement';
import { compterDepuisTables, compterFiches } from './comptage';
import { useClavier, useCompact, useDensite, useTheme } from '../composants/crochets';
import type { ResultatDemarrage } from './demarrage';
import { EcranCourant } from './EcranCourant';
import { EntreeApp } from './EntreeApp';
import type { IdEcran } from './ecrans';
import {
  afficherAccueil,
  basculerPlus,
  basculerTiroir,
  continuerSaisie,
  ecranEntree,
  etatInitial,
  fermerMenus,
  naviguer,
  quitterSansEnregistrer,
  signalerModifications,
  signalerVue,
  type Acces,
} from './navigation';
import { retour, useRetour } from './retour';
import { themeInverse } from '../composants/theme';
import { useAppareilPrincipal } from './useAppareilPrincipal';
import { useAppareilSecondaire, useSessionWifi } from './useAppareilSecondaire';
import { useConflitsSync } from './useConflitsSync';
import { useDemarrageApp } from './useDemarrageApp';
import { useHistoriqueRetour } from './useHistoriqueRetour';

interface Session {
  compte: Compte | null;
  verrouille: boolean;
  raison: string;
}

export function App() {
  const [session, setSession] = useState<Session>({ compte: null, verrouille: false, raison: '' });
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [structure, setStructure] = useState<Structure | null>(null);
  const [comptesParModule, setComptesParModule] = useState<Record<string, number>>({});
  const [nav, setNav] = useState(() => etatInitial(MODULES[0].id));
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [formation, setFormation] = useState(false);
  const [sauvegarde, setSauvegarde] = useState<EtatDialogueSauvegarde | null>(null);
  const equipe = useEtatEquipe();
  const afficherMessageEquipe = equipe.afficherMessage;
  const comptesChanges = equipe.comptesChanges;
  const [revisionDonnees, setRevisionDonnees] = useState(0);

  // A secondary device's collaboration session.
  const wifi = useSessionWifi();
  const { sessionWifi, etatWifi } = wifi;

  const ouvrirApplication = useCallback((r: ResultatDemarrage) => {
    setSession({ compte: r.compteSession, verrouille: r.verrouille, raison: r.raison });
    setComptes(r.comptes);
    setStructure(r.structure);
    setComptesParModule(r.comptesParModule);
  }, []);
  const { boot, echec, reessayer } = useDemarrageApp(sessionWifi, ouvrirApplication);

  const charge = boot !== null;
  const estSecondaire = boot?.detection.estSecondaire === true;
  const compteSession = estSecondaire ? wifi.compteWifi : session.compte;
  const compteConnecte =
    compteSession && (estSecondaire || !session.verrouille) ? compteSession : null;
  const compteId = compteConnecte?.id ?? null;
  const structureCourante = (estSecondaire && etatWifi.structure) || structure;
  const comptesAffiches = useMemo(
    () => (estSecondaire ? compterDepuisTables(etatWifi.tables) : comptesParModule),
    [estSecondaire, etatWifi.tables, comptesParModule],
  );

  const [theme, setTheme] = useTheme(compteId);
  const compact = useCompact();
  useDensite(compteId, compact);
  const clavierOuvert = useClavier();

  const acces: Acces = useMemo(
    () => ({ droits: droitsRole(compteSession?.role), estSecondaire }),
    [compteSession?.role, estSecondaire],
  );

  const recompter = useCallback(() => {
    compterFiches().then(setComptesParModule, () => undefined);
  }, []);

  const conflits = useConflitsSync({
    utilisateur: compteSession?.identifiant ?? '',
    estSecondaire,
    peutEcrire: droitsRole(compteSession?.role).peutEcrire,
    charge,
    compteId,
    jetonSecondaire: etatWifi.token,
    conflitsSecondaire: etatWifi.conflits,
    recompter,
    afficherMessage: afficherMessageEquipe,
  });

  const verrouiller = useCallback((raison: string) => {
    effacerMarqueSession();
    setSession((s) => ({ ...s, verrouille: true, raison }));
    setNav(fermerMenus);
    // The passphrase never outlives the session.
    setSauvegarde(null);
    // The login screen checks the accounts as stored now (a collaborator revoked meanwhile).
    lireComptes().then(setComptes, () => undefined);
  }, []);

  // What the server's cycle reports: accounts changed, records pulled, conflicts met.
  const comptesServeur = useCallback(() => {
    void lireComptes().then(setComptes, () => undefined);
    comptesChanges();
  }, [comptesChanges]);
  const donneesServeur = useCallback(() => {
    recompter();
    setRevisionDonnees((n) => n + 1);
  }, [recompter]);
  const { synchroniserServeur } = useAppareilPrincipal({
    charge,
    estSecondaire,
    compteId,
    verrouiller,
    surComptes: comptesServeur,
    surDonnees: donneesServeur,
    surConflits: conflits.remplacer,
  });

  const donneesChangees = useCallback(() => {
    recompter();
    synchroniserServeur();
  }, [recompter, synchroniserServeur]);

  // What follows a screen change: scroll to the top, recount on the dashboard.
  const numeroVu = useRef(0);
  useEffect(() => {
    if (nav.numero === numeroVu.current) return;
    numeroVu.current = nav.numero;
    if (nav.defilerEnHaut) window.scrollTo(0, 0);
    if (nav.ecran === 'accueil') recompter();
  }, [nav.numero, nav.defilerEnHaut, nav.ecran, recompter]);

  useAppareilSecondaire({
    wifi,
    charge,
    estSecondaire,
    conflitsEnAttente: conflits.conflits.length > 0,
  });

  const dialogues = useMemo(
    () => ({
      sauvegardeOuverte: sauvegarde !== null,
      conflitsEnAttente: conflits.conflits.length > 0,
      fermerSauvegarde: () => setSauvegarde(null),
      effacerConflits: conflits.effacer,
    }),
    [sauvegarde, conflits.conflits.length, conflits.effacer],
  );

  const entree = ecranEntree({
    charge,
    estSecondaire,
    aCompteSession: compteSession !== null,
    verrouille: session.verrouille,
  });
  useRetour(nav, setNav, entree === 'application', dialogues);
  useHistoriqueRetour(nav, entree === 'application');

  const actions: ActionsCadre = useMemo(
    () => ({
      surModule: (id) => setNav((e) => naviguer(e, { type: 'module', moduleId: id }, acces)),
      surEcran: (ecran: IdEcran, reinitialiser = false) =>
        setNav((e) => naviguer(e, { type: 'ecran', ecran, reinitialiser }, acces)),
      surRetour: retour,
      surTheme: () => setTheme(themeInverse(theme)),
      surVerrou: () => {
        if (estSecondaire) {
          setNav(fermerMenus);
          void sessionWifi.deconnecter(MESSAGE_DECONNEXION_SECONDAIRE);
        } else verrouiller(RAISON_VERROU_MANUEL);
      },
      surTiroir: () => setNav(basculerTiroir),
      surPlus: () => setNav(basculerPlus),
      surFermerMenus: () => setNav(fermerMenus),
      surBarreLaterale: () => setBarreRepliee((r) => !r),
      surContinuerSaisie: () => setNav(continuerSaisie),
      surQuitterSansEnregistrer: () => setNav(quitterSansEnregistrer),
      surQuitterFormation: () => setFormation(false),
      surModifications: (modifs) => setNav((e) => signalerModifications(e, modifs)),
      surVue: (vue) => setNav((e) => signalerVue(e, vue)),
      surPratiquer: (moduleId) => {
        setFormation(true);
        setNav((e) => ({ ...e, moduleId }));
      },
      surDonneesChangees: donneesChangees,
    }),
    [acces, theme, setTheme, verrouiller, donneesChangees, estSecondaire, sessionWifi],
  );

  function ouvrirSession(compte: Compte) {
    marquerSession(compte.id);
    setSession({ compte, verrouille: false, raison: '' });
    setNav(afficherAccueil);
  }

  if (echec !== null) return <EchecDemarrage raison={echec} surReessayer={reessayer} />;
  if (entree === 'chargement' || !boot || !structureCourante) return <Chargement />;
  if (entree !== 'application' || !compteSession) {
    return (
      <EntreeApp
        entree={entree}
        compact={compact}
        comptes={comptes}
        raison={session.raison}
        structure={structureCourante}
        detection={boot.detection}
        messageWifi={etatWifi.message}
        surInitialisee={(compte, nouvelle) => {
          setComptes([compte]);
          setStructure(nouvelle);
          ouvrirSession(compte);
          recompter();
        }}
        surConnecte={ouvrirSession}
        surRejoint={(token, compte, structureServeur) => {
          sessionWifi.ouvrir(token, compte, structureServeur);
          setNav(afficherAccueil);
          void sessionWifi.rafraichir();
        }}
      />
    );
  }

  return (
    <Cadre
      nav={nav}
      acces={acces}
      theme={theme}
      compact={compact}
      clavierOuvert={clavierOuvert}
      barreLateraleRepliee={barreRepliee}
      formation={formation}
      identifiant={compteSession.identifiant}
      actions={actions}
      banniere={
        estSecondaire ? (
          <BanniereWifi
            etat={etatWifi}
            surSynchroniser={() => void sessionWifi.sonder()}
            surDeconnexion={() => void sessionWifi.deconnecter(MESSAGE_DECONNEXION_SECONDAIRE)}
            surEcarterRefus={(op) => sessionWifi.ecarterRefus(op)}
            conflitsReportes={conflits.reportes}
            surReprendreConflits={conflits.reprendre}
          />
        ) : null
      }
    >
      <EcranCourant
        nav={nav}
        acces={acces}
        compte={compteSession}
        structure={structureCourante}
        comptesParModule={comptesAffiches}
        identifiantCourt={boot.identifiantCourt}
        actions={actions}
        surStructure={(nouvelle) => {
          setStructure(nouvelle);
          synchroniserServeur();
        }}
        surRecompter={donneesChangees}
        sauvegarde={sauvegarde}
        surSauvegarde={setSauvegarde}
        surConflits={conflits.ajouter}
        formation={formation}
        equipe={equipe}
        surComptes={setComptes}
        surEquipeModifiee={synchroniserServeur}
        revisionDonnees={revisionDonnees}
        secondaire={
          estSecondaire
            ? {
                tables: etatWifi.tables,
                soumettre: sessionWifi.soumettreChangement,
                connecte: etatWifi.connecte,
              }
            : undefined
        }
        surChargerExemples={async () => {
          await chargerExemples(compteSession?.identifiant ?? '');
          donneesChangees();
        }}
      />
      <ModaleConflitsSync
        conflits={conflits.conflits}
        surResoudre={conflits.resoudre}
        surReporter={conflits.effacer}
        devise={structureCourante.devise}
      />
    </Cadre>
  );
}
