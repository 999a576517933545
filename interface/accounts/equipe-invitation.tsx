// The invitation just generated: its code, exact link and message, the copy and WhatsApp
// buttons, and the QR Code of the link (drawn for 200 px, shown at 176 px on white).

import { useMemo } from 'react';
import { qrCodeSvg } from '../documents/qr';
import { Icone } from '../shell/Icone';
import type { Invitation } from './invitations';

export const TAILLE_QR_DESSIN = 200;
export const TAILLE_QR_AFFICHAGE = 176;

export function BlocInvitation(p: {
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
          Code d&apos;invitation 15 minutes : <strong>{invitation.code}</strong>
        </h2>
        <p className="riviro-equipe-lien">
          Lien exact :{' '}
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
