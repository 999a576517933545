// The account table of the team screen: identifier, name, role, first access, status and the
// actions on each collaborator (the owner's row is marked "Maître"). On phones each row reads
// as a small card, every cell with its column name.

import { estProprietaire } from '../domaine/collaborateurs';
import type { Compte } from '../domaine/comptes';
import { libelleRole } from '../domaine/droits';

const COLONNES = ['Identifiant', 'Nom', 'Rôle', 'Premier accès', 'Statut', 'Actions'] as const;

function Badge(p: { couleur: 'vert' | 'orange' | 'rouge'; children: string }) {
  return (
    <span className={`riviro-equipe-badge riviro-equipe-badge-${p.couleur}`}>{p.children}</span>
  );
}

function PremierAcces({ compte }: { compte: Compte }) {
  if (estProprietaire(compte)) return <>—</>;
  return compte.premier_acces ? (
    <Badge couleur="orange">À personnaliser</Badge>
  ) : (
    <Badge couleur="vert">Personnalisé</Badge>
  );
}

function Actions(p: {
  compte: Compte;
  occupe: boolean;
  surInviter(compte: Compte): void;
  surBasculer(compte: Compte): void;
}) {
  const { compte } = p;
  if (estProprietaire(compte)) return <span className="riviro-equipe-maitre">Maître</span>;
  return (
    <div className="riviro-equipe-actions-ligne">
      {compte.actif && (
        <button
          type="button"
          className="riviro-btn riviro-btn-secondaire"
          data-testid={`inviter-${compte.identifiant}`}
          disabled={p.occupe}
          onClick={() => p.surInviter(compte)}
        >
          Inviter (15 min)
        </button>
      )}
      <button
        type="button"
        className={`riviro-btn ${compte.actif ? 'riviro-btn-danger' : 'riviro-btn-secondaire'}`}
        data-testid={`basculer-${compte.identifiant}`}
        disabled={p.occupe}
        onClick={() => p.surBasculer(compte)}
      >
        {compte.actif ? 'Révoquer' : 'Réactiver'}
      </button>
    </div>
  );
}

export function TableComptes(p: {
  comptes: readonly Compte[];
  occupe: boolean;
  surInviter(compte: Compte): void;
  surBasculer(compte: Compte): void;
}) {
  return (
    <section
      className="riviro-carte riviro-equipe-carte"
      aria-labelledby="titre-comptes"
      data-testid="comptes-equipe"
    >
      <h2 id="titre-comptes">Comptes de l&apos;appareil ({p.comptes.length})</h2>
      <div className="riviro-equipe-defilement">
        <table className="riviro-table riviro-equipe-table" data-testid="table-comptes">
          <thead>
            <tr>
              {COLONNES.map((c) => (
                <th key={c} scope="col">
                  {c}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {p.comptes.map((compte) => (
              <tr key={compte.id} data-testid={`compte-${compte.identifiant}`}>
                <td data-libelle={COLONNES[0]} className="riviro-code">
                  {compte.identifiant}
                </td>
                <td data-libelle={COLONNES[1]}>{compte.nom_complet}</td>
                <td data-libelle={COLONNES[2]}>{libelleRole(compte.role)}</td>
                <td data-libelle={COLONNES[3]}>
                  <PremierAcces compte={compte} />
                </td>
                <td data-libelle={COLONNES[4]} data-testid={`statut-${compte.identifiant}`}>
                  {compte.actif ? (
                    <Badge couleur="vert">Actif</Badge>
                  ) : (
                    <Badge couleur="rouge">Révoqué</Badge>
                  )}
                </td>
                <td data-libelle={COLONNES[5]}>
                  <Actions
                    compte={compte}
                    occupe={p.occupe}
                    surInviter={p.surInviter}
                    surBasculer={p.surBasculer}
                  />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
