// Identity card of the settings screen: every keystroke changes the current settings at once,
// only the submit button stores them.

import type { FormEvent } from 'react';
import { PAYS, libellePays } from '../domaine/pays';
import { appliquerPays, type Structure } from '../domaine/structure';
import { CompteurLongueur } from '../composants/CompteurLongueur';
import { LONGUEURS_IDENTITE } from '../domaine/longueurs';

type ChampTexte = 'nomOrganisme' | 'villeSignature' | 'signataireFonction' | 'signataireNom';

const CHAMPS: readonly { cle: ChampTexte; libelle: string; testid: string }[] = [
  { cle: 'villeSignature', libelle: 'Ville signature', testid: 'parametres-ville' },
  { cle: 'signataireFonction', libelle: 'Fonction', testid: 'parametres-fonction' },
  { cle: 'signataireNom', libelle: 'Signataire', testid: 'parametres-signataire' },
];

export function CarteIdentite(props: {
  id: string;
  structure: Structure;
  surChange(structure: Structure): void;
  surEnregistrer(): void;
  enCours?: boolean;
}) {
  const { structure, surChange } = props;
  const soumettre = (e: FormEvent) => {
    e.preventDefault();
    props.surEnregistrer();
  };
  return (
    <form id={props.id} className="riviro-carte riviro-parametres-carte" onSubmit={soumettre}>
      <h2>Identité de votre entreprise et documents A4</h2>
      <div className="riviro-parametres-grille">
        <label className="riviro-parametres-champ">
          <span>Entreprise *</span>
          <input
            type="text"
            data-testid="parametres-entreprise"
            maxLength={LONGUEURS_IDENTITE.nomOrganisme}
            value={structure.nomOrganisme}
            onChange={(e) => surChange({ ...structure, nomOrganisme: e.target.value })}
          />
          <CompteurLongueur texte={structure.nomOrganisme} max={LONGUEURS_IDENTITE.nomOrganisme} />
        </label>
        <label className="riviro-parametres-champ riviro-parametres-pays">
          <span>Pays &amp; devise</span>
          <select
            data-testid="parametres-pays"
            value={structure.paysCode}
            onChange={(e) => surChange(appliquerPays(structure, e.target.value))}
          >
            {PAYS.map((p) => (
              <option key={p.code} value={p.code}>
                {libellePays(p)}
              </option>
            ))}
          </select>
        </label>
        {CHAMPS.map((c) => (
          <label key={c.cle} className="riviro-parametres-champ">
            <span>{c.libelle}</span>
            <input
              type="text"
              data-testid={c.testid}
              maxLength={LONGUEURS_IDENTITE[c.cle]}
              value={structure[c.cle]}
              onChange={(e) => surChange({ ...structure, [c.cle]: e.target.value })}
            />
            <CompteurLongueur texte={structure[c.cle]} max={LONGUEURS_IDENTITE[c.cle]} />
          </label>
        ))}
        <label className="riviro-parametres-champ riviro-parametres-large">
          <span>Mentions en-tête A4</span>
          <textarea
            rows={3}
            data-testid="parametres-mentions"
            maxLength={LONGUEURS_IDENTITE.mentionsDroite}
            value={structure.mentionsDroite}
            onChange={(e) => surChange({ ...structure, mentionsDroite: e.target.value })}
          />
          <CompteurLongueur
            texte={structure.mentionsDroite}
            max={LONGUEURS_IDENTITE.mentionsDroite}
          />
        </label>
      </div>
      <button
        type="submit"
        className="riviro-btn riviro-btn-principal"
        data-testid="enregistrer-identite"
        disabled={props.enCours}
      >
        Enregistrer l&apos;identité
      </button>
    </form>
  );
}
