// Pieces shared by the first-run and login cards: the brand heading and a labelled text field.

import { CompteurLongueur } from '../composants/CompteurLongueur';
import { useLayoutEffect, useRef } from 'react';

/** Fits the title on one line now and on every window resize. */
function useAjustement(ajuster: ((el: HTMLElement) => void) | undefined) {
  const titre = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => {
    const el = titre.current;
    if (!ajuster || !el) return;
    const refaire = () => ajuster(el);
    refaire();
    window.addEventListener('resize', refaire);
    return () => window.removeEventListener('resize', refaire);
  }, [ajuster]);
  return titre;
}

export function EnteteAcces(props: {
  titre: string;
  sousTitre: string;
  ajusterTitre?: (el: HTMLElement) => void;
  testidSousTitre?: string;
}) {
  const refTitre = useAjustement(props.ajusterTitre);
  return (
    <header className="riviro-acces-entete">
      <div className="riviro-acces-marques">
        <img className="riviro-acces-icone" src="./icon-256.png" alt="" width={56} height={56} />
        <img
          className="riviro-acces-logo"
          src="./medias/logos/logo-securite-privee-hdr.svg"
          alt=""
          height={40}
        />
      </div>
      <h1 className="riviro-acces-titre" ref={refTitre}>
        {props.titre}
      </h1>
      <p className="riviro-acces-sous-titre" data-testid={props.testidSousTitre}>
        {props.sousTitre}
      </p>
    </header>
  );
}

export function ChampTexte(props: {
  libelle: string;
  testid: string;
  valeur: string;
  surChange(valeur: string): void;
  part?: number;
  autoComplete?: string;
  max?: number;
}) {
  return (
    <label
      className="riviro-acces-champ"
      style={props.part ? { flex: `${props.part} 1 0` } : undefined}
    >
      <span>{props.libelle}</span>
      <input
        type="text"
        data-testid={props.testid}
        value={props.valeur}
        autoComplete={props.autoComplete ?? 'off'}
        maxLength={props.max}
        onChange={(e) => props.surChange(e.target.value)}
      />
      <CompteurLongueur texte={props.valeur} max={props.max} />
    </label>
  );
}
