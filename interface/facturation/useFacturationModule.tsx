// What invoicing adds to the module screen: the run and receivables buttons among module 1's
// tools, the invoice part of an invoice's detail view, and the refusal to edit or delete a
// numbered invoice or a payment's cash record.

import { useState, type ReactNode } from 'react';
import type { Structure } from '../domaine/structure';
import type { Fiche } from '../domaine/types';
import { CadreDialogue } from './CadreDialogue';
import { DialogueFacturerMois } from './DialogueFacturerMois';
import { raisonLectureSeule, refusModule } from '../domaine/droits-facturation';
import { TABLE_FACTURES, estFactureNumerotee } from '../domaine/factures';
import { usePosteFacturation } from './usePosteFacturation';
import { VoletFacture } from './VoletFacture';
import { devenirPosteFacturation } from '../magasin/store-facturation';
import './facturation.css';

export interface ParametresFacturationModule {
  readonly table: string;
  readonly structure: Structure;
  readonly utilisateur: string;
  readonly role: string;
  readonly secondaire: boolean;
  readonly formation: boolean;
  readonly surMessage: (m: string) => void;
  /** After the run or a payment: the list and the open record are read again. */
  readonly surDonnees: (fiche?: Readonly<Fiche>) => void;
  readonly surCreances?: () => void;
}

export function useFacturationModule(p: ParametresFacturationModule) {
  const actif = p.table === TABLE_FACTURES;
  const { poste, relire } = usePosteFacturation(actif && !p.secondaire);
  const [dialogue, setDialogue] = useState(false);
  const [avoirDemande, setAvoirDemande] = useState<string | null>(null);
  const [confirmerPoste, setConfirmerPoste] = useState(false);
  const sansPoste = raisonLectureSeule({ ...p, poste: null });
  const lecture = raisonLectureSeule({ ...p, poste });

  const outils: ReactNode = actif ? (
    <div className="riviro-outils riviro-outils-facturation" role="group" aria-label="Facturation">
      {sansPoste === '' ? (
        <button
          type="button"
          className="riviro-btn riviro-btn-principal"
          data-testid="btn-facturer-mois"
          onClick={() => {
            relire();
            setDialogue(true);
          }}
        >
          Facturer le mois
        </button>
      ) : null}
      {p.surCreances ? (
        <button
          type="button"
          className="riviro-btn"
          data-testid="btn-creances"
          onClick={p.surCreances}
        >
          Créances clients
        </button>
      ) : null}
      {sansPoste === '' && poste && !poste.autorise ? (
        <button
          type="button"
          className="riviro-btn"
          data-testid="btn-devenir-poste"
          title={poste.message}
          onClick={() => setConfirmerPoste(true)}
        >
          Faire de ce poste le poste de facturation
        </button>
      ) : null}
    </div>
  ) : null;

  const confirmation: ReactNode =
    confirmerPoste && poste ? (
      <CadreDialogue
        titre="Faire de ce poste le poste de facturation ?"
        testid="dialogue-devenir-poste"
        onFermer={() => setConfirmerPoste(false)}
      >
        <p>{poste.message}</p>
        <p>
          Ce poste numérotera les factures à la place de {poste.codeAutre ?? 'l’autre poste'}, en
          continuant sa série. Ne le faites que si l’autre poste ne facture plus (remplacement
          d’ordinateur, restauration) : deux postes qui facturent donneraient les mêmes numéros.
        </p>
        <div className="riviro-dialogue-actions">
          <button type="button" className="riviro-btn" onClick={() => setConfirmerPoste(false)}>
            Annuler
          </button>
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            data-testid="confirmer-devenir-poste"
            onClick={() =>
              void devenirPosteFacturation(p.utilisateur).then((r) => {
                setConfirmerPoste(false);
                p.surMessage(r.message);
                relire();
              })
            }
          >
            Devenir le poste de facturation
          </button>
        </div>
      </CadreDialogue>
    ) : null;

  const fenetre: ReactNode = dialogue ? (
    <DialogueFacturerMois
      structure={p.structure}
      utilisateur={p.utilisateur}
      onFermer={() => setDialogue(false)}
      onCreees={(message) => {
        p.surMessage(message);
        p.surDonnees();
        relire();
      }}
    />
  ) : null;

  const complement = (fiche: Readonly<Fiche>): ReactNode =>
    actif && estFactureNumerotee(fiche) ? (
      <VoletFacture
        key={`${String(fiche.id)}-${avoirDemande === fiche.id ? 'avoir' : ''}`}
        fiche={fiche}
        structure={p.structure}
        utilisateur={p.utilisateur}
        peutEncaisser={lecture === ''}
        raisonLecture={lecture}
        avoirDemande={avoirDemande === fiche.id}
        onModifiee={(f, message) => {
          setAvoirDemande(null);
          p.surMessage(message);
          p.surDonnees(f);
        }}
      />
    ) : null;

  /** '' when the action may go on; otherwise the refusal, already shown. */
  const refuser = (
    action: 'modifier' | 'supprimer',
    fiches: readonly Readonly<Fiche>[],
  ): string => {
    for (const f of fiches) {
      const refus = refusModule(p.table, f, action);
      if (refus) {
        p.surMessage(refus);
        if (action === 'supprimer' && fiches.length === 1 && estFactureNumerotee(f)) {
          setAvoirDemande(String(f.id));
        }
        return refus;
      }
    }
    return '';
  };

  return { outils, fenetre: fenetre ?? confirmation, complement, refuser };
}
