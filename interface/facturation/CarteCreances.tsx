// The dashboard's receivables card: what clients owe today, the part more than 60 days late,
// and the next invoices to fall due. Shown once the run has made an invoice.

import { useEffect, useMemo, useState } from 'react';
import { aujourdhui } from '../domaine/dates';
import { formatMontant } from '../domaine/nombres';
import { lireTable } from '../magasin/store';
import type { Fiche } from '../domaine/types';
import { resumeCreances } from '../domaine/creances';
import { TABLE_FACTURES, facturesDe, jourDe } from '../domaine/factures';
import './facturation.css';

export interface ProprietesCarteCreances {
  readonly devise: string;
  readonly secondaire: boolean;
  readonly tables?: Readonly<Record<string, readonly Fiche[]>>;
  readonly surCreances: () => void;
}

export function CarteCreances(p: ProprietesCarteCreances) {
  const [locales, setLocales] = useState<readonly Fiche[] | null>(null);
  useEffect(() => {
    if (p.secondaire) return;
    let vivant = true;
    void lireTable(TABLE_FACTURES).then((f) => vivant && setLocales(f as readonly Fiche[]));
    return () => {
      vivant = false;
    };
  }, [p.secondaire]);
  const fiches = p.secondaire ? (p.tables?.[TABLE_FACTURES] ?? null) : locales;
  const factures = useMemo(() => (fiches ? facturesDe(fiches) : []), [fiches]);
  const resume = useMemo(() => resumeCreances(factures, jourDe(aujourdhui()) ?? 0), [factures]);
  if (factures.length === 0) return null;
  const m = (v: number) => formatMontant(v, p.devise);
  return (
    <section className="riviro-carte riviro-carte-creances" data-testid="carte-creances">
      <div className="riviro-carte-creances-tete">
        <h2 className="riviro-titre-section">Créances clients</h2>
        <button
          type="button"
          className="riviro-btn"
          data-testid="ouvrir-creances"
          onClick={p.surCreances}
        >
          Voir les créances
        </button>
      </div>
      <div className="riviro-creances-cartes">
        <div>
          <span>Total à recouvrer</span>
          <strong data-testid="dashboard-creances-total">{m(resume.total)}</strong>
        </div>
        <div>
          <span>Dont plus de 60 jours</span>
          <strong data-testid="dashboard-creances-plus60">{m(resume.plus60)}</strong>
        </div>
      </div>
      {resume.prochaines.length > 0 ? (
        <>
          <h3>Prochaines échéances</h3>
          <ul className="riviro-prochaines" data-testid="dashboard-prochaines">
            {resume.prochaines.map((f) => (
              <li key={f.id}>
                <span>
                  {f.dateEcheance} · {f.numero} · {f.client}
                </span>
                <strong>{m(f.solde)}</strong>
              </li>
            ))}
          </ul>
        </>
      ) : null}
    </section>
  );
}
