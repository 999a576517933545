// "Facturer le mois": choose the month and the issue date, see every invoice the run will
// create and every contract it leaves out, then create them in one go.

import { useEffect, useMemo, useState } from 'react';
import type { Structure } from '../domaine/structure';
import { useActionUnique } from '../outils/useActionUnique';
import { ChampDate } from '../composants/ChampDate';
import { NOMS_MOIS, aujourdhui, validerDate } from '../domaine/dates';
import { formatMontant } from '../domaine/nombres';
import { lireTable } from '../magasin/store';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import type { Fiche } from '../domaine/types';
import { CadreDialogue } from './CadreDialogue';
import { lireDelais } from '../domaine/delais';
import { TABLE_FACTURES } from '../domaine/factures';
import { lancerFacturation } from '../magasin/store-facturation';
import { apercuTournee, dateEmissionProposee, libelleMois, moisDeDate } from '../domaine/tournee';

export interface ProprietesFacturerMois {
  readonly structure: Structure;
  readonly utilisateur: string;
  readonly onFermer: () => void;
  /** After a run that created invoices. */
  readonly onCreees: (message: string) => void;
}

export function DialogueFacturerMois(p: ProprietesFacturerMois) {
  const jour = aujourdhui();
  const [mois, setMois] = useState(moisDeDate(jour));
  const [dateEmission, setDateEmission] = useState(jour);
  const [fiches, setFiches] = useState<readonly Fiche[] | null>(null);
  const [message, setMessage] = useState('');
  const devise = p.structure.devise || 'FCFA';
  const delais = useMemo(() => lireDelais(p.structure.delaisPaiement), [p.structure]);

  const [lecture, setLecture] = useState(0);
  const charger = () => setLecture((n) => n + 1);
  useEffect(() => {
    let vivant = true;
    void lireTable(TABLE_FACTURES).then((f) => vivant && setFiches(f as readonly Fiche[]));
    return () => {
      vivant = false;
    };
  }, [lecture]);

  const date = validerDate(dateEmission);
  const apercu = useMemo(
    () => (fiches && date.valide ? apercuTournee(fiches, mois, dateEmission, delais) : null),
    [fiches, mois, dateEmission, delais, date.valide],
  );
  const total = apercu?.aCreer.reduce((s, l) => s + l.total, 0) ?? 0;
  const n = apercu?.aCreer.length ?? 0;

  const changerMois = (annee: number, m: number) => {
    const suivant = `${String(annee).padStart(4, '0')}-${String(m).padStart(2, '0')}`;
    setMois(suivant);
    setDateEmission(dateEmissionProposee(suivant, jour));
    setMessage('');
  };

  const [creer, enCours] = useActionUnique(async () => {
    if (!apercu || n === 0) return;
    setMessage(`Création de ${n} facture(s)…`);
    try {
      const r = await lancerFacturation({ mois, dateEmission, delais, utilisateur: p.utilisateur });
      setMessage(r.message);
      if (r.ok && (r.numeros?.length ?? 0) > 0) p.onCreees(r.message);
    } catch (erreur) {
      setMessage(`Facturation interrompue, aucune facture créée : ${messageErreurMagasin(erreur)}`);
    }
    charger();
  });

  const annee = Number(mois.slice(0, 4));
  const numMois = Number(mois.slice(5));
  return (
    <CadreDialogue
      titre="Facturer le mois"
      testid="dialogue-facturer-mois"
      onFermer={p.onFermer}
      large
    >
      <div className="riviro-facturation-choix">
        <label>
          <span>Mois</span>
          <select
            value={numMois}
            data-testid="facturation-mois"
            onChange={(e) => changerMois(annee, Number(e.target.value))}
          >
            {NOMS_MOIS.map((nom, i) => (
              <option key={nom} value={i + 1}>
                {nom}
              </option>
            ))}
          </select>
        </label>
        <label>
          <span>Année</span>
          <input
            type="number"
            min={2000}
            max={2100}
            value={annee}
            data-testid="facturation-annee"
            onChange={(e) => {
              const a = Number(e.target.value);
              if (Number.isInteger(a) && a >= 2000 && a <= 2100) changerMois(a, numMois);
            }}
          />
        </label>
        <ChampDate
          cle="facturation_date"
          libelle="Date d’émission"
          valeur={dateEmission}
          obligatoire
          onChange={setDateEmission}
        />
      </div>
      {apercu ? (
        <>
          <p className="riviro-facturation-resume" data-testid="facturation-resume">
            {n === 0
              ? `Aucune facture à créer pour ${libelleMois(mois).toLowerCase()}.`
              : `${n} facture(s) pour ${libelleMois(mois).toLowerCase()}, total ${formatMontant(total, devise)}.`}
          </p>
          {n > 0 ? (
            <div className="riviro-facturation-defile">
              <table className="riviro-table-facturation" data-testid="facturation-apercu">
                <thead>
                  <tr>
                    <th>Client</th>
                    <th>Formule</th>
                    <th className="nombre">Postes × tarif</th>
                    <th className="nombre">Total</th>
                    <th>Émission</th>
                    <th>Échéance</th>
                  </tr>
                </thead>
                <tbody>
                  {apercu.aCreer.map((l) => (
                    <tr key={l.idFacture}>
                      <td data-label="Client">{l.client}</td>
                      <td data-label="Formule">{l.formule}</td>
                      <td data-label="Postes × tarif" className="nombre">
                        {l.postes} × {formatMontant(l.tarif, devise)}
                      </td>
                      <td data-label="Total" className="nombre">
                        {formatMontant(l.total, devise)}
                      </td>
                      <td data-label="Émission">{l.dateEmission}</td>
                      <td data-label="Échéance">{l.dateEcheance}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          ) : null}
          {apercu.exclus.length > 0 ? (
            <details className="riviro-facturation-exclus" data-testid="facturation-exclus">
              <summary>Contrats laissés de côté ({apercu.exclus.length})</summary>
              <ul>
                {apercu.exclus.map((e) => (
                  <li key={String(e.contrat.id)}>
                    <strong>{String(e.contrat.nom_client ?? '')}</strong>
                    {e.contrat.numero_contrat
                      ? ` (${String(e.contrat.numero_contrat)})`
                      : ''} : {e.libelle}
                  </li>
                ))}
              </ul>
            </details>
          ) : null}
        </>
      ) : fiches === null ? (
        <p>Lecture des contrats…</p>
      ) : null}
      {message ? (
        <p className="riviro-alert-info" role="status" data-testid="facturation-message">
          {message}
        </p>
      ) : null}
      <div className="riviro-dialogue-actions">
        <button type="button" className="riviro-btn" onClick={p.onFermer}>
          Fermer
        </button>
        <button
          type="button"
          className="riviro-btn riviro-btn-principal"
          data-testid="facturation-creer"
          disabled={n === 0 || enCours}
          onClick={() => void creer()}
        >
          {`Créer les ${n} factures`}
        </button>
      </div>
    </CadreDialogue>
  );
}
