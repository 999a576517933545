// The single root of the interface: boots, decides the entry screen, holds the session, the
// navigation and the device adaptation, and hosts the application frame.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Compte } from '../accounts/comptes';
import { droitsRole } from '../accounts/droits';
import { EcranConnexion } from '../accounts/EcranConnexion';
import { EcranInitialisation } from '../accounts/EcranInitialisation';
import type { EtatDialogueSauvegarde } from '../accounts/DialogueSauvegarde';
import { ModaleConflitsSync } from '../accounts/ModaleConflitsSync';
import { useEtatEquipe } from '../accounts/etat-equipe';
import {
  RAISON_VERROU_MANUEL,
  creerSurveillanceVerrou,
  effacerMarqueSession,
  marquerSession,
} from '../accounts/session';
import type { Structure } from '../accounts/structure';
import { resoudreConflit } from '../accounts/sync';
import type { ChoixConflit, ConflitSync } from '../accounts/sync-paquet';
import { ecouterConflitsWifi } from '../collaboration/conflits-wifi';
import { MODULES } from '../records/catalogue';
import { chargerExemples, reouvrirMagasin } from '../records/store';
import { lireComptes } from '../records/store-comptes';
import { MESSAGES_MAGASIN, messageErreurMagasin } from '../records/store-erreurs';
import { demarrerSauvegardesAuto } from '../accounts/sauvegarde-auto-planif';
import { Cadre, type ActionsCadre } from './Cadre';
import { Chargement, EchecDemarrage } from './Chargement';
import { compterFiches } from './comptage';
import { useClavier, useCompact, useDensite, useTheme } from './crochets';
import { demarrer, suivreDemarrage, type ResultatDemarrage } from './demarrage';
import { EcranAVenir } from './EcranAVenir';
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
  quitterSansEnregistrer,
  signalerModifications,
  signalerVue,
  type Acces,
} from './navigation';
import { retour, useRetour } from './retour';
import { themeInverse } from './theme';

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

  const charge = boot !== null;
  const estSecondaire = boot?.detection.estSecondaire === true;
  const compteConnecte = session.compte && !session.verrouille ? session.compte : null;
  const compteId = compteConnecte?.id ?? null;

  const [theme, setTheme] = useTheme(compteId);
  const compact = useCompact();
  useDensite(compteId, compact);
  const clavierOuvert = useClavier();

  const acces: Acces = useMemo(
    () => ({ droits: droitsRole(session.compte?.role), estSecondaire }),
    [session.compte?.role, estSecondaire],
  );

  const recompter = useCallback(() => {
    compterFiches().then(setComptesParModule, () => undefined);
  }, []);

  useEffect(
    () =>
      suivreDemarrage(demarrer(), {
        surResultat: (r) => {
          // A database that answers after the delay opens the application by itself.
          setEchec(null);
          setSession({ compte: r.compteSession, verrouille: r.verrouille, raison: r.raison });
          setComptes(r.comptes);
          setStructure(r.structure);
          setComptesParModule(r.comptesParModule);
          setBoot(r);
        },
        surEchec: (erreur) => setEchec(messageErreurMagasin(erreur)),
        surDelai: () => setEchec(MESSAGES_MAGASIN.delai),
      }),
    [essai],
  );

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

  const resoudre = useCallback(
    async (conflit: ConflitSync, choix: ChoixConflit) => {
      const message = await resoudreConflit(conflit, choix, {
        utilisateur: session.compte?.identifiant ?? '',
        estSecondaire,
      });
      setConflits((l) => l.filter((c) => c !== conflit));
      if (message) afficherMessageEquipe(message);
      recompter();
    },
    [session.compte?.identifiant, estSecondaire, recompter, afficherMessageEquipe],
  );

  useEffect(() => {
    if (!charge || !compteId || estSecondaire) return;
    const surveillance = creerSurveillanceVerrou({ surVerrou: verrouiller });
    return () => surveillance.arreter();
  }, [charge, compteId, estSecondaire, verrouiller]);

  const entree = ecranEntree({
    charge,
    estSecondaire,
    aCompteSession: session.compte !== null,
    verrouille: session.verrouille,
  });
  useRetour(nav, setNav, entree === 'application', dialogues);

  const actions: ActionsCadre = useMemo(
    () => ({
      surModule: (id) => setNav((e) => naviguer(e, { type: 'module', moduleId: id }, acces)),
      surEcran: (ecran: IdEcran, reinitialiser = false) =>
        setNav((e) => naviguer(e, { type: 'ecran', ecran, reinitialiser }, acces)),
      surRetour: retour,
      surTheme: () => setTheme(themeInverse(theme)),
      surVerrou: () => verrouiller(RAISON_VERROU_MANUEL),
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
      surDonneesChangees: recompter,
    }),
    [acces, theme, setTheme, verrouiller, recompter],
  );

  function ouvrirSession(compte: Compte) {
    marquerSession(compte.id);
    setSession({ compte, verrouille: false, raison: '' });
    setNav(afficherAccueil);
  }

  if (echec !== null) return <EchecDemarrage raison={echec} surReessayer={reessayer} />;
  if (entree === 'chargement' || !boot || !structure) return <Chargement />;
  if (entree !== 'application' || !session.compte) {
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
            structure={structure}
            surConnecte={ouvrirSession}
          />
        )}
        {entree === 'rejoindre' && (
          <EcranAVenir id="rejoindre-equipe" titre="Rejoindre l'équipe" icone="equipe" />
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
      identifiant={session.compte.identifiant}
      actions={actions}
    >
      <EcranCourant
        nav={nav}
        acces={acces}
        compte={session.compte}
        structure={structure}
        comptesParModule={comptesParModule}
        identifiantCourt={boot.identifiantCourt}
        actions={actions}
        surStructure={setStructure}
        surRecompter={recompter}
        sauvegarde={sauvegarde}
        surSauvegarde={setSauvegarde}
        surConflits={(nouveaux) => setConflits((l) => [...l, ...nouveaux])}
        formation={formation}
        equipe={equipe}
        surComptes={setComptes}
        surChargerExemples={async () => {
          await chargerExemples(session.compte?.identifiant ?? '');
          recompter();
        }}
      />
      <ModaleConflitsSync
        conflits={conflits}
        surResoudre={resoudre}
        surReporter={() => setConflits([])}
      />
    </Cadre>
  );
}
