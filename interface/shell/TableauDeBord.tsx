// The dashboard: organisation heading, session facts, examples and guide buttons, indicator
// cards and quick access to the five modules with their record counts.

import { useState, type ReactNode } from 'react';
import type { Compte } from '../domaine/comptes';
import { libelleRole } from '../domaine/droits';
import { BandeauSauvegardeAuto } from '../accounts/SauvegardesAuto';
import type { Structure } from '../domaine/structure';
import { MODULES } from '../domaine/catalogue';
import { paysParCode } from '../domaine/pays';
import { totalFiches, type Comptes } from './comptage';
import { Icone } from '../composants/Icone';
import { nomCourtModule } from './menus';

export interface ProprietesTableauDeBord {
  structure: Structure;
  compte: Compte;
  comptes: Comptes;
  identifiantCourt: string;
  estSecondaire: boolean;
  connecte: boolean;
  peutEcrire: boolean;
  surModule(id: string): void;
  surAide(): void;
  surParametres?(): void;
  surChargerExemples(): Promise<void>;
  /** The receivables card, drawn under the indicators. */
  creances?: ReactNode;
}

function Indicateur(p: { libelle: string; valeur: string; detail?: string; testid: string }) {
  return (
    <div className="riviro-indicateur" data-testid={p.testid}>
      <span className="riviro-indicateur-libelle">{p.libelle}</span>
      <strong className="riviro-indicateur-valeur">{p.valeur}</strong>
      {p.detail && <span className="riviro-indicateur-detail">{p.detail}</span>}
    </div>
  );
}

function texteErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export function TableauDeBord(p: ProprietesTableauDeBord) {
  const [chargement, setChargement] = useState(false);
  const [erreur, setErreur] = useState('');
  const total = totalFiches(p.comptes);
  const pays = paysParCode(p.structure.paysCode).nom;
  const session = `${p.compte.nom_complet} (${libelleRole(p.compte.role)})`;
  const exemplesPossibles = total === 0 && !p.estSecondaire && p.peutEcrire;

  async function chargerExemples() {
    setChargement(true);
    setErreur('');
    try {
      await p.surChargerExemples();
    } catch (e) {
      setErreur(`Chargement des exemples impossible : ${texteErreur(e)}`);
    } finally {
      setChargement(false);
    }
  }

  return (
    <section className="riviro-ecran riviro-accueil" data-testid="tableau-de-bord">
      <div className="riviro-accueil-entete">
        <div>
          <h1 className="riviro-titre-ecran" data-testid="titre-tableau-de-bord">
            Tableau de bord — {p.structure.nomOrganisme}
          </h1>
          <p className="riviro-sous-titre riviro-sauf-telephone" data-testid="ligne-session">
            {`${pays} · ${p.structure.devise} · Session : ${session}`}
          </p>
          <div className="riviro-puces riviro-seulement-telephone">
            <span className="riviro-puce">{`${pays} · ${p.structure.devise}`}</span>
            <span className="riviro-puce">{session}</span>
          </div>
        </div>
        <div className="riviro-accueil-actions">
          {exemplesPossibles && (
            <button
              type="button"
              className="riviro-btn riviro-btn-principal"
              data-testid="btn-charger-exemples"
              disabled={chargement}
              onClick={chargerExemples}
            >
              <Icone nom="ajouter" />
              Charger des exemples (5 modules)
            </button>
          )}
          <button
            type="button"
            className="riviro-btn riviro-btn-secondaire"
            data-testid="btn-guide-interactif"
            onClick={p.surAide}
          >
            <Icone nom="aide" />
            Guide interactif
          </button>
        </div>
      </div>
      {erreur && <p className="riviro-error">{erreur}</p>}
      {!p.estSecondaire && <BandeauSauvegardeAuto surParametres={p.surParametres} />}

      <div className="riviro-indicateurs">
        <Indicateur
          libelle="Total enregistrements"
          valeur={String(total)}
          testid="indicateur-total"
        />
        <Indicateur
          libelle="Modules intégrés"
          valeur={String(MODULES.length)}
          testid="indicateur-modules"
        />
        {p.estSecondaire ? (
          <Indicateur
            libelle="Mode collaborateur"
            valeur={p.connecte ? 'Wi-Fi synchronisé' : 'Hors ligne'}
            testid="indicateur-appareil"
          />
        ) : (
          <Indicateur
            libelle="ID court appareil"
            valeur={p.identifiantCourt}
            testid="indicateur-appareil"
          />
        )}
      </div>

      {p.creances}

      <h2 className="riviro-titre-section">Accès rapide aux cinq modules</h2>
      <div className="riviro-rapide">
        {MODULES.map((m) => (
          <button
            key={m.id}
            type="button"
            className="riviro-rapide-module"
            data-testid={`acces-${m.id}`}
            onClick={() => p.surModule(m.id)}
          >
            <span className="riviro-rapide-icone">
              <Icone nom={m.icone} taille={22} />
            </span>
            <span className="riviro-rapide-nom">
              <span className="riviro-sauf-telephone">{m.nom}</span>
              <span className="riviro-seulement-telephone">{nomCourtModule(m)}</span>
            </span>
            <span className="riviro-badge" data-testid={`compte-${m.id}`}>
              {p.comptes[m.id] ?? 0}
            </span>
          </button>
        ))}
      </div>
    </section>
  );
}
