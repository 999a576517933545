// The desktop table: selection column, the first six list columns with sort markers and
// alignment targets, cells aligned by the table settings, and the sticky actions column. The
// columns share the box's width by what their values need (largeurs-colonnes.ts); those that
// cannot have their minimum are left out until the window widens.

import {
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type RefObject,
} from 'react';
import type { CibleAlignement } from '../documents/reglages-tableau-barre';
import { infobulleEntete } from '../documents/reglages-tableau-barre';
import {
  ESPACEMENTS,
  ID_ENTETE,
  resoudreAlignement,
  type ReglagesTableau,
} from '../documents/reglages-tableau';
import type { DefinitionChamp, DefinitionModule } from '../domaine/catalogue';
import type { FicheLue } from '../magasin/store';
import { BadgeExemple, BadgeStatut } from './cellules';
import { useIndiceDefilement } from './useIndiceDefilement';
import { useFenetreVirtuelle } from './fenetre-virtuelle';
import {
  besoinColonne,
  cleNom,
  creerMesureur,
  genreColonne,
  repartirLargeurs,
  utiliteColonne,
  type GenreColonne,
  type Mesureur,
} from './largeurs-colonnes';
import { estExemple, texteCellule, type CriteresListe } from './liste-visible';
import { estChampMonetaire } from '../documents/composition';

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

/** Widths of the fixed columns (selection, actions), in pixels. */
export const LARGEUR_SELECTION = 44;
export const LARGEUR_ACTIONS = { ecriture: 128, lecture: 86 } as const;

/** Horizontal padding and border of a cell laid out with the table settings' spacing. */
function bordHorizontal(reglages: ReglagesTableau, champ: DefinitionChamp): number {
  const pad = resoudreAlignement(reglages, ID_ENTETE, champ.cle, champ.type).pad;
  const largeur = (css: string) => Number.parseFloat(css.split(' ')[1] ?? css.split(' ')[0]);
  const h = Math.max(
    largeur(ESPACEMENTS[pad].css),
    largeur(ESPACEMENTS[reglages.densiteGlobale ?? 'normal'].css),
  );
  return 2 * h + 1;
}

/** The fonts of the table's cells, headings and badges, read from the page once it is drawn. */
function mesureurDe(table: HTMLTableElement | null): Mesureur | null {
  if (!table || typeof getComputedStyle === 'undefined') return null;
  const police = (el: Element | null, poids?: string, taille?: number) => {
    if (!el) return '';
    const st = getComputedStyle(el);
    const px = taille ?? Number.parseFloat(st.fontSize);
    return `${poids ?? st.fontWeight} ${px}px ${st.fontFamily}`;
  };
  const racine = Number.parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  return creerMesureur({
    cellule: police(table.querySelector('tbody td') ?? table),
    entete: police(table.querySelector('thead th') ?? table, '650'),
    badge: police(table, '600', 0.78 * racine),
  });
}

interface Disposition {
  readonly colonnes: readonly DefinitionChamp[];
  readonly genres: readonly GenreColonne[];
  readonly largeurs: readonly number[];
  readonly largeurTable: number;
}

/** The kept columns and their widths for the box's current width. */
function useDisposition(
  p: ProprietesTableBureau,
  boite: RefObject<HTMLDivElement | null>,
  table: RefObject<HTMLTableElement | null>,
): Disposition {
  const { module, fiches, devise, reglages } = p;
  const [largeurBoite, setLargeurBoite] = useState(0);
  const [mesureur, setMesureur] = useState<Mesureur | null>(null);
  useLayoutEffect(() => {
    const el = boite.current;
    if (!el || typeof ResizeObserver === 'undefined') return undefined;
    // Called once the box is laid out, before it is painted, then on every change of size.
    const observateur = new ResizeObserver(() => {
      setMesureur((m) => m ?? mesureurDe(table.current));
      setLargeurBoite(el.clientWidth);
    });
    observateur.observe(el);
    return () => observateur.disconnect();
  }, [boite, table]);
  const tous = useMemo(() => colonnesBureau(module), [module]);
  const besoins = useMemo(() => {
    if (!mesureur) return null;
    const nom = cleNom(module);
    const premierMontant = tous.find((c, i) => i > 0 && estChampMonetaire(c))?.cle;
    return tous.map((champ, i) => {
      const genre = genreColonne(champ, i);
      const textes = fiches.map((f) =>
        genre === 'statut' ? String(f[champ.cle] ?? '') : texteCellule(champ, f[champ.cle], devise),
      );
      return besoinColonne(
        {
          cle: champ.cle,
          libelle: champ.libelle,
          genre,
          utilite: utiliteColonne(champ, genre, champ.cle === nom, champ.cle === premierMontant),
          textes,
          badgeExemple: i === 0 && fiches.some(estExemple),
          bordCellule: bordHorizontal(reglages, champ),
          bordEntete: bordHorizontal(reglages, champ),
        },
        mesureur,
      );
    });
  }, [mesureur, module, tous, fiches, devise, reglages]);
  const actions = p.peutEcrire ? LARGEUR_ACTIONS.ecriture : LARGEUR_ACTIONS.lecture;
  return useMemo(() => {
    const genres = tous.map(genreColonne);
    if (!besoins || largeurBoite <= 0) {
      return { colonnes: tous, genres, largeurs: [], largeurTable: 0 };
    }
    const fixes = LARGEUR_SELECTION + actions + 2;
    const r = repartirLargeurs(besoins, largeurBoite - fixes, p.modeAlignement);
    const gardees = tous.filter((c) => r.cles.includes(c.cle));
    const largeurTable = r.largeurs.reduce((s, l) => s + l, fixes);
    return {
      colonnes: gardees,
      genres: gardees.map((c) => genres[tous.indexOf(c)]),
      largeurs: r.largeurs,
      largeurTable,
    };
  }, [tous, besoins, largeurBoite, actions, p.modeAlignement]);
}

export function TableBureau(p: ProprietesTableBureau) {
  const { module, fiches, selection, criteres } = p;
  const boite = useRef<HTMLDivElement>(null);
  const tableau = useRef<HTMLTableElement>(null);
  const { colonnes, genres, largeurs, largeurTable } = useDisposition(p, boite, tableau);
  const nom = useMemo(() => cleNom(module), [module]);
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
      <table
        ref={tableau}
        className="riviro-table riviro-table-module"
        data-testid={`liste-${module.id}`}
        style={largeurTable > 0 ? { width: largeurTable } : undefined}
      >
        <colgroup>
          <col style={{ width: LARGEUR_SELECTION }} />
          {colonnes.map((champ, i) => (
            <col key={champ.cle} style={largeurs[i] ? { width: largeurs[i] } : undefined} />
          ))}
          <col
            style={{ width: p.peutEcrire ? LARGEUR_ACTIONS.ecriture : LARGEUR_ACTIONS.lecture }}
          />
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
                  className={
                    classeCellule(genres[i], cible) +
                    (champ.cle === nom ? ' riviro-colonne-nom' : '')
                  }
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
                  {/* The marker may go to its own line, but never breaks at its hyphen. */}
                  {marque ? (
                    <>
                      {' '}
                      <span className="riviro-insecable">{marque.trim()}</span>
                    </>
                  ) : null}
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
