// The About screen: the application's identity and version, the maker's support and portal,
// and the publisher card with the manager's signature and the stamp.

import { APP } from '../domaine/catalogue';
import { EDITEUR } from './editeur';
import { adresseSvg } from './images-editeur';
import './aide.css';

const LOGO = adresseSvg(EDITEUR.logoSvg);
const SIGNATURE = adresseSvg(EDITEUR.signatureSvg);
const CACHET = adresseSvg(EDITEUR.cachetSvg);

export function EcranAPropos() {
  return (
    <section className="riviro-ecran" data-testid="ecran-apropos">
      <div className="riviro-carte riviro-apropos">
        <div className="riviro-apropos-tete">
          <img
            className="riviro-apropos-icone"
            src="./favicon.svg"
            width={58}
            height={58}
            alt={`Logo HDR ${APP.nom}`}
          />
          <span className="riviro-apropos-puce-logo">
            <img src={LOGO} alt="Logo officiel RIVIRO" />
          </span>
          <div className="riviro-apropos-nom">
            <h1 className="riviro-titre-ecran">À propos — {APP.nom}</h1>
            <p className="riviro-apropos-version">Version publique {APP.version}</p>
          </div>
        </div>

        <p>{APP.finalite}</p>
        <p className="riviro-apropos-faits">
          <span>
            <strong>Version publique :</strong> {APP.version}
          </span>
          <span>
            <strong>Assistance officielle RIVIRO (WhatsApp) :</strong> {EDITEUR.support}
          </span>
          <span>
            <strong>Portail officiel :</strong> {EDITEUR.portail}
          </span>
        </p>
        <hr className="riviro-apropos-separateur" />

        <div className="riviro-apropos-editeur" data-testid="carte-editeur">
          <span className="riviro-apropos-editeur-titre">Éditeur officiel</span>
          <em className="riviro-apropos-slogan">{EDITEUR.slogan}</em>
          <div className="riviro-apropos-signature">
            <span className="riviro-apropos-pour">POUR {EDITEUR.nom}</span>
            <span className="riviro-apropos-manager">{EDITEUR.titreManager}</span>
            <div className="riviro-apropos-images">
              <img
                className="riviro-apropos-sig"
                src={SIGNATURE}
                alt="Signature officielle du Manager RIVIRO"
              />
              <img
                className="riviro-apropos-cachet"
                src={CACHET}
                alt="Cachet circulaire officiel RIVIRO"
              />
            </div>
            <span className="riviro-apropos-filet" />
            <span className="riviro-apropos-nom-manager">{EDITEUR.nomManager}</span>
          </div>
        </div>
      </div>
    </section>
  );
}
