// The header: back (tablet), modules menu (phone, tablet), sidebar toggle (desktop), icon,
// brand logo (desktop), the application name, then theme, settings and lock buttons.

import { useLayoutEffect, useRef } from 'react';
import { APP } from '../domaine/catalogue';
import { ajusterSurUneLigne, effacerAjustement } from '../composants/ajustement';
import { Icone } from '../composants/Icone';
import type { Theme } from '../composants/theme';

export const TITRE_MIN_PX = 10;
export const TITRE_MAX_PX = 16.5;

/** The application name, fitted on one line on compact devices, refitted on resize. */
export function TitreApplication({ compact }: { compact: boolean }) {
  const ref = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const ajuster = () =>
      compact
        ? ajusterSurUneLigne(element, TITRE_MIN_PX, TITRE_MAX_PX)
        : effacerAjustement(element);
    ajuster();
    window.addEventListener('resize', ajuster);
    window.addEventListener('orientationchange', ajuster);
    return () => {
      window.removeEventListener('resize', ajuster);
      window.removeEventListener('orientationchange', ajuster);
    };
  }, [compact]);
  return (
    <span ref={ref} className="riviro-header-titre" data-testid="titre-application">
      {APP.nom}
    </span>
  );
}

/** Application icon, brand logo (desktop) and title: the whole header of the entry screens. */
export function MarqueApplication({ compact }: { compact: boolean }) {
  return (
    <div className="riviro-header-marque">
      <img className="riviro-header-icone" src="icon-256.png" alt="" width={32} height={32} />
      <img
        className="riviro-header-logo"
        src="medias/logos/logo-securite-privee-hdr.svg"
        alt=""
        width={40}
        height={40}
      />
      <TitreApplication compact={compact} />
    </div>
  );
}

export function EnTeteEntree({ compact }: { compact: boolean }) {
  return (
    <header className="riviro-header" data-testid="entete">
      <MarqueApplication compact={compact} />
    </header>
  );
}

export interface ProprietesEnTete {
  compact: boolean;
  afficherRetour: boolean;
  tiroirOuvert: boolean;
  barreLateraleRepliee: boolean;
  theme: Theme;
  afficherParametres: boolean;
  identifiant: string;
  estSecondaire: boolean;
  surRetour(): void;
  surMenu(): void;
  surBarreLaterale(): void;
  surTheme(): void;
  surParametres(): void;
  surVerrou(): void;
}

export function EnTete(p: ProprietesEnTete) {
  const verrou = p.estSecondaire
    ? { libelle: 'Déconnecter la session Wi-Fi', bulle: `Déconnexion (${p.identifiant})` }
    : { libelle: 'Verrouiller la session', bulle: `Verrouiller (${p.identifiant})` };
  return (
    <header className="riviro-header" data-testid="entete">
      <div className="riviro-header-gauche">
        {p.afficherRetour && (
          <button
            type="button"
            className="riviro-header-btn riviro-seulement-tablette"
            aria-label="Retour"
            data-testid="btn-retour-entete"
            onClick={p.surRetour}
          >
            <Icone nom="chevron-gauche" />
          </button>
        )}
        <button
          type="button"
          className="riviro-header-btn riviro-header-btn-menu riviro-sauf-bureau"
          aria-label="Modules, menu principal"
          aria-expanded={p.tiroirOuvert}
          data-testid="btn-menu-modules"
          onClick={p.surMenu}
        >
          <Icone nom="menu" />
          <span className="riviro-header-btn-texte">Modules</span>
        </button>
        <button
          type="button"
          className="riviro-header-btn riviro-header-btn-texte-seul riviro-seulement-bureau"
          data-testid="btn-basculer-barre-laterale"
          aria-pressed={!p.barreLateraleRepliee}
          onClick={p.surBarreLaterale}
        >
          <Icone nom="menu" />
          <span>{p.barreLateraleRepliee ? 'Afficher menu' : 'Masquer menu'}</span>
        </button>
        <MarqueApplication compact={p.compact} />
      </div>
      <div className="riviro-header-droite">
        <button
          type="button"
          className="riviro-header-btn riviro-sauf-telephone"
          aria-label="Changer de thème"
          title="Changer de thème"
          data-testid="btn-theme"
          onClick={p.surTheme}
        >
          <Icone nom={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'} />
        </button>
        {p.afficherParametres && (
          <button
            type="button"
            className="riviro-header-btn riviro-sauf-telephone"
            aria-label="Paramètres"
            title="Paramètres"
            data-testid="btn-parametres"
            onClick={p.surParametres}
          >
            <Icone nom="parametres" />
          </button>
        )}
        <button
          type="button"
          className="riviro-header-btn riviro-header-btn-verrou"
          aria-label={verrou.libelle}
          title={verrou.bulle}
          data-testid="btn-verrouiller"
          onClick={p.surVerrou}
        >
          <Icone nom="cadenas" />
        </button>
      </div>
    </header>
  );
}
