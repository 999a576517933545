// The phone table: selection column, the three phone columns with short labels, the "⋮"
// column opening a row's action sheet, and the totals row of the money columns.

import { useMemo, useRef } from 'react';
import type { DefinitionModule } from '../catalogue';
import { formatMontant } from '../nombres';
import type { FicheLue } from '../store';
import { BadgeExemple, BadgeStatut } from './cellules';
import { colonnesTelephone, totalColonne, type ColonneTelephone } from './colonnes-telephone';
import { useFenetreVirtuelle } from './fenetre-virtuelle';
import { estExemple, nomAffiche, type CriteresListe } from './liste-visible';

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
 * Amounts and dates get a column as wide as their longest value (the totals row included);
 * the other columns share what is left.
 */
function largeurColonne(
  c: ColonneTelephone,
  fiches: readonly FicheLue[],
  devise: string,
): string | undefined {
  if (c.champ.type === 'date') return 'calc(10ch + 10px)';
  if (!c.estMonnaie) return undefined;
  let plus = formatMontant(totalColonne(fiches, c.cle), devise).length;
  for (const fiche of fiches) plus = Math.max(plus, formatMontant(fiche[c.cle], devise).length);
  return `calc(${(plus * 0.92).toFixed(1)}ch + 10px)`;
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

export function TableTelephone(p: ProprietesTableTelephone) {
  const { module, fiches, selection, criteres, devise } = p;
  const colonnes = useMemo(() => colonnesTelephone(module), [module]);
  const corps = useRef<HTMLTableSectionElement>(null);
  const { debut, fin, hauteurLigne } = useFenetreVirtuelle(fiches.length, corps);
  const toutes = fiches.length > 0 && fiches.every((f) => selection.has(String(f.id)));
  const avecTotaux = fiches.length > 0 && colonnes.some((c) => c.estMonnaie);
  const largeur = colonnes.length + 2;
  const largeurs = useMemo(
    () => colonnes.map((c) => largeurColonne(c, fiches, devise)),
    [colonnes, fiches, devise],
  );
  return (
    <div className="riviro-table-defilement">
      <table className="riviro-table riviro-table-telephone" data-testid={`liste-${module.id}`}>
        <colgroup>
          <col className="riviro-col-selection" />
          {colonnes.map((c, i) => (
            <col key={c.cle} style={largeurs[i] ? { width: largeurs[i] } : undefined} />
          ))}
          <col className="riviro-col-menu" />
        </colgroup>
        <thead>
          <tr>
            <th className="riviro-col-selection">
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
              <th key={c.cle} style={{ textAlign: c.alignement }} onClick={() => p.onTrier(c.cle)}>
                {c.libelle}
                {criteres.triColonne === c.cle ? (criteres.triSens === 'asc' ? ' ▲' : ' ▼') : ''}
              </th>
            ))}
            <th className="riviro-col-menu">⋮</th>
          </tr>
        </thead>
        <tbody ref={corps}>
          {debut > 0 ? (
            <tr aria-hidden="true" style={{ height: debut * hauteurLigne }}>
              <td colSpan={largeur} />
            </tr>
          ) : null}
          {fiches.slice(debut, fin).map((fiche, k) => {
            const id = String(fiche.id);
            return (
              <tr key={id} data-ligne={debut + k + 1}>
                <td className="riviro-col-selection">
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
                      style={{ textAlign: c.alignement }}
                      className={classeCellule(c, i)}
                      title={c.estMonnaie || c.champ.type === 'statut' ? undefined : texte(valeur)}
                      onClick={() => p.onOuvrir(fiche)}
                    >
                      {i === 0 && estExemple(fiche) ? <BadgeExemple court /> : null}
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
                <td className="riviro-col-menu">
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
            <tr aria-hidden="true" style={{ height: (fiches.length - fin) * hauteurLigne }}>
              <td colSpan={largeur} />
            </tr>
          ) : null}
        </tbody>
        {avecTotaux ? (
          <tfoot>
            <tr data-testid={`ligne-totaux-${module.id}`}>
              <td />
              {colonnes.map((c, i) => (
                <td key={c.cle} style={{ textAlign: c.alignement }} className="riviro-montant">
                  {i === 0 ? `Total (${fiches.length})` : ''}
                  {c.estMonnaie ? formatMontant(totalColonne(fiches, c.cle), devise) : ''}
                </td>
              ))}
              <td />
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
    <div className="riviro-voile riviro-voile-feuille" onClick={p.onFermer}>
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
