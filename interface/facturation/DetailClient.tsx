// One client of the receivables: its invoices with what is left on each, its credit notes and
// payments, the next reminder letter (and its WhatsApp text), its statement of account over a
// period, and its payment term.

import { useMemo, useState } from 'react';
import type { Structure } from '../domaine/structure';
import { useActionUnique } from '../outils/useActionUnique';
import { ChampDate } from '../composants/ChampDate';
import { formatMontant } from '../domaine/nombres';
import { enregistrerStructure } from '../magasin/store-parametres';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { facturesDuClient, retardAuJour, soldeAuJour } from '../domaine/creances';
import { avecDelaiClient, delaiClient, lireDelaiSaisi, lireDelais } from '../domaine/delais';
import { documentRelance, documentReleve } from './documents-facturation';
import { dateDuJour, jourDe, type Facture, type NiveauRelance } from '../domaine/factures';
import {
  TITRES_RELANCE,
  derniereRelance,
  facturesEnRetard,
  niveauSuivant,
  texteWhatsAppRelance,
} from '../domaine/relances';
import { releveCompte } from '../domaine/releve';
import { enregistrerPdf, envoyerWhatsApp, imprimer, partieNomFichier } from './sorties-facturation';
import { enregistrerRelance } from '../magasin/store-facturation';

export interface ProprietesDetailClient {
  readonly client: string;
  readonly factures: readonly Facture[];
  readonly date: string;
  readonly jour: number;
  readonly structure: Structure;
  readonly utilisateur: string;
  /** '' when the account may act. */
  readonly lecture: string;
  readonly onRetour: () => void;
  readonly onModifie: () => void;
  readonly surStructure?: (s: Structure) => void;
}

const NIVEAUX: readonly NiveauRelance[] = [1, 2, 3];

export function DetailClient(p: ProprietesDetailClient) {
  const devise = p.structure.devise || 'FCFA';
  const m = (v: number) => formatMontant(v, devise);
  const [message, setMessage] = useState('');
  const siennes = useMemo(
    () =>
      facturesDuClient(p.factures, p.client).sort(
        (a, b) =>
          (jourDe(a.dateEmission) ?? 0) - (jourDe(b.dateEmission) ?? 0) ||
          a.numero.localeCompare(b.numero),
      ),
    [p.factures, p.client],
  );
  const enRetard = useMemo(() => facturesEnRetard(siennes, p.jour), [siennes, p.jour]);
  const suivant = niveauSuivant(enRetard);
  // The next level unless the user picked another one for this letter.
  const [choix, setNiveau] = useState<NiveauRelance | null>(null);
  const niveau = choix ?? suivant;
  const precedente = derniereRelance(enRetard);
  const total = siennes.reduce((s, f) => s + soldeAuJour(f, p.jour), 0);
  const lettre = () => documentRelance(p.structure, niveau, p.client, enRetard, p.date, precedente);

  const [sortirLettre, lettreEnCours] = useActionUnique(async (mode: 'pdf' | 'imprimer') => {
    const doc = lettre();
    const texte =
      mode === 'pdf'
        ? await enregistrerPdf(doc, `relance-${niveau}-${partieNomFichier(p.client)}-${Date.now()}`)
        : await imprimer(doc);
    if (p.lecture) return setMessage(texte);
    try {
      const r = await enregistrerRelance(
        p.client,
        niveau,
        p.date,
        enRetard.map((e) => e.facture.id),
        p.utilisateur,
      );
      setMessage(`${texte} ${r.message}`);
      if (r.ok) {
        setNiveau(null);
        p.onModifie();
      }
    } catch (e) {
      setMessage(`${texte} Relance non enregistrée : ${messageErreurMagasin(e)}`);
    }
  });

  // Three months back by default.
  const [debut, setDebut] = useState(dateDuJour(p.jour - 90));
  const [fin, setFin] = useState(p.date);
  const jourDebut = jourDe(debut);
  const jourFin = jourDe(fin);
  const releve = () => {
    if (jourDebut === null || jourFin === null || jourDebut > jourFin) return null;
    return documentReleve(
      p.structure,
      p.client,
      releveCompte(siennes, jourDebut, jourFin),
      debut,
      fin,
      p.date,
    );
  };

  return (
    <div className="riviro-detail-client">
      <header className="riviro-creances-entete">
        <button
          type="button"
          className="riviro-btn"
          data-testid="creances-retour"
          onClick={p.onRetour}
        >
          Retour aux créances
        </button>
        <h1>{p.client}</h1>
        <p>
          Reste dû au {p.date} : <strong data-testid="client-total">{m(total)}</strong>
        </p>
      </header>
      {message ? (
        <p className="riviro-alert-info" role="status" data-testid="client-message">
          {message}
        </p>
      ) : null}
      <div className="riviro-facturation-defile">
        <table className="riviro-table-facturation" data-testid="client-factures">
          <thead>
            <tr>
              <th>Facture</th>
              <th>Émise le</th>
              <th>Échéance</th>
              <th className="nombre">Total</th>
              <th className="nombre">Réglé</th>
              <th className="nombre">Avoirs</th>
              <th className="nombre">Reste dû</th>
              <th className="nombre">Retard</th>
            </tr>
          </thead>
          <tbody>
            {siennes.map((f) => {
              const solde = soldeAuJour(f, p.jour);
              const retard = retardAuJour(f, p.jour);
              return (
                <tr key={f.id}>
                  <td data-label="Facture" className="reference">
                    {f.numero}
                  </td>
                  <td data-label="Émise le">{f.dateEmission}</td>
                  <td data-label="Échéance">{f.dateEcheance}</td>
                  <td data-label="Total" className="nombre">
                    {m(f.total)}
                  </td>
                  <td data-label="Réglé" className="nombre">
                    {m(f.regle)}
                  </td>
                  <td data-label="Avoirs" className="nombre">
                    {m(f.credite)}
                  </td>
                  <td data-label="Reste dû" className="nombre">
                    <strong>{m(solde)}</strong>
                  </td>
                  <td data-label="Retard" className="nombre">
                    {solde > 0 && retard > 0 ? `${retard} j` : '—'}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <MouvementsClient factures={siennes} devise={devise} />
      <section className="riviro-carte riviro-bloc-client" data-testid="bloc-relance">
        <h2>Relance</h2>
        {enRetard.length === 0 ? (
          <p>Aucune facture en retard à cette date.</p>
        ) : (
          <>
            <p>
              {enRetard.length} facture(s) en retard, {m(enRetard.reduce((s, e) => s + e.solde, 0))}
              .{' '}
              {precedente
                ? `Dernière lettre : ${TITRES_RELANCE[precedente.niveau]} du ${precedente.date}.`
                : 'Aucune lettre envoyée.'}{' '}
              Prochaine lettre : {TITRES_RELANCE[suivant]}.
            </p>
            <div className="riviro-outils">
              <label className="riviro-choix-niveau">
                <span>Lettre</span>
                <select
                  value={niveau}
                  data-testid="relance-niveau"
                  onChange={(e) => setNiveau(Number(e.target.value) as NiveauRelance)}
                >
                  {NIVEAUX.map((n) => (
                    <option key={n} value={n}>
                      {TITRES_RELANCE[n]}
                    </option>
                  ))}
                </select>
              </label>
              <button
                type="button"
                className="riviro-btn riviro-btn-principal"
                data-testid="relance-pdf"
                disabled={lettreEnCours}
                onClick={() => void sortirLettre('pdf')}
              >
                Lettre PDF
              </button>
              <button
                type="button"
                className="riviro-btn"
                disabled={lettreEnCours}
                onClick={() => void sortirLettre('imprimer')}
              >
                Imprimer la lettre
              </button>
              <button
                type="button"
                className="riviro-btn"
                data-testid="relance-whatsapp"
                onClick={() =>
                  void envoyerWhatsApp(
                    texteWhatsAppRelance(
                      niveau,
                      p.client,
                      enRetard,
                      devise,
                      p.structure.nomOrganisme,
                    ),
                  ).then(setMessage)
                }
              >
                WhatsApp
              </button>
            </div>
            {p.lecture ? (
              <p className="riviro-creances-lecture">
                Lettre produite sans être enregistrée : {p.lecture}
              </p>
            ) : null}
          </>
        )}
      </section>
      <section className="riviro-carte riviro-bloc-client" data-testid="bloc-releve">
        <h2>Relevé de compte</h2>
        <div className="riviro-outils">
          <ChampDate cle="releve_debut" libelle="Du" valeur={debut} onChange={setDebut} />
          <ChampDate cle="releve_fin" libelle="Au" valeur={fin} onChange={setFin} />
          <button
            type="button"
            className="riviro-btn"
            data-testid="releve-pdf"
            onClick={() => {
              const doc = releve();
              if (!doc)
                return setMessage(
                  'Période invalide : deux dates JJ/MM/AAAA, la première avant la seconde.',
                );
              void enregistrerPdf(
                doc,
                `releve-compte-${partieNomFichier(p.client)}-${Date.now()}`,
              ).then(setMessage);
            }}
          >
            Relevé PDF
          </button>
          <button
            type="button"
            className="riviro-btn"
            onClick={() => {
              const doc = releve();
              if (!doc)
                return setMessage(
                  'Période invalide : deux dates JJ/MM/AAAA, la première avant la seconde.',
                );
              void imprimer(doc).then(setMessage);
            }}
          >
            Imprimer le relevé
          </button>
        </div>
      </section>
      <DelaiClient
        client={p.client}
        structure={p.structure}
        utilisateur={p.utilisateur}
        modifiable={p.lecture === '' && p.surStructure !== undefined}
        surStructure={p.surStructure}
        surMessage={setMessage}
      />
    </div>
  );
}

function MouvementsClient(p: { factures: readonly Facture[]; devise: string }) {
  const reglements = p.factures.flatMap((f) => f.reglements.map((r) => ({ f, r })));
  const avoirs = p.factures.flatMap((f) => f.avoirs.map((a) => ({ f, a })));
  if (reglements.length === 0 && avoirs.length === 0) return null;
  return (
    <div className="riviro-mouvements-client">
      {avoirs.length > 0 ? (
        <section className="riviro-carte riviro-bloc-client">
          <h2>Avoirs</h2>
          <ul data-testid="client-avoirs">
            {avoirs.map(({ f, a }) => (
              <li key={a.id}>
                <strong>{a.numero}</strong> du {a.date} sur {f.numero} :{' '}
                {formatMontant(a.montant, p.devise)} — {a.motif}
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {reglements.length > 0 ? (
        <section className="riviro-carte riviro-bloc-client">
          <h2>Règlements</h2>
          <ul data-testid="client-reglements">
            {reglements.map(({ f, r }) => (
              <li key={r.id}>
                {r.date} · {formatMontant(r.montant, p.devise)} · {r.mode}
                {r.reference ? ` · réf. ${r.reference}` : ''} · {f.numero}
              </li>
            ))}
          </ul>
        </section>
      ) : null}
    </div>
  );
}

function DelaiClient(p: {
  client: string;
  structure: Structure;
  utilisateur: string;
  modifiable: boolean;
  surStructure?: (s: Structure) => void;
  surMessage: (m: string) => void;
}) {
  const delais = lireDelais(p.structure.delaisPaiement);
  const actuel = delaiClient(delais, p.client);
  const [saisie, setSaisie] = useState(String(actuel));
  const [erreur, setErreur] = useState('');
  const [enregistrer, enCours] = useActionUnique(async () => {
    const lu = lireDelaiSaisi(saisie);
    if (!lu.valide) return setErreur(lu.erreur);
    setErreur('');
    const structure = {
      ...p.structure,
      delaisPaiement: avecDelaiClient(
        delais,
        p.client,
        lu.jours === delais.defaut ? null : lu.jours,
      ),
    };
    try {
      await enregistrerStructure(structure, p.utilisateur);
      p.surStructure?.(structure);
      p.surMessage(`Délai de paiement de ${p.client} : ${lu.jours} jours (prochaines factures).`);
    } catch (e) {
      setErreur(messageErreurMagasin(e));
    }
  });
  return (
    <section className="riviro-carte riviro-bloc-client" data-testid="bloc-delai">
      <h2>Délai de paiement</h2>
      {p.modifiable ? (
        <form
          className="riviro-outils"
          onSubmit={(e) => {
            e.preventDefault();
            void enregistrer();
          }}
        >
          <label>
            <span>Jours après émission</span>
            <input
              value={saisie}
              inputMode="numeric"
              maxLength={3}
              data-testid="delai-client"
              onChange={(e) => setSaisie(e.target.value)}
            />
          </label>
          <button type="submit" className="riviro-btn" disabled={enCours}>
            Enregistrer le délai
          </button>
        </form>
      ) : (
        <p>{actuel} jours après émission.</p>
      )}
      {erreur ? <p className="riviro-error">{erreur}</p> : null}
    </section>
  );
}
