// The desktop table: selection column, the first six list columns with sort markers and
// alignment targets, cells aligned by the table settings, and the sticky actions column.

import { useMemo, useRef, type CSSProperties } from 'react';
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

export function TableBureau(p: ProprietesTableBureau) {
  const { module, fiches, selection, criteres } = p;
  const colonnes = useMemo(() => colonnesBureau(module), [module]);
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
    <div className="riviro-table-defilement">
      <table className="riviro-table riviro-table-module" data-testid={`liste-${module.id}`}>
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
            {colonnes.map((champ) => {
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
                  className={cible ? 'riviro-cible-alignement' : undefined}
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
                      className={cible ? 'riviro-cible-alignement' : undefined}
                      onClick={() =>
                        p.modeAlignement && p.onCibler(cibleDe(id, champ, rang), false)
                      }
                      onDoubleClick={() => p.onCibler(cibleDe(id, champ, rang), true)}
                    >
                      {i === 0 && estExemple(fiche) ? <BadgeExemple /> : null}
                      {champ.type === 'statut' ? (
                        <BadgeStatut statut={fiche[champ.cle]} />
                      ) : (
                        texteCellule(champ, fiche[champ.cle], p.devise)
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
