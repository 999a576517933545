// Team screen ("equipe"): the local-network card with the screen's message line, the new
// collaborator form, the invitation just generated with its QR Code, the code check, the
// account table and the synchronisation packages. The message line and the invitation shown
// are the shell's (`EtatEquipe`), so they outlive a visit to another screen.

import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { CarteReseauLocal } from './CarteReseauLocal';
import { serveurProprietaire } from '../serveur-wifi/proprietaire';
import { ouvrirLienWhatsApp } from '../documents/sorties';
import { lienWhatsApp, lienWhatsAppSansDestinataire } from '../documents/whatsapp';
import { copierTexte } from '../outils/presse-papiers';
import { useActionUnique } from '../outils/useActionUnique';
import { APP } from '../domaine/catalogue';
import { paysParCode } from '../domaine/pays';
import { lireComptes } from '../magasin/store-comptes';
import { numeroWhatsApp, type SaisieCollaborateur } from '../domaine/collaborateurs';
import type { Compte } from '../domaine/comptes';
import type { DroitsRole } from '../domaine/droits';
import {
  basculerCollaborateur,
  creerCollaborateur,
  inviterCollaborateur,
  verifierCode,
  type ResultatEquipe,
} from './equipe';
import { TableComptes } from './equipe-comptes';
import { FormulaireCode, FormulaireCollaborateur, WIFI_EQUIPE_DEFAUT } from './equipe-formulaires';
import { BlocInvitation } from './equipe-invitation';
import { SectionPaquetsSync } from './equipe-paquets';
import type { EtatEquipe } from './etat-equipe';
import { lienInvitation, messageInvitation, type Invitation } from '../domaine/invitations';
import type { Structure } from '../domaine/structure';
import './EcranEquipe.css';

export const MESSAGE_LIEN_COPIE = "Lien d'invitation exact copié dans le presse-papiers.";
export const MESSAGE_INVITATION_COPIEE = "Message d'invitation copié dans le presse-papiers.";

export interface ProprietesEcranEquipe {
  readonly compte: Compte;
  readonly droits: DroitsRole;
  readonly structure: Structure;
  readonly etat: EtatEquipe;
  /** The account list changed (the login screen and the shell read it). */
  surComptes(comptes: Compte[]): void;
  /**
   * An account or invitation changed: the collaboration cycle publishes a fresh snapshot
   * (and pulls pending changes at once when `tirer`) while the server runs.
   */
  surEquipeModifiee?(options: { tirer: boolean }): void;
  /** The synchronisation package buttons, shown in the last section. */
  paquets?: ReactNode;
}

/** The link of an invitation opened in WhatsApp: to its number, or to a contact WhatsApp asks for. */
function lienEnvoi(invitation: Invitation, texte: string): string {
  const numero = numeroWhatsApp(invitation.telephone_whatsapp);
  return numero !== '' ? lienWhatsApp(texte, numero) : lienWhatsAppSansDestinataire(texte);
}

export function EcranEquipe(p: ProprietesEcranEquipe) {
  const { etat, surComptes } = p;
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [urlBase, setUrlBase] = useState('');
  const [serveurActif, setServeurActif] = useState(false);
  const [wifi, setWifi] = useState(WIFI_EQUIPE_DEFAUT);
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(false);

  const recharger = useCallback(
    () =>
      lireComptes().then(
        (lus) => {
          setComptes(lus);
          surComptes(lus);
        },
        // The table keeps what it shows; the next action reloads it.
        () => undefined,
      ),
    [surComptes],
  );

  // Opening the screen reloads the account list, and so do accounts changed elsewhere (a
  // collaborator's first access pulled from the collaboration server).
  const { revisionComptes } = etat;
  useEffect(() => {
    let actif = true;
    lireComptes().then(
      (lus) => {
        if (!actif) return;
        setComptes(lus);
        surComptes(lus);
      },
      () => undefined,
    );
    return () => {
      actif = false;
    };
  }, [surComptes, revisionComptes]);

  // A new message scrolls its line into view when the action was started further down.
  const racine = useRef<HTMLElement>(null);
  const numeroVu = useRef(etat.numeroMessage);
  useEffect(() => {
    if (etat.numeroMessage === numeroVu.current) return;
    numeroVu.current = etat.numeroMessage;
    const ligne = racine.current?.querySelector<HTMLElement>('[data-testid="message-equipe"]');
    if (!ligne) return;
    const cadre = ligne.getBoundingClientRect();
    if (cadre.top < 0 || cadre.bottom > window.innerHeight) {
      ligne.scrollIntoView?.({ block: 'center', behavior: 'smooth' });
    }
  }, [etat.numeroMessage]);

  const { setInvitation } = etat;
  const surUrlBase = useCallback(
    (adresse: string, actif: boolean) => {
      setUrlBase(adresse);
      setServeurActif(actif);
      // A running server's address replaces the shown link's (the stored links are rewritten
      // when the server starts).
      if (actif && adresse !== '') {
        setInvitation((i) => (i ? { ...i, lien_local: lienInvitation(adresse, i.code) } : i));
      }
    },
    [setInvitation],
  );

  /** Runs one action at a time and shows its message; a refusal changes nothing else. */
  async function executer(
    action: () => Promise<ResultatEquipe | null>,
    apres?: (r: Extract<ResultatEquipe, { ok: true }>) => void,
  ): Promise<boolean> {
    if (enCours.current) return false;
    enCours.current = true;
    setOccupe(true);
    try {
      const r = await action();
      if (!r) return false;
      etat.afficherMessage(r.message);
      if (r.ok) apres?.(r);
      return r.ok;
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  }

  const contexte = () => ({ utilisateur: p.compte.identifiant, urlBase });

  const creer = (saisie: SaisieCollaborateur) =>
    executer(
      () => creerCollaborateur(saisie, comptes, contexte()),
      (r) => {
        if (r.invitation) etat.setInvitation(r.invitation);
        void recharger();
        p.surEquipeModifiee?.({ tirer: false });
      },
    );

  const inviter = (compte: Compte) =>
    void executer(
      () => inviterCollaborateur(compte, contexte()),
      (r) => {
        if (r.invitation) etat.setInvitation(r.invitation);
        p.surEquipeModifiee?.({ tirer: false });
      },
    );

  const basculer = (compte: Compte) =>
    void executer(
      () => basculerCollaborateur(compte, p.compte.identifiant),
      () => {
        void recharger();
        p.surEquipeModifiee?.({ tirer: true });
      },
    );

  const valider = (code: string) =>
    executer(
      () => verifierCode(code, Date.now()),
      () => p.surEquipeModifiee?.({ tirer: false }),
    );

  // A double tap opens WhatsApp once.
  const [envoyerWhatsApp] = useActionUnique(async (lien: string) =>
    etat.afficherMessage((await ouvrirLienWhatsApp(lien)).message),
  );

  const activerPartage = () =>
    void executer(async () => ({
      ok: true,
      message: (await serveurProprietaire.basculerVers(true, p.compte.identifiant)).message,
    }));

  const invitation = etat.invitation;
  const texteInvitation = invitation
    ? messageInvitation(APP.nom, invitation, wifi, p.compte.nom_complet)
    : '';

  return (
    <section
      className="riviro-ecran riviro-equipe"
      data-testid="ecran-equipe"
      data-messages={etat.numeroMessage}
      ref={racine}
    >
      <CarteReseauLocal
        compte={p.compte}
        droits={p.droits}
        message={etat.message}
        surMessage={etat.afficherMessage}
        surUrlBase={surUrlBase}
      />
      <FormulaireCollaborateur
        prefixeTelephone={`${paysParCode(p.structure.paysCode).indicatif} `}
        wifi={wifi}
        surWifi={setWifi}
        occupe={occupe}
        surCreer={creer}
      />
      {invitation && (
        <BlocInvitation
          invitation={invitation}
          message={texteInvitation}
          lienUtilisable={serveurActif}
          occupe={occupe}
          surActiverPartage={activerPartage}
          surCopierLien={() =>
            void copierTexte(invitation.lien_local).then(() =>
              etat.afficherMessage(MESSAGE_LIEN_COPIE),
            )
          }
          surCopierMessage={() =>
            void copierTexte(texteInvitation).then(() =>
              etat.afficherMessage(MESSAGE_INVITATION_COPIEE),
            )
          }
          surWhatsApp={() => void envoyerWhatsApp(lienEnvoi(invitation, texteInvitation))}
        />
      )}
      <FormulaireCode occupe={occupe} surValider={valider} />
      <TableComptes comptes={comptes} occupe={occupe} surInviter={inviter} surBasculer={basculer} />
      <SectionPaquetsSync>{p.paquets}</SectionPaquetsSync>
    </section>
  );
}
