// The local-network card at the top of the team screen. It holds the screen's message line and
// tells the screen which base address invitation links use: the interface's own address while
// the collaboration server is stopped, the server's once it runs.

import { useEffect } from 'react';
import type { Compte } from '../accounts/comptes';
import type { DroitsRole } from '../accounts/droits';
import { hotePresent } from '../documents/sorties';
import { Icone } from '../shell/Icone';
import { adresseInterface } from './adresse-base';

export const MESSAGE_SERVEUR_NATIF =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";

export interface ProprietesCarteReseauLocal {
  readonly compte: Compte;
  readonly droits: DroitsRole;
  /** The screen's message line. */
  readonly message: string;
  surMessage(message: string): void;
  /** The base address of invitation links, and whether it is the running server's. */
  surUrlBase(urlBase: string, serveurActif: boolean): void;
}

export function CarteReseauLocal(p: ProprietesCarteReseauLocal) {
  const { surUrlBase, surMessage } = p;
  useEffect(() => {
    surUrlBase(adresseInterface(window.location), false);
  }, [surUrlBase]);
  // Starting the server belongs to the installed application; a plain browser says so.
  const avecHote = hotePresent();
  return (
    <section className="riviro-carte riviro-equipe-carte" aria-labelledby="titre-reseau-local">
      <div className="riviro-equipe-reseau-entete">
        <h2 id="titre-reseau-local">Partage Wi-Fi local multi-appareils</h2>
        <span
          className="riviro-equipe-badge riviro-equipe-badge-gris"
          data-testid="badge-serveur-wifi"
        >
          Serveur Wi-Fi arrêté
        </span>
      </div>
      <p className="riviro-equipe-texte">
        Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se
        connectent via leur navigateur ou QR Code sur le même réseau Wi-Fi.
      </p>
      <div>
        <button
          type="button"
          className="riviro-btn riviro-btn-principal"
          data-testid="btn-toggle-wifi"
          disabled={avecHote}
          onClick={() => surMessage(MESSAGE_SERVEUR_NATIF)}
        >
          <Icone nom="equipe" taille={18} />
          Activer le partage Wi-Fi local
        </button>
      </div>
      <div
        className="riviro-alert-info riviro-equipe-message"
        role="status"
        data-testid="message-equipe"
      >
        {p.message}
      </div>
    </section>
  );
}
