// The desktop table: selection column, the first six list columns with sort markers and
// alignment targets, cells aligned by the table settings, and the sticky actions column.

import { useMemo, useRef, type CSSProperties } from 'react';
import { estChampMonetaire } from '../../documents/composition';
import type { CibleAlignement } from '../../documents/reglages-tableau-barre';
import { infobulleEntete } from '../../documents/reglages-tableau-barre';
import {
  ESPACEMENTS,
  ID_ENTETE,
  resoudreAlignement,
  type ReglagesTableau,
} from '../../documents/reglages-tableau';
import type { DefinitionChamp, DefinitionModule } from '../catalogue';
import type { FicheLue } from '../store';
import { BadgeExemple, BadgeStatut } from './cellules';
import { useIndiceDefilement } from './useIndiceDefilement';
import { useFenetreVirtuelle } from './fenetre-virtuelle';
import { estExemple, texteCellule, type CriteresListe } from './liste-visible';

export const COLONNES_BUREAU = 6;
const ALIGNEMENT_VERTICAL = { top: 'top', middle: 'middle', bottom: 'bottom' } as const;

export interface ProprietesTableBureau {
  readonly module: DefinitionModule;
  readonly fiches: readonly FicheLue[];
  readonly selection: ReadonlySet<string>;
  readonly criteres: CriteresListe;
  readonly reglages: ReglagesTableau;
  readonly modeAlignement: boolean;
  readonly cible: CibleAlignement | null;
  readonly devise: string;
  readonly peutEcrire: boolean;
  readonly onBasculer: (id: string) => void;
  readonly onToutSelectionner: () => void;
  readonly onTrier: (cle: string) => void;
  readonly onCibler: (cible: CibleAlignement, activer: boolean) => void;
  readonly onOuvrir: (fiche: FicheLue) => void;
  readonly onModifier: (fiche: FicheLue) => void;
}

/**
 * How a column is laid out: references, numbers, amounts and dates are never wrapped or cut
 * (their column is as wide as their longest value); a status badge may take two lines; long
 * text ends with an ellipsis, the whole text in the cell's tooltip.
 */
export type GenreColonne = 'reference' | 'nombre' | 'date' | 'statut' | 'texte';

export function genreColonne(champ: DefinitionChamp, rang: number): GenreColonne {
  if (rang === 0) return 'reference';
  if (estChampMonetaire(champ) || champ.type === 'entier') return 'nombre';
  if (champ.type === 'date') return 'date';
  return champ.type === 'statut' ? 'statut' : 'texte';
}

// Widths in "ch" (the width of a digit): letters and capitals run wider than digits.
const LARGEUR_STATUT_MAX = 15;
const LARGEUR_BADGE_EXEMPLE = 9;

/** The width of a column that must show its values whole, from the longest one. */
function largeurColonne(
  champ: DefinitionChamp,
  genre: GenreColonne,
  fiches: readonly FicheLue[],
  devise: string,
): string | undefined {
  if (genre === 'texte') return undefined;
  let plus = 0;
  let exemple = false;
  for (const fiche of fiches) {
    const t =
      genre === 'statut'
        ? String(fiche[champ.cle] ?? '')
        : texteCellule(champ, fiche[champ.cle], devise);
    if (t.length > plus) plus = t.length;
    if (genre === 'reference' && !exemple) exemple = estExemple(fiche);
  }
  const motEntete = Math.max(...champ.libelle.split(/\s+/).map((m) => m.length));
  if (genre === 'statut') {
    const badge = Math.min(plus, LARGEUR_STATUT_MAX) * 0.95;
    return `calc(${Math.max(badge, motEntete * 1.1).toFixed(1)}ch + 40px)`;
  }
  const facteur = genre === 'reference' ? 1.2 : 1.05;
  const contenu = plus * facteur + (exemple ? LARGEUR_BADGE_EXEMPLE : 0);
  return `calc(${Math.max(contenu, motEntete * 1.1).toFixed(1)}ch + 24px)`;
}

export function colonnesBureau(module: DefinitionModule): DefinitionChamp[] {
  return module.colonnes
    .slice(0, COLONNES_BUREAU)
    .map((cle) => module.champs.find((c) => c.cle === cle))
    .filter((c): c is DefinitionChamp => c !== undefined);
}

function styleCellule(
  reglages: ReglagesTableau,
  id: string,
  champ: DefinitionChamp,
  cible: CibleAlignement | null,
): { style: CSSProperties; cible: boolean } {
  const a = resoudreAlignement(reglages, id, champ.cle, champ.type);
  return {
    style: {
      textAlign: a.h,
      verticalAlign: ALIGNEMENT_VERTICAL[a.v],
      padding: ESPACEMENTS[a.pad].css,
    },
    cible: cible !== null && cible.idFiche === id && cible.cleColonne === champ.cle,
  };
}

function classeCellule(genre: GenreColonne, cible: boolean): string {
  return `riviro-cellule-${genre}${cible ? ' riviro-cible-alignement' : ''}`;
}

/** A cell's text, with the whole of it as a tooltip when an ellipsis may cut it. */
function Valeur({ texte }: { texte: string }) {
  return (
    <span className="riviro-cellule-valeur" title={texte.length > 12 ? texte : undefined}>
      {texte}
    </span>
  );
}

export function TableBureau(p: ProprietesTableBureau) {
  const { module, fiches, selection, criteres } = p;
  const colonnes = useMemo(() => colonnesBureau(module), [module]);
  const genres = useMemo(() => colonnes.map(genreColonne), [colonnes]);
  const largeurs = useMemo(
    () => colonnes.map((champ, i) => largeurColonne(champ, genres[i], fiches, p.devise)),
    [colonnes, genres, fiches, p.devise],
  );
  const boite = useRef<HTMLDivElement>(null);
  const indice = useIndiceDefilement(boite);
  const corps = useRef<HTMLTableSectionElement>(null);
  const { debut, fin, hauteurLigne } = useFenetreVirtuelle(fiches.length, corps);
  const toutes = fiches.length > 0 && fiches.every((f) => selection.has(String(f.id)));
  const cibleDe = (idFiche: string, champ: DefinitionChamp, ligne?: number): CibleAlignement => ({
    idFiche,
    cleColonne: champ.cle,
    typeChamp: champ.type,
    libelleColonne: champ.libelle,
    ...(ligne ? { ligne } : {}),
  });
  return (
    <div
      ref={boite}
      className={`riviro-table-defilement riviro-table-bureau${indice}`}
      tabIndex={indice ? 0 : undefined}
      role={indice ? 'region' : undefined}
      aria-label={indice ? 'Tableau défilant horizontalement' : undefined}
    >
      <table className="riviro-table riviro-table-module" data-testid={`liste-${module.id}`}>
        <colgroup>
          <col className="riviro-col-selection" />
          {colonnes.map((champ, i) => (
            <col key={champ.cle} style={largeurs[i] ? { width: largeurs[i] } : undefined} />
          ))}
          <col className="riviro-col-actions" />
        </colgroup>
        <thead>
          <tr>
            <th className="riviro-col-selection">
              <input
                type="checkbox"
                aria-label="Tout sélectionner"
                checked={toutes}
                onChange={p.onToutSelectionner}
              />
            </th>
            {colonnes.map((champ, i) => {
              const { style, cible } = styleCellule(p.reglages, ID_ENTETE, champ, p.cible);
              const marque =
                criteres.triColonne === champ.cle
                  ? criteres.triSens === 'asc'
                    ? ' [A-Z]'
                    : ' [Z-A]'
                  : '';
              return (
                <th
                  key={champ.cle}
                  style={style}
                  className={classeCellule(genres[i], cible)}
                  title={infobulleEntete(p.modeAlignement)}
                  aria-sort={
                    marque ? (criteres.triSens === 'asc' ? 'ascending' : 'descending') : undefined
                  }
                  onClick={() =>
                    p.modeAlignement
                      ? p.onCibler(cibleDe(ID_ENTETE, champ), false)
                      : p.onTrier(champ.cle)
                  }
                  onDoubleClick={() => p.onCibler(cibleDe(ID_ENTETE, champ), true)}
                >
                  {champ.libelle}
                  {marque}
                </th>
              );
            })}
            <th className="riviro-col-actions">Actions</th>
          </tr>
        </thead>
        <tbody ref={corps}>
          {debut > 0 ? <tr aria-hidden="true" style={{ height: debut * hauteurLigne }} /> : null}
          {fiches.slice(debut, fin).map((fiche, k) => {
            const id = String(fiche.id);
            const rang = debut + k + 1;
            return (
              <tr
                key={id}
                data-ligne={rang}
                className={selection.has(id) ? 'riviro-selectionnee' : undefined}
              >
                <td className="riviro-col-selection">
                  <input
                    type="checkbox"
                    aria-label={`Sélectionner la ligne ${rang}`}
                    checked={selection.has(id)}
                    onChange={() => p.onBasculer(id)}
                  />
                </td>
                {colonnes.map((champ, i) => {
                  const { style, cible } = styleCellule(p.reglages, id, champ, p.cible);
                  return (
                    <td
                      key={champ.cle}
                      style={style}
                      className={classeCellule(genres[i], cible)}
                      onClick={() =>
                        p.modeAlignement && p.onCibler(cibleDe(id, champ, rang), false)
                      }
                      onDoubleClick={() => p.onCibler(cibleDe(id, champ, rang), true)}
                    >
                      {i === 0 && estExemple(fiche) ? <BadgeExemple /> : null}
                      {champ.type === 'statut' ? (
                        <BadgeStatut statut={fiche[champ.cle]} />
                      ) : (
                        <Valeur texte={texteCellule(champ, fiche[champ.cle], p.devise)} />
                      )}
                    </td>
                  );
                })}
                <td className="riviro-col-actions">
                  <button
                    type="button"
                    className="riviro-btn riviro-btn-petit"
                    onClick={() => p.onOuvrir(fiche)}
                  >
                    Ouvrir
                  </button>
                  {p.peutEcrire ? (
                    <button
                      type="button"
                      className="riviro-btn riviro-btn-petit"
                      aria-label="Modifier"
                      title="Modifier"
                      onClick={() => p.onModifier(fiche)}
                    >
                      ✎
                    </button>
                  ) : null}
                </td>
              </tr>
            );
          })}
          {fin < fiches.length ? (
            <tr aria-hidden="true" style={{ height: (fiches.length - fin) * hauteurLigne }} />
          ) : null}
        </tbody>
      </table>
    </div>
  );
}
