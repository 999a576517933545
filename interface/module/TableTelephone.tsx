// The phone list: one row per record, with the record's name (client, agent, item, site,
// movement) whole on its first line, and under it the phone columns with short labels; a
// check box on the left, the "⋮" button opening the row's action sheet on the right, and the
// totals row of the money columns, which leaves the example records out (see totauxTelephone).
// Rows are grids sharing one template, so that their columns line up as a table's do.

import { useMemo, useRef, type CSSProperties } from 'react';
import { useDialogue } from '../outils/useDialogue';
import type { DefinitionModule } from '../domaine/catalogue';
import { formatMontant } from '../domaine/nombres';
import type { FicheLue } from '../magasin/store';
import { BadgeExemple, BadgeStatut } from './cellules';
import { colonnesTelephone, totalColonne, type ColonneTelephone } from './colonnes-telephone';
import { useFenetreVirtuelle } from './fenetre-virtuelle';
import { cleNom } from './largeurs-colonnes';
import { estExemple, fichesComptees, nomAffiche, type CriteresListe } from './liste-visible';

export interface ProprietesTableTelephone {
  readonly module: DefinitionModule;
  readonly fiches: readonly FicheLue[];
  readonly selection: ReadonlySet<string>;
  readonly criteres: CriteresListe;
  readonly devise: string;
  readonly onBasculer: (id: string) => void;
  readonly onToutSelectionner: () => void;
  readonly onTrier: (cle: string) => void;
  readonly onOuvrir: (fiche: FicheLue) => void;
  readonly onActions: (fiche: FicheLue) => void;
}

function texte(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

/**
 * The grid track of a column: amounts and dates as wide as their longest value (the totals
 * row included), a status a little wider than other text, which shares what is left.
 */
function piste(
  c: ColonneTelephone,
  fiches: readonly FicheLue[],
  comptees: readonly FicheLue[],
  devise: string,
): string {
  // Widths in "ch" (a digit's width): slashes and spaces take about half of one.
  if (c.champ.type === 'date') return 'calc(9.2ch + 8px)';
  if (c.champ.type === 'statut') return 'minmax(0, 1.4fr)';
  if (!c.estMonnaie) return 'minmax(0, 1fr)';
  const largeur = (t: string) => t.length - 0.5 * (t.match(/\s/g)?.length ?? 0);
  let plus = largeur(formatMontant(totalColonne(comptees, c.cle), devise));
  for (const fiche of fiches) plus = Math.max(plus, largeur(formatMontant(fiche[c.cle], devise)));
  return `calc(${plus.toFixed(1)}ch + 8px)`;
}

/**
 * The reference (first column) keeps its end in view when it is too long for a narrow phone:
 * "…CTR-2026-014" tells rows apart where "SEC-CT…" does not.
 */
function classeCellule(c: ColonneTelephone, rang: number): string | undefined {
  if (c.estMonnaie) return 'riviro-montant';
  if (rang === 0) return 'riviro-cellule-reference';
  return c.champ.type === 'statut' ? 'riviro-cellule-statut' : undefined;
}

function marqueTri(criteres: CriteresListe, cle: string): string {
  if (criteres.triColonne !== cle) return '';
  return criteres.triSens === 'asc' ? ' ▲' : ' ▼';
}

export function TableTelephone(p: ProprietesTableTelephone) {
  const { module, fiches, selection, criteres, devise } = p;
  const nom = useMemo(() => {
    const cle = cleNom(module);
    return module.champs.find((c) => c.cle === cle);
  }, [module]);
  // The name has its own line: it is not repeated among the columns under it.
  const colonnes = useMemo(
    () => colonnesTelephone(module).filter((c) => c.cle !== nom?.cle),
    [module, nom],
  );
  const corps = useRef<HTMLTableSectionElement>(null);
  const { debut, fin, hauteurLigne } = useFenetreVirtuelle(fiches.length, corps);
  const toutes = fiches.length > 0 && fiches.every((f) => selection.has(String(f.id)));
  const comptees = useMemo(() => fichesComptees(fiches), [fiches]);
  const avecTotaux = fiches.length > 0 && colonnes.some((c) => c.estMonnaie);
  const grille = useMemo(
    () => ['44px', ...colonnes.map((c) => piste(c, fiches, comptees, devise)), '44px'].join(' '),
    [colonnes, fiches, comptees, devise],
  );
  const style = {
    '--riviro-grille-telephone': grille,
    '--riviro-colonnes-telephone': colonnes.length,
  } as CSSProperties;
  const exemplesHorsTotal = comptees.length < fiches.length;
  return (
    <div className="riviro-table-defilement">
      <table
        className="riviro-table riviro-table-telephone"
        data-testid={`liste-${module.id}`}
        role="table"
        style={style}
      >
        <thead role="rowgroup">
          <tr role="row" className={nom ? 'riviro-ligne-avec-nom' : undefined}>
            <th role="columnheader" className="riviro-col-selection">
              <label className="riviro-cible-tactile">
                <input
                  type="checkbox"
                  aria-label="Tout sélectionner"
                  checked={toutes}
                  onChange={p.onToutSelectionner}
                />
              </label>
            </th>
            {colonnes.map((c) => (
              <th
                key={c.cle}
                role="columnheader"
                style={{ textAlign: c.alignement }}
                onClick={() => p.onTrier(c.cle)}
              >
                {c.libelle}
                {marqueTri(criteres, c.cle)}
              </th>
            ))}
            {nom ? (
              <th
                role="columnheader"
                className="riviro-cellule-nom"
                onClick={() => p.onTrier(nom.cle)}
              >
                {nom.libelle}
                {marqueTri(criteres, nom.cle)}
              </th>
            ) : null}
            <th role="columnheader" className="riviro-col-menu">
              ⋮
            </th>
          </tr>
        </thead>
        <tbody ref={corps} role="rowgroup">
          {debut > 0 ? (
            <tr
              aria-hidden="true"
              className="riviro-ligne-espace"
              style={{ height: debut * hauteurLigne }}
            />
          ) : null}
          {fiches.slice(debut, fin).map((fiche, k) => {
            const id = String(fiche.id);
            return (
              <tr
                key={id}
                role="row"
                data-ligne={debut + k + 1}
                className={nom ? 'riviro-ligne-avec-nom' : undefined}
              >
                <td role="cell" className="riviro-col-selection">
                  <label className="riviro-cible-tactile">
                    <input
                      type="checkbox"
                      aria-label={`Sélectionner la ligne ${debut + k + 1}`}
                      checked={selection.has(id)}
                      onChange={() => p.onBasculer(id)}
                    />
                  </label>
                </td>
                {colonnes.map((c, i) => {
                  const valeur = fiche[c.cle];
                  return (
                    <td
                      key={c.cle}
                      role="cell"
                      style={{ textAlign: c.alignement }}
                      className={classeCellule(c, i)}
                      title={c.estMonnaie || c.champ.type === 'statut' ? undefined : texte(valeur)}
                      onClick={() => p.onOuvrir(fiche)}
                    >
                      {i === 0 && estExemple(fiche) && !nom ? <BadgeExemple court /> : null}
                      {c.champ.type === 'statut' ? (
                        <BadgeStatut statut={valeur} />
                      ) : c.estMonnaie ? (
                        formatMontant(valeur, devise)
                      ) : i === 0 ? (
                        <span className="riviro-reference-fin">
                          <bdi>{texte(valeur)}</bdi>
                        </span>
                      ) : (
                        texte(valeur)
                      )}
                    </td>
                  );
                })}
                {nom ? (
                  <td role="cell" className="riviro-cellule-nom" onClick={() => p.onOuvrir(fiche)}>
                    {estExemple(fiche) ? <BadgeExemple court /> : null}
                    {texte(fiche[nom.cle])}
                  </td>
                ) : null}
                <td role="cell" className="riviro-col-menu">
                  <button
                    type="button"
                    className="riviro-btn riviro-btn-petit"
                    data-testid={`btn-actions-ligne-${module.id}`}
                    aria-label={`Actions pour ${nomAffiche(fiche)}`}
                    onClick={() => p.onActions(fiche)}
                  >
                    ⋮
                  </button>
                </td>
              </tr>
            );
          })}
          {fin < fiches.length ? (
            <tr
              aria-hidden="true"
              className="riviro-ligne-espace"
              style={{ height: (fiches.length - fin) * hauteurLigne }}
            />
          ) : null}
        </tbody>
        {avecTotaux ? (
          <tfoot role="rowgroup">
            <tr role="row" data-testid={`ligne-totaux-${module.id}`}>
              <td role="cell" />
              {colonnes.map((c, i) => (
                <td
                  key={c.cle}
                  role="cell"
                  style={{ textAlign: c.alignement }}
                  className="riviro-montant"
                  title={
                    i === 0 && exemplesHorsTotal
                      ? `${fiches.length - comptees.length} exemple(s) non compté(s)`
                      : undefined
                  }
                >
                  {i === 0 ? `Total (${comptees.length})` : ''}
                  {c.estMonnaie ? formatMontant(totalColonne(comptees, c.cle), devise) : ''}
                </td>
              ))}
              <td role="cell" />
            </tr>
          </tfoot>
        ) : null}
      </table>
    </div>
  );
}

export interface ProprietesFeuilleActions {
  readonly module: DefinitionModule;
  readonly fiche: FicheLue;
  readonly peutEcrire: boolean;
  readonly peutSupprimer: boolean;
  readonly onFermer: () => void;
  readonly onOuvrir: () => void;
  readonly onModifier: () => void;
  readonly onApercu: () => void;
  readonly onImprimer: () => void;
  readonly onSupprimer: () => void;
}

/** The action sheet of one phone row; a tap outside closes it. */
export function FeuilleActions(p: ProprietesFeuilleActions) {
  const racine = useDialogue<HTMLDivElement>(p.onFermer);
  const id = p.module.id;
  const nom = nomAffiche(p.fiche);
  const entree = (libelle: string, action: () => void, testid?: string, danger = false) => (
    <button
      type="button"
      className={danger ? 'riviro-btn riviro-btn-danger' : 'riviro-btn'}
      data-testid={testid}
      onClick={action}
    >
      {libelle}
    </button>
  );
  return (
    <div className="riviro-voile riviro-voile-feuille" onClick={p.onFermer} ref={racine}>
      <div
        className="riviro-feuille-actions"
        role="dialog"
        aria-modal="true"
        aria-label={nom}
        data-testid={`menu-actions-ligne-${id}`}
        onClick={(e) => e.stopPropagation()}
      >
        <div className="riviro-feuille-entete">
          <button
            type="button"
            className="riviro-btn"
            data-testid="btn-retour-actions-ligne"
            onClick={p.onFermer}
          >
            Retour
          </button>
          <strong>{nom}</strong>
          <button
            type="button"
            className="riviro-btn"
            data-testid="btn-fermer-actions-ligne"
            onClick={p.onFermer}
          >
            Fermer
          </button>
        </div>
        {entree('Ouvrir la fiche détaillée', p.onOuvrir, `action-ouvrir-${id}`)}
        {p.peutEcrire
          ? entree("Modifier l'enregistrement", p.onModifier, `modifier-ligne-${id}`)
          : null}
        {entree('Consulter / PDF A4 interne', p.onApercu, `action-pdf-ligne-${id}`)}
        {entree('Imprimer A4', p.onImprimer)}
        {p.peutSupprimer ? entree('Supprimer', p.onSupprimer, undefined, true) : null}
      </div>
    </div>
  );
}
