// The single root of the interface: boots, decides the entry screen, holds the session, the
// navigation and the device adaptation, and hosts the application frame.

import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
} from 'react';
import type { Compte } from '../domaine/comptes';
import { droitsRole } from '../domaine/droits';
import { EcranConnexion } from '../accounts/EcranConnexion';
import { EcranInitialisation } from '../accounts/EcranInitialisation';
import type { EtatDialogueSauvegarde } from '../accounts/DialogueSauvegarde';
import { ModaleConflitsSync } from '../accounts/ModaleConflitsSync';
import { useEtatEquipe } from '../accounts/etat-equipe';
import {
  MESSAGE_DECONNEXION_SECONDAIRE,
  RAISON_VERROU_MANUEL,
  creerSurveillanceVerrou,
  effacerMarqueSession,
  marquerSession,
} from '../accounts/session';
import type { Structure } from '../domaine/structure';
import { resoudreConflit } from '../accounts/sync';
import type { ChoixConflit } from '../accounts/sync-paquet';
import type { ConflitSync } from '../magasin/conflit-sync';
import { MODULES } from '../domaine/catalogue';
import { chargerExemples, reouvrirMagasin } from '../magasin/store';
import { MESSAGES_MAGASIN, messageErreurMagasin } from '../magasin/store-erreurs';
import { demarrerSauvegardesAuto } from '../accounts/sauvegarde-auto-planif';
import { sauvegarderAutomatiquement } from '../accounts/sauvegarde-auto';
import { surMomentsDeSauvegarde } from '../hote/fenetre-navigateur';
import { lireComptes } from '../magasin/store-comptes';
import { lireToken } from '../collaboration/client';
import { ConflitWifiRenouvele, ecouterConflitsWifi } from '../accounts/conflits-wifi';
import { EcranRejoindre } from '../collaboration/EcranRejoindre';
import { BanniereWifi } from '../collaboration/BanniereWifi';
import { hotePresent, lireStatut } from '../serveur-wifi/hote-wifi';
import { PERIODE_CYCLE_MS, serveurProprietaire } from '../serveur-wifi/proprietaire';
import { PERIODE_SONDAGE_MS, SessionSecondaire } from '../collaboration/session-secondaire';
import { Cadre } from './Cadre';
import type { ActionsCadre } from './actions-cadre';
import { Chargement, EchecDemarrage } from './Chargement';
import { compterDepuisTables, compterFiches } from './comptage';
import { useClavier, useCompact, useDensite, useTheme } from '../composants/crochets';
import { demarrer, suivreDemarrage, type ResultatDemarrage } from './demarrage';
import { EcranCourant } from './EcranCourant';
import { EnTeteEntree } from './EnTete';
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
  profondeurRetour,
  quitterSansEnregistrer,
  signalerModifications,
  signalerVue,
  type Acces,
} from './navigation';
import { retour, useRetour } from './retour';
import { themeInverse } from '../composants/theme';
import { suivreHistorique, type SynchroHistorique } from './historique-navigateur';
import { nombreDialogues, suivreDialogues } from '../outils/dialogue';

interface Session {
  compte: Compte | null;
  verrouille: boolean;
  raison: string;
}

export function App() {
  const [boot, setBoot] = useState<ResultatDemarrage | null>(null);
  const [session, setSession] = useState<Session>({ compte: null, verrouille: false, raison: '' });
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [structure, setStructure] = useState<Structure | null>(null);
  const [comptesParModule, setComptesParModule] = useState<Record<string, number>>({});
  const [nav, setNav] = useState(() => etatInitial(MODULES[0].id));
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [formation, setFormation] = useState(false);
  const [echec, setEchec] = useState<string | null>(null);
  const [essai, setEssai] = useState(0);
  const [conflits, setConflits] = useState<ConflitSync[]>([]);
  const [sauvegarde, setSauvegarde] = useState<EtatDialogueSauvegarde | null>(null);
  const equipe = useEtatEquipe();
  const afficherMessageEquipe = equipe.afficherMessage;
  const comptesChanges = equipe.comptesChanges;
  const [revisionDonnees, setRevisionDonnees] = useState(0);

  // A secondary device's collaboration session, and the owner's collaboration server.
  const sessionWifi = useMemo(() => new SessionSecondaire(), []);
  const etatWifi = useSyncExternalStore(
    useCallback((abonne: () => void) => sessionWifi.abonner(abonne), [sessionWifi]),
    () => sessionWifi.lire(),
  );
  const statutServeur = useSyncExternalStore(
    useCallback((abonne: () => void) => serveurProprietaire.abonner(abonne), []),
    () => serveurProprietaire.lire(),
  );

  const charge = boot !== null;
  const estSecondaire = boot?.detection.estSecondaire === true;
  const compteWifi = useMemo(
    () =>
      etatWifi.compte ? ({ sel_hex: '', pin_hash_hex: '', ...etatWifi.compte } as Compte) : null,
    [etatWifi.compte],
  );
  const compteSession = estSecondaire ? compteWifi : session.compte;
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

  // After a local change, an account change or a settings change: publish at once.
  const synchroniserServeur = useCallback(() => {
    if (serveurProprietaire.doitTourner()) void serveurProprietaire.cycle();
  }, []);

  const donneesChangees = useCallback(() => {
    recompter();
    synchroniserServeur();
  }, [recompter, synchroniserServeur]);

  useEffect(() => {
    serveurProprietaire.rappels = {
      surComptes: () => {
        void lireComptes().then(setComptes, () => undefined);
        comptesChanges();
      },
      surDonnees: () => {
        recompter();
        setRevisionDonnees((n) => n + 1);
      },
      // A record pulled again replaces its pending conflict (the newest version to compare).
      surConflits: (nouveaux) =>
        setConflits((l) => [
          ...l.filter((c) => !nouveaux.some((n) => n.table === c.table && n.id === c.id)),
          ...nouveaux,
        ]),
    };
  }, [recompter, comptesChanges]);

  useEffect(() => {
    let actif = true;
    // A secondary device resumes its session, the main device reads the server's status, then
    // the application opens.
    const ouvrir = async (r: ResultatDemarrage) => {
      if (r.detection.estSecondaire) {
        const token = lireToken();
        if (token) await sessionWifi.reprendre(token);
      } else if (r.etatServeur !== null) {
        serveurProprietaire.initialiser(lireStatut(r.etatServeur));
      }
      if (!actif) return;
      // A database that answers after the delay opens the application by itself.
      setEchec(null);
      setSession({ compte: r.compteSession, verrouille: r.verrouille, raison: r.raison });
      setComptes(r.comptes);
      setStructure(r.structure);
      setComptesParModule(r.comptesParModule);
      setBoot(r);
    };
    const arreter = suivreDemarrage(demarrer(), {
      surResultat: (r) => void ouvrir(r),
      surEchec: (erreur) => setEchec(messageErreurMagasin(erreur)),
      surDelai: () => setEchec(MESSAGES_MAGASIN.delai),
    });
    return () => {
      actif = false;
      arreter();
    };
  }, [essai, sessionWifi]);

  const reessayer = () => {
    reouvrirMagasin();
    setEchec(null);
    setEssai((n) => n + 1);
  };

  // What follows a screen change: scroll to the top, recount on the dashboard.
  const numeroVu = useRef(0);
  useEffect(() => {
    if (nav.numero === numeroVu.current) return;
    numeroVu.current = nav.numero;
    if (nav.defilerEnHaut) window.scrollTo(0, 0);
    if (nav.ecran === 'accueil') recompter();
  }, [nav.numero, nav.defilerEnHaut, nav.ecran, recompter]);

  const verrouiller = useCallback((raison: string) => {
    effacerMarqueSession();
    setSession((s) => ({ ...s, verrouille: true, raison }));
    setNav(fermerMenus);
    // The passphrase never outlives the session.
    setSauvegarde(null);
    // The login screen checks the accounts as stored now (a collaborator revoked meanwhile).
    lireComptes().then(setComptes, () => undefined);
  }, []);

  // Automatic backups on the main device, from start-up to the window's close.
  useEffect(
    () => (charge && !estSecondaire ? demarrerSauvegardesAuto() : undefined),
    [charge, estSecondaire],
  );
  // A window that is a browser (Windows) cannot wait at its close: the page backs up itself.
  useEffect(
    () =>
      charge && !estSecondaire
        ? surMomentsDeSauvegarde(() => void sauvegarderAutomatiquement('fermeture'))
        : undefined,
    [charge, estSecondaire],
  );

  // Conflicts met by the collaboration client join the pending list, oldest first.
  useEffect(() => ecouterConflitsWifi((c) => setConflits((l) => [...l, c])), []);

  const dialogues = useMemo(
    () => ({
      sauvegardeOuverte: sauvegarde !== null,
      conflitsEnAttente: conflits.length > 0,
      fermerSauvegarde: () => setSauvegarde(null),
      effacerConflits: () => setConflits([]),
    }),
    [sauvegarde, conflits.length],
  );

  const identifiantSession = compteSession?.identifiant ?? '';
  const resoudre = useCallback(
    async (conflit: ConflitSync, choix: ChoixConflit) => {
      let message: string | null;
      try {
        message = await resoudreConflit(conflit, choix, {
          utilisateur: identifiantSession,
          estSecondaire,
        });
      } catch (erreur) {
        if (erreur instanceof ConflitWifiRenouvele) {
          // Changed again meanwhile: the same conflict, with the newest version to compare.
          const renouvele = { ...conflit, distant: erreur.distant };
          setConflits((l) => l.map((c) => (c === conflit ? renouvele : c)));
          throw new Error(erreur.message);
        }
        throw erreur;
      }
      setConflits((l) => l.filter((c) => c !== conflit));
      if (message) afficherMessageEquipe(message);
      recompter();
    },
    [identifiantSession, estSecondaire, recompter, afficherMessageEquipe],
  );

  useEffect(() => {
    if (!charge || !compteId || estSecondaire) return;
    const surveillance = creerSurveillanceVerrou({ surVerrou: verrouiller });
    return () => surveillance.arreter();
  }, [charge, compteId, estSecondaire, verrouiller]);

  // Secondary device with a session: 5 minutes without activity close it; every 4 s the queue
  // is replayed or the snapshot refreshed.
  const sessionOuverte = estSecondaire && etatWifi.token !== null && etatWifi.compte !== null;
  useEffect(() => {
    if (!charge || !sessionOuverte) return;
    const surveillance = creerSurveillanceVerrou({
      secondaire: true,
      surVerrou: (raison) => void sessionWifi.deconnecter(raison),
    });
    const sondage = setInterval(() => void sessionWifi.sonder(), PERIODE_SONDAGE_MS);
    return () => {
      surveillance.arreter();
      clearInterval(sondage);
    };
  }, [charge, sessionOuverte, sessionWifi]);

  // The collaboration server moved to another port and everything queued here reached it: the
  // page follows it, unless a conflict is still to be settled here.
  const serveurDeplace = etatWifi.serveurDeplace;
  useEffect(() => {
    if (!serveurDeplace || !etatWifi.token || conflits.length > 0) return;
    window.location.replace(sessionWifi.adresseSuivie(serveurDeplace));
  }, [serveurDeplace, etatWifi.token, conflits.length, sessionWifi]);

  // Main device with the server running: the pull-and-publish cycle every 2 s.
  useEffect(() => {
    if (!charge || estSecondaire || !statutServeur.actif || !hotePresent()) return;
    const minuterie = setInterval(() => void serveurProprietaire.cycle(), PERIODE_CYCLE_MS);
    return () => clearInterval(minuterie);
  }, [charge, estSecondaire, statutServeur.actif]);

  const entree = ecranEntree({
    charge,
    estSecondaire,
    aCompteSession: compteSession !== null,
    verrouille: session.verrouille,
  });
  useRetour(nav, setNav, entree === 'application', dialogues);

  // The browser's Back runs the back action: one history entry per level it can close.
  const dialoguesOuverts = useSyncExternalStore(suivreDialogues, nombreDialogues);
  const synchroHistorique = useRef<SynchroHistorique | null>(null);
  useLayoutEffect(() => {
    const synchro = suivreHistorique(retour);
    synchroHistorique.current = synchro;
    return () => synchro.arreter();
  }, []);
  const niveauxRetour = entree === 'application' ? profondeurRetour(nav) + dialoguesOuverts : 0;
  useLayoutEffect(() => {
    synchroHistorique.current?.fixer(niveauxRetour);
  }, [niveauxRetour]);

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
      <div className="riviro-entree">
        <EnTeteEntree compact={compact} />
        {entree === 'initialisation' && (
          <EcranInitialisation
            surTerminee={(compte, nouvelle) => {
              setComptes([compte]);
              setStructure(nouvelle);
              ouvrirSession(compte);
              recompter();
            }}
          />
        )}
        {entree === 'connexion' && (
          <EcranConnexion
            comptes={comptes}
            raison={session.raison}
            structure={structureCourante}
            surConnecte={ouvrirSession}
          />
        )}
        {entree === 'rejoindre' && (
          <EcranRejoindre
            detection={boot.detection}
            message={etatWifi.message}
            surConnecte={(token, compte, structureServeur) => {
              sessionWifi.ouvrir(token, compte, structureServeur);
              setNav(afficherAccueil);
              void sessionWifi.rafraichir();
            }}
          />
        )}
      </div>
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
        surConflits={(nouveaux) => setConflits((l) => [...l, ...nouveaux])}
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
        conflits={conflits}
        surResoudre={resoudre}
        surReporter={() => setConflits([])}
        devise={structureCourante.devise}
      />
    </Cadre>
  );
}
