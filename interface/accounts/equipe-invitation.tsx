// The invitation just generated: its code, exact link and message, the copy and WhatsApp
// buttons, and the QR Code of the link (drawn for 200 px, shown at 176 px on white).

import { useMemo } from 'react';
import { qrCodeSvg } from '../documents/qr';
import { Icone } from '../composants/Icone';
import type { Invitation } from '../domaine/invitations';

export const TAILLE_QR_DESSIN = 200;
export const TAILLE_QR_AFFICHAGE = 176;

export const MESSAGE_LIEN_EN_ATTENTE =
  "Le partage Wi-Fi local n'est pas encore activé : le lien et le QR Code de cette invitation ne fonctionneront qu'une fois le partage actif. Activez-le avant d'envoyer l'invitation ; le lien sera alors mis à l'adresse de cet appareil sur le réseau.";

export function BlocInvitation(p: {
  invitation: Invitation;
  message: string;
  /** False while the collaboration server is stopped: the link leads nowhere yet. */
  lienUtilisable: boolean;
  occupe: boolean;
  surActiverPartage(): void;
  surCopierLien(): void;
  surCopierMessage(): void;
  surWhatsApp(): void;
}) {
  const { invitation } = p;
  if (!p.lienUtilisable) {
    return (
      <section
        className="riviro-carte riviro-equipe-carte riviro-equipe-invitation"
        aria-labelledby="titre-invitation"
        data-testid="bloc-invitation"
      >
        <div className="riviro-equipe-invitation-texte">
          <h2 id="titre-invitation" data-testid="invitation-code">
            Code d&apos;invitation 15 minutes : <strong>{invitation.code}</strong>
          </h2>
          <p className="riviro-alert-info" data-testid="invitation-lien-en-attente">
            {MESSAGE_LIEN_EN_ATTENTE}
          </p>
          <div className="riviro-equipe-actions">
            <button
              type="button"
              className="riviro-btn riviro-btn-principal"
              data-testid="btn-activer-partage-invitation"
              disabled={p.occupe}
              aria-busy={p.occupe}
              onClick={p.surActiverPartage}
            >
              <Icone nom="equipe" taille={18} />
              Activer le partage Wi-Fi local
            </button>
          </div>
        </div>
      </section>
    );
  }
  return <BlocInvitationPret {...p} />;
}

function BlocInvitationPret(p: {
  invitation: Invitation;
  message: string;
  surCopierLien(): void;
  surCopierMessage(): void;
  surWhatsApp(): void;
}) {
  const { invitation } = p;
  const qr = useMemo(
    () => qrCodeSvg(invitation.lien_local, TAILLE_QR_DESSIN),
    [invitation.lien_local],
  );
  return (
    <section
      className="riviro-carte riviro-equipe-carte riviro-equipe-invitation"
      aria-labelledby="titre-invitation"
      data-testid="bloc-invitation"
    >
      <div className="riviro-equipe-invitation-texte">
        <h2 id="titre-invitation" data-testid="invitation-code">
          Code d&apos;invitation 15 minutes : <strong>{invitation.code}</strong>
        </h2>
        <p className="riviro-equipe-lien">
          Lien exact :{' '}
          <span className="riviro-code" data-testid="invitation-lien">
            {invitation.lien_local}
          </span>
        </p>
        <pre className="riviro-equipe-message-invitation" data-testid="invitation-message">
          {p.message}
        </pre>
        <div className="riviro-equipe-actions">
          <button
            type="button"
            className="riviro-btn riviro-btn-secondaire"
            data-testid="btn-copier-lien"
            onClick={p.surCopierLien}
          >
            <Icone nom="copier" taille={18} />
            Copier le lien
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-secondaire"
            data-testid="btn-copier-invitation"
            onClick={p.surCopierMessage}
          >
            <Icone nom="copier" taille={18} />
            Copier l&apos;invitation
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-whatsapp"
            data-testid="btn-whatsapp-invitation"
            onClick={p.surWhatsApp}
          >
            <Icone nom="partage" taille={18} />
            Envoyer sur WhatsApp
          </button>
        </div>
      </div>
      <figure className="riviro-equipe-qr">
        <img
          src={qr}
          width={TAILLE_QR_AFFICHAGE}
          height={TAILLE_QR_AFFICHAGE}
          alt={`QR Code invitation ${invitation.code}`}
          data-testid="qr-invitation"
        />
        <figcaption>Scanner pour rejoindre</figcaption>
      </figure>
    </section>
  );
}
