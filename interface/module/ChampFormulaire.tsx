// One control of the record form, chosen by the field's type, with its label, "?" hint mark,
// hint line and error message. Element id "f-{cle}", test identifier "champ-{cle}".

import { CompteurLongueur } from '../composants/CompteurLongueur';
import { longueurMaxChamp } from '../domaine/longueurs';
import { useRef, useState, type CSSProperties } from 'react';
import type { DefinitionChamp } from '../domaine/catalogue';
import { ChampDate } from '../composants/ChampDate';
import { attributsCelluleGrille, type ChampMisEnPage } from '../domaine/mise-en-page';
import {
  formatMontant,
  lireNombreSaisi,
  nombreAffiche,
  texteNombreSaisi,
} from '../domaine/nombres';
import { estCleTelephone } from './formulaire-valeurs';

export interface ProprietesChampFormulaire {
  readonly place: ChampMisEnPage;
  readonly valeur: unknown;
  readonly erreur?: string;
  readonly devise: string;
  readonly onChange: (valeur: unknown) => void;
}

function texte(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

function Saisie(p: ProprietesChampFormulaire & { champ: DefinitionChamp; attributs: object }) {
  const { champ, valeur, onChange } = p;
  const commun = {
    ...p.attributs,
    placeholder: p.place.presentation.placeholder,
    maxLength: longueurMaxChamp(champ),
  };
  if (champ.type === 'textarea') {
    return (
      <textarea {...commun} value={texte(valeur)} onChange={(e) => onChange(e.target.value)} />
    );
  }
  if (champ.type === 'entier' || champ.type === 'montant') {
    return <SaisieNombre attributs={commun} valeur={valeur} onChange={onChange} />;
  }
  const telephone = estCleTelephone(champ.cle);
  return (
    <input
      {...commun}
      type={telephone ? 'tel' : 'text'}
      inputMode={telephone ? 'tel' : undefined}
      value={texte(valeur)}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

/**
 * An integer or amount: grouped by three at rest; on focus the plain stored number, wholly
 * selected so that typing replaces it (also when the focus comes from a click), and while
 * typing only what will be stored.
 */
function SaisieNombre(p: { attributs: object; valeur: unknown; onChange: (v: unknown) => void }) {
  const [brut, setBrut] = useState<string | null>(null);
  const clicDeFocus = useRef(false);
  const frappeDepuisFocus = useRef(false);
  return (
    <input
      {...p.attributs}
      type="text"
      inputMode="numeric"
      value={brut ?? nombreAffiche(p.valeur, false)}
      onMouseDown={(e) => {
        clicDeFocus.current = e.currentTarget !== document.activeElement;
      }}
      onMouseUp={(e) => {
        if (clicDeFocus.current) e.preventDefault();
        clicDeFocus.current = false;
      }}
      onFocus={(e) => {
        const champ = e.currentTarget;
        frappeDepuisFocus.current = false;
        setBrut(nombreAffiche(p.valeur, true));
        // Once the plain value is in place (changing the value moves the caret to its end);
        // not when typing came first, which a busy phone allows: the first digits would be
        // selected and replaced by the next one.
        setTimeout(() => {
          if (document.activeElement === champ && !frappeDepuisFocus.current) champ.select();
        }, 0);
      }}
      onBlur={() => setBrut(null)}
      onChange={(e) => {
        frappeDepuisFocus.current = true;
        const affiche = texteNombreSaisi(e.target.value);
        setBrut(affiche);
        p.onChange(lireNombreSaisi(affiche));
      }}
    />
  );
}

export function ChampFormulaire(p: ProprietesChampFormulaire) {
  const { place, valeur, erreur, onChange } = p;
  const { champ, presentation } = place;
  const cellule = attributsCelluleGrille(place.disposition);
  if (champ.type === 'date') {
    return (
      <ChampDate
        cle={champ.cle}
        libelle={presentation.libelle}
        valeur={texte(valeur)}
        obligatoire={champ.obligatoire === true}
        infobulle={presentation.infobulle}
        erreurFormulaire={erreur}
        cellule={cellule}
        onChange={onChange}
      />
    );
  }
  const idAide = `hint-${champ.cle}`;
  const attributs = {
    id: `f-${champ.cle}`,
    'data-testid': `champ-${champ.cle}`,
    className: 'riviro-input',
    'aria-describedby': idAide,
    'aria-invalid': erreur ? true : undefined,
  };
  let controle;
  if (champ.type === 'select' || champ.type === 'statut') {
    controle = (
      <select {...attributs} value={texte(valeur)} onChange={(e) => onChange(e.target.value)}>
        <option value="">Sélectionner...</option>
        {(champ.options ?? []).map((option) => (
          <option key={option} value={option}>
            {option}
          </option>
        ))}
      </select>
    );
  } else if (champ.type === 'calcule') {
    const affiche = typeof valeur === 'number' ? formatMontant(valeur, p.devise) : texte(valeur);
    controle = (
      <input {...attributs} className="riviro-input riviro-calcule" readOnly value={affiche} />
    );
  } else {
    controle = <Saisie {...p} champ={champ} attributs={attributs} />;
  }
  return (
    <div className="riviro-champ" {...cellule} style={cellule.style as CSSProperties}>
      <label className="riviro-label" htmlFor={`f-${champ.cle}`} title={presentation.infobulle}>
        {presentation.libelle}
        {champ.obligatoire ? ' *' : ''}
        <span className="riviro-aide-marque" title={presentation.aide} aria-hidden="true">
          ?
        </span>
      </label>
      {controle}
      {champ.type === 'texte' || champ.type === 'textarea' ? (
        <CompteurLongueur texte={texte(valeur)} max={longueurMaxChamp(champ)} />
      ) : null}
      <div id={idAide} className="riviro-aide">
        {presentation.aide}
      </div>
      {erreur ? (
        <div className="riviro-error riviro-champ-erreur" role="alert">
          {erreur}
        </div>
      ) : null}
    </div>
  );
}
