// The invoice part of a module 1 record's detail view: what was billed, paid and credited,
// the payments, credit notes and reminders, and, on the invoicing post for the roles that may,
// "Enregistrer un règlement" and "Établir un avoir".

import { useState } from 'react';
import type { Structure } from '../domaine/structure';
import { useActionUnique } from '../outils/useActionUnique';
import { ChampDate } from '../composants/ChampDate';
import { aujourdhui } from '../domaine/dates';
import { formatMontant } from '../domaine/nombres';
import { messageErreurMagasin } from '../magasin/store-erreurs';
import { CadreDialogue } from './CadreDialogue';
import { documentAvoir } from './documents-facturation';
import { lireFacture, type Avoir, type Facture, type Reglement } from '../domaine/factures';
import { MODES_PAIEMENT, type SaisieAvoir, type SaisieReglement } from '../domaine/mouvements';
import { enregistrerPdf, imprimer } from './sorties-facturation';
import {
  emettreAvoir,
  enregistrerReglement,
  supprimerReglement,
  type ResultatMouvement,
} from '../magasin/store-facturation';
import { TITRES_RELANCE } from '../domaine/relances';
import { libelleMois } from '../domaine/tournee';
import type { Fiche } from '../domaine/types';

export interface ProprietesVoletFacture {
  readonly fiche: Readonly<Fiche>;
  readonly structure: Structure;
  readonly utilisateur: string;
  /** Payments and credit notes may be recorded here (role, main device, invoicing post). */
  readonly peutEncaisser: boolean;
  /** Why they may not, shown instead of the buttons. */
  readonly raisonLecture: string;
  /** Opens the credit-note dialog at once (asked for by a refused deletion). */
  readonly avoirDemande?: boolean;
  readonly onModifiee: (fiche: Readonly<Fiche>, message: string) => void;
}

type Dialogue = null | 'reglement' | 'avoir' | { suppression: Reglement };

export function VoletFacture(p: ProprietesVoletFacture) {
  const facture = lireFacture(p.fiche);
  const [dialogue, setDialogue] = useState<Dialogue>(
    p.avoirDemande && p.peutEncaisser ? 'avoir' : null,
  );
  const [message, setMessage] = useState('');
  if (!facture) return null;
  const devise = p.structure.devise || 'FCFA';
  const m = (v: number) => formatMontant(v, devise);
  const apres = (r: ResultatMouvement) => {
    if (!r.ok || !r.facture) return r.message;
    setDialogue(null);
    p.onModifiee(r.facture.fiche, r.message);
    return '';
  };
  return (
    <section className="riviro-carte riviro-volet-facture" data-testid="volet-facture">
      <h3>
        Facture {facture.numero}
        {facture.mois ? ` · ${libelleMois(facture.mois)}` : ''}
      </h3>
      <dl className="riviro-volet-montants" data-testid="volet-montants">
        <div>
          <dt>Total facturé</dt>
          <dd>{m(facture.total)}</dd>
        </div>
        <div>
          <dt>Réglé</dt>
          <dd>{m(facture.regle)}</dd>
        </div>
        <div>
          <dt>Avoirs</dt>
          <dd>{m(facture.credite)}</dd>
        </div>
        <div className="riviro-volet-solde">
          <dt>Reste dû</dt>
          <dd data-testid="volet-solde">{m(facture.solde)}</dd>
        </div>
      </dl>
      {p.peutEncaisser ? (
        <div className="riviro-volet-actions">
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            data-testid="btn-reglement"
            disabled={facture.solde === 0}
            onClick={() => setDialogue('reglement')}
          >
            Enregistrer un règlement
          </button>
          <button
            type="button"
            className="riviro-btn"
            data-testid="btn-avoir"
            disabled={facture.solde === 0}
            onClick={() => setDialogue('avoir')}
          >
            Établir un avoir
          </button>
        </div>
      ) : (
        <p className="riviro-volet-lecture">{p.raisonLecture}</p>
      )}
      {message ? (
        <p className="riviro-alert-info" role="status">
          {message}
        </p>
      ) : null}
      <ListeReglements
        facture={facture}
        devise={devise}
        peutSupprimer={p.peutEncaisser}
        onSupprimer={(r) => setDialogue({ suppression: r })}
      />
      <ListeAvoirs
        facture={facture}
        devise={devise}
        onPdf={(a) =>
          void enregistrerPdf(documentAvoir(p.structure, facture, a), `avoir-${a.numero}`).then(
            setMessage,
          )
        }
        onImprimer={(a) => void imprimer(documentAvoir(p.structure, facture, a)).then(setMessage)}
      />
      {facture.relances.length > 0 ? (
        <div className="riviro-volet-liste">
          <h4>Relances envoyées</h4>
          <ul>
            {facture.relances.map((r) => (
              <li key={r.cree_le + r.niveau}>
                {TITRES_RELANCE[r.niveau]} — {r.date}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
      {dialogue === 'reglement' ? (
        <DialogueReglement
          facture={facture}
          devise={devise}
          onFermer={() => setDialogue(null)}
          onValider={async (s) =>
            apres(await enregistrerReglement(facture.id, s, p.utilisateur, devise))
          }
        />
      ) : null}
      {dialogue === 'avoir' ? (
        <DialogueAvoir
          facture={facture}
          devise={devise}
          note={
            p.avoirDemande
              ? 'Une facture numérotée ne se supprime pas : établissez un avoir pour l’annuler en tout ou partie.'
              : ''
          }
          onFermer={() => setDialogue(null)}
          onValider={async (s) => apres(await emettreAvoir(facture.id, s, p.utilisateur, devise))}
        />
      ) : null}
      {dialogue && typeof dialogue === 'object' ? (
        <ConfirmationSuppressionReglement
          reglement={dialogue.suppression}
          devise={devise}
          onFermer={() => setDialogue(null)}
          onConfirmer={async () =>
            apres(await supprimerReglement(facture.id, dialogue.suppression.id, p.utilisateur))
          }
        />
      ) : null}
    </section>
  );
}

function ListeReglements(p: {
  facture: Facture;
  devise: string;
  peutSupprimer: boolean;
  onSupprimer: (r: Reglement) => void;
}) {
  if (p.facture.reglements.length === 0) {
    return <p className="riviro-volet-vide">Aucun règlement enregistré.</p>;
  }
  return (
    <div className="riviro-volet-liste">
      <h4>Règlements</h4>
      <ul data-testid="liste-reglements">
        {p.facture.reglements.map((r) => (
          <li key={r.id}>
            <span>
              {r.date} · <strong>{formatMontant(r.montant, p.devise)}</strong> · {r.mode}
              {r.reference ? ` · réf. ${r.reference}` : ''}
            </span>
            {p.peutSupprimer ? (
              <button
                type="button"
                className="riviro-btn riviro-btn-petit"
                onClick={() => p.onSupprimer(r)}
              >
                Supprimer
              </button>
            ) : null}
          </li>
        ))}
      </ul>
    </div>
  );
}

function ListeAvoirs(p: {
  facture: Facture;
  devise: string;
  onPdf: (a: Avoir) => void;
  onImprimer: (a: Avoir) => void;
}) {
  if (p.facture.avoirs.length === 0) return null;
  return (
    <div className="riviro-volet-liste">
      <h4>Avoirs</h4>
      <ul data-testid="liste-avoirs">
        {p.facture.avoirs.map((a) => (
          <li key={a.id}>
            <span>
              <strong>{a.numero}</strong> du {a.date} · {formatMontant(a.montant, p.devise)} ·{' '}
              {a.motif}
            </span>
            <span className="riviro-volet-boutons">
              <button
                type="button"
                className="riviro-btn riviro-btn-petit"
                onClick={() => p.onPdf(a)}
              >
                PDF
              </button>
              <button
                type="button"
                className="riviro-btn riviro-btn-petit"
                onClick={() => p.onImprimer(a)}
              >
                Imprimer
              </button>
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}

function useValidation<S>(onValider: (s: S) => Promise<string>) {
  const [erreur, setErreur] = useState('');
  const [valider, enCours] = useActionUnique(async (s: S) => {
    try {
      setErreur(await onValider(s));
    } catch (e) {
      setErreur(messageErreurMagasin(e));
    }
  });
  return { erreur, valider, enCours };
}

function DialogueReglement(p: {
  facture: Facture;
  devise: string;
  onFermer: () => void;
  onValider: (s: SaisieReglement) => Promise<string>;
}) {
  const modeFacture = String(p.facture.fiche.mode_paiement ?? '');
  const [s, setS] = useState<SaisieReglement>({
    date: aujourdhui(),
    montant: String(p.facture.solde),
    mode: MODES_PAIEMENT.includes(modeFacture) ? modeFacture : (MODES_PAIEMENT[0] ?? ''),
    reference: '',
  });
  const { erreur, valider, enCours } = useValidation(p.onValider);
  return (
    <CadreDialogue
      titre="Enregistrer un règlement"
      testid="dialogue-reglement"
      onFermer={p.onFermer}
    >
      <p>
        Facture {p.facture.numero} — reste dû {formatMontant(p.facture.solde, p.devise)}.
      </p>
      <form
        className="riviro-formulaire-facturation"
        onSubmit={(e) => {
          e.preventDefault();
          void valider(s);
        }}
      >
        <ChampDate
          cle="reglement_date"
          libelle="Date du règlement"
          valeur={s.date}
          obligatoire
          onChange={(date) => setS({ ...s, date })}
        />
        <label>
          <span>Montant ({p.devise})</span>
          <input
            value={s.montant}
            inputMode="numeric"
            maxLength={15}
            data-testid="reglement-montant"
            onChange={(e) => setS({ ...s, montant: e.target.value })}
          />
        </label>
        <label>
          <span>Mode</span>
          <select
            value={s.mode}
            data-testid="reglement-mode"
            onChange={(e) => setS({ ...s, mode: e.target.value })}
          >
            {MODES_PAIEMENT.map((mode) => (
              <option key={mode}>{mode}</option>
            ))}
          </select>
        </label>
        <label>
          <span>Référence (n° de transaction, de chèque)</span>
          <input
            value={s.reference}
            maxLength={80}
            data-testid="reglement-reference"
            onChange={(e) => setS({ ...s, reference: e.target.value })}
          />
        </label>
        <PiedFormulaire
          prefixe="reglement"
          erreur={erreur}
          enCours={enCours}
          libelle="Enregistrer le règlement"
          onAnnuler={p.onFermer}
        />
      </form>
    </CadreDialogue>
  );
}

function DialogueAvoir(p: {
  facture: Facture;
  devise: string;
  note: string;
  onFermer: () => void;
  onValider: (s: SaisieAvoir) => Promise<string>;
}) {
  const [s, setS] = useState<SaisieAvoir>({
    date: aujourdhui(),
    montant: String(p.facture.solde),
    motif: '',
  });
  const { erreur, valider, enCours } = useValidation(p.onValider);
  return (
    <CadreDialogue titre="Établir un avoir" testid="dialogue-avoir" onFermer={p.onFermer}>
      {p.note ? <p className="riviro-alert-info">{p.note}</p> : null}
      <p>
        Facture {p.facture.numero} — reste dû {formatMontant(p.facture.solde, p.devise)}. Un avoir
        total porte sur tout le solde ; un avoir partiel sur une partie.
      </p>
      <form
        className="riviro-formulaire-facturation"
        onSubmit={(e) => {
          e.preventDefault();
          void valider(s);
        }}
      >
        <ChampDate
          cle="avoir_date"
          libelle="Date de l’avoir"
          valeur={s.date}
          obligatoire
          onChange={(date) => setS({ ...s, date })}
        />
        <label>
          <span>Montant ({p.devise})</span>
          <span className="riviro-champ-avec-bouton">
            <input
              value={s.montant}
              inputMode="numeric"
              maxLength={15}
              data-testid="avoir-montant"
              onChange={(e) => setS({ ...s, montant: e.target.value })}
            />
            <button
              type="button"
              className="riviro-btn riviro-btn-petit"
              onClick={() => setS({ ...s, montant: String(p.facture.solde) })}
            >
              Tout le solde
            </button>
          </span>
        </label>
        <label className="riviro-champ-large">
          <span>Motif</span>
          <textarea
            value={s.motif}
            maxLength={300}
            rows={3}
            data-testid="avoir-motif"
            onChange={(e) => setS({ ...s, motif: e.target.value })}
          />
        </label>
        <PiedFormulaire
          prefixe="avoir"
          erreur={erreur}
          enCours={enCours}
          libelle="Établir l’avoir"
          onAnnuler={p.onFermer}
        />
      </form>
    </CadreDialogue>
  );
}

function PiedFormulaire(p: {
  prefixe: string;
  erreur: string;
  enCours: boolean;
  libelle: string;
  onAnnuler: () => void;
}) {
  return (
    <>
      {p.erreur ? (
        <p className="riviro-error" role="alert" data-testid={`${p.prefixe}-erreur`}>
          {p.erreur}
        </p>
      ) : null}
      <div className="riviro-dialogue-actions">
        <button type="button" className="riviro-btn" onClick={p.onAnnuler}>
          Annuler
        </button>
        <button
          type="submit"
          className="riviro-btn riviro-btn-principal"
          data-testid={`${p.prefixe}-valider`}
          disabled={p.enCours}
        >
          {p.libelle}
        </button>
      </div>
    </>
  );
}

function ConfirmationSuppressionReglement(p: {
  reglement: Reglement;
  devise: string;
  onFermer: () => void;
  onConfirmer: () => Promise<string>;
}) {
  const { erreur, valider, enCours } = useValidation(p.onConfirmer);
  return (
    <CadreDialogue
      titre="Supprimer ce règlement ?"
      testid="dialogue-suppression-reglement"
      onFermer={p.onFermer}
    >
      <p>
        Le règlement du {p.reglement.date} ({formatMontant(p.reglement.montant, p.devise)}) et son
        écriture de caisse seront supprimés. L’opération est inscrite au journal d’audit.
      </p>
      {erreur ? <p className="riviro-error">{erreur}</p> : null}
      <div className="riviro-dialogue-actions">
        <button type="button" className="riviro-btn" onClick={p.onFermer}>
          Annuler
        </button>
        <button
          type="button"
          className="riviro-btn riviro-btn-danger"
          data-testid="confirmer-suppression-reglement"
          disabled={enCours}
          onClick={() => void valider(undefined)}
        >
          Supprimer le règlement
        </button>
      </div>
    </CadreDialogue>
  );
}
