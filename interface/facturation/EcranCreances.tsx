// "Créances clients": what each client owes at a chosen date, by how late it is, with totals,
// largest first; printed as an A4 landscape statement or saved as CSV. A client opens to its
// invoices, credit notes and payments, its reminder letters and its statement of account.

import { useEffect, useMemo, useState } from 'react';
import type { Structure } from '../domaine/structure';
import { ChampDate } from '../composants/ChampDate';
import { aujourdhui } from '../domaine/dates';
import { formatMontant } from '../domaine/nombres';
import { lireTable } from '../magasin/store';
import type { Fiche } from '../domaine/types';
import { EVENEMENT_RETOUR_MODULE } from '../composants/retour-evenements';
import { TRANCHES, balanceAgee } from '../domaine/creances';
import { DetailClient } from './DetailClient';
import { csvBalanceAgee, documentBalanceAgee } from './documents-facturation';
import { raisonLectureSeule } from '../domaine/droits-facturation';
import { TABLE_FACTURES, facturesDe, jourDe } from '../domaine/factures';
import { enregistrerCsv, enregistrerPdf, imprimer } from './sorties-facturation';
import { usePosteFacturation } from './usePosteFacturation';
import './facturation.css';

export interface ProprietesEcranCreances {
  readonly structure: Structure;
  readonly utilisateur: string;
  readonly role: string;
  readonly formation: boolean;
  readonly secondaire: boolean;
  /** A secondary device's snapshot tables. */
  readonly tables?: Readonly<Record<string, readonly Fiche[]>>;
  /** Grows when records changed underneath. */
  readonly revisionDonnees?: number;
  readonly surStructure?: (s: Structure) => void;
}

export function EcranCreances(p: ProprietesEcranCreances) {
  const [fiches, setFiches] = useState<readonly Fiche[] | null>(null);
  const [date, setDate] = useState(aujourdhui());
  const [client, setClient] = useState<string | null>(null);
  const [message, setMessage] = useState('');
  const { poste, relire } = usePosteFacturation(!p.secondaire);
  const devise = p.structure.devise || 'FCFA';
  const snapshot = p.secondaire ? p.tables?.[TABLE_FACTURES] : undefined;

  const [revision, setRevision] = useState(0);
  const charger = () => {
    setRevision((n) => n + 1);
    relire();
  };
  useEffect(() => {
    if (p.secondaire) return;
    let vivant = true;
    void lireTable(TABLE_FACTURES).then((f) => vivant && setFiches(f as readonly Fiche[]));
    return () => {
      vivant = false;
    };
  }, [p.secondaire, p.revisionDonnees, revision]);
  const lues = useMemo(
    () => (p.secondaire ? (snapshot ?? []) : fiches),
    [p.secondaire, snapshot, fiches],
  );

  // Back closes the client's view first.
  useEffect(() => {
    if (client === null) return;
    const surRetour = (e: Event) => {
      e.preventDefault();
      setClient(null);
    };
    window.addEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
  }, [client]);

  const factures = useMemo(() => (lues ? facturesDe(lues) : []), [lues]);
  const jour = jourDe(date);
  const balance = useMemo(
    () => (jour !== null ? balanceAgee(factures, jour) : null),
    [factures, jour],
  );
  const lecture = raisonLectureSeule({
    role: p.role,
    secondaire: p.secondaire,
    formation: p.formation,
    poste,
  });
  const m = (v: number) => formatMontant(v, devise);
  const plus60 = balance ? balance.totaux[3] + balance.totaux[4] : 0;

  if (client !== null && jour !== null) {
    return (
      <section className="riviro-ecran riviro-creances" data-testid="ecran-creances-client">
        <DetailClient
          client={client}
          factures={factures}
          date={date}
          jour={jour}
          structure={p.structure}
          utilisateur={p.utilisateur}
          lecture={lecture}
          onRetour={() => setClient(null)}
          onModifie={() => void charger()}
          surStructure={p.surStructure}
        />
      </section>
    );
  }

  return (
    <section className="riviro-ecran riviro-creances" data-testid="ecran-creances">
      <header className="riviro-creances-entete">
        <h1>Créances clients</h1>
        <div className="riviro-creances-date">
          <ChampDate cle="creances_date" libelle="Situation au" valeur={date} onChange={setDate} />
        </div>
      </header>
      {lecture ? <p className="riviro-creances-lecture">{lecture}</p> : null}
      {message ? (
        <p className="riviro-alert-info" role="status" data-testid="creances-message">
          {message}
        </p>
      ) : null}
      {balance ? (
        <>
          <div className="riviro-creances-cartes">
            <div className="riviro-carte">
              <span>Total dû</span>
              <strong data-testid="creances-total">{m(balance.total)}</strong>
            </div>
            <div className="riviro-carte">
              <span>Plus de 60 jours</span>
              <strong data-testid="creances-plus60">{m(plus60)}</strong>
            </div>
            <div className="riviro-carte">
              <span>Clients débiteurs</span>
              <strong>{balance.lignes.length}</strong>
            </div>
          </div>
          <div className="riviro-outils" role="group" aria-label="Sorties">
            <button
              type="button"
              className="riviro-btn"
              data-testid="creances-pdf"
              disabled={balance.lignes.length === 0}
              onClick={() =>
                void enregistrerPdf(
                  documentBalanceAgee(p.structure, balance, date),
                  `creances-clients-${Date.now()}`,
                ).then(setMessage)
              }
            >
              PDF (A4 paysage)
            </button>
            <button
              type="button"
              className="riviro-btn"
              disabled={balance.lignes.length === 0}
              onClick={() =>
                void imprimer(documentBalanceAgee(p.structure, balance, date)).then(setMessage)
              }
            >
              Imprimer
            </button>
            <button
              type="button"
              className="riviro-btn"
              data-testid="creances-csv"
              disabled={balance.lignes.length === 0}
              onClick={() =>
                void enregistrerCsv(
                  csvBalanceAgee(balance),
                  `creances-clients-${Date.now()}.csv`,
                ).then(setMessage)
              }
            >
              CSV
            </button>
          </div>
          {balance.lignes.length === 0 ? (
            <p className="riviro-creances-vide" data-testid="creances-vide">
              {lues === null ? 'Lecture des factures…' : 'Aucune créance à cette date.'}
            </p>
          ) : (
            <div className="riviro-facturation-defile">
              <table
                className="riviro-table-facturation riviro-table-creances"
                data-testid="table-creances"
              >
                <thead>
                  <tr>
                    <th>Client</th>
                    <th className="nombre">Factures</th>
                    {TRANCHES.map((t) => (
                      <th key={t.cle} className="nombre">
                        {t.libelle}
                      </th>
                    ))}
                    <th className="nombre">Total dû</th>
                  </tr>
                </thead>
                <tbody>
                  {balance.lignes.map((l) => (
                    <tr key={l.client}>
                      <td data-label="Client">
                        <button
                          type="button"
                          className="riviro-lien-client"
                          onClick={() => setClient(l.client)}
                        >
                          {l.client}
                        </button>
                      </td>
                      <td data-label="Factures" className="nombre">
                        {l.factures}
                      </td>
                      {l.tranches.map((v, i) => (
                        <td
                          key={TRANCHES[i].cle}
                          data-label={TRANCHES[i].libelle}
                          className="nombre"
                        >
                          {v === 0 ? '—' : m(v)}
                        </td>
                      ))}
                      <td data-label="Total dû" className="nombre">
                        <strong>{m(l.total)}</strong>
                      </td>
                    </tr>
                  ))}
                </tbody>
                <tfoot>
                  <tr>
                    <th scope="row">Total</th>
                    <td data-label="Factures" className="nombre">
                      {balance.lignes.reduce((s, l) => s + l.factures, 0)}
                    </td>
                    {balance.totaux.map((v, i) => (
                      <td key={TRANCHES[i].cle} data-label={TRANCHES[i].libelle} className="nombre">
                        {m(v)}
                      </td>
                    ))}
                    <td data-label="Total dû" className="nombre">
                      <strong>{m(balance.total)}</strong>
                    </td>
                  </tr>
                </tfoot>
              </table>
            </div>
          )}
        </>
      ) : null}
    </section>
  );
}
