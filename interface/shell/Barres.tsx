// The sidebar (tablet rail, desktop panel), the phone contextual bar, the phone bottom bar and
// the training banner.

import { MODULES } from '../domaine/catalogue';
import { ECRANS, type IdEcran } from './ecrans';
import { Icone } from '../composants/Icone';
import { MODULES_BARRE_INFERIEURE, ecransBarreLaterale, nomCourtModule } from './menus';
import type { Acces } from './navigation';

interface ProprietesNavigation {
  ecran: IdEcran;
  moduleId: string;
  surModule(id: string): void;
  surEcran(ecran: IdEcran, reinitialiser?: boolean): void;
}

function BoutonLateral(p: {
  actif: boolean;
  icone: string;
  complet: string;
  court: string;
  testid: string;
  surClic(): void;
}) {
  return (
    <li>
      <button
        type="button"
        className={`riviro-sidebar-item${p.actif ? ' actif' : ''}`}
        aria-current={p.actif ? 'page' : undefined}
        title={p.complet}
        data-testid={p.testid}
        onClick={p.surClic}
      >
        <Icone nom={p.icone} />
        <span className="riviro-libelle-complet">{p.complet}</span>
        <span className="riviro-libelle-court">{p.court}</span>
      </button>
    </li>
  );
}

export function BarreLaterale(p: ProprietesNavigation & { acces: Acces; repliee: boolean }) {
  return (
    <nav
      className={`riviro-sidebar${p.repliee ? ' repliee' : ''}`}
      aria-label="Navigation latérale"
      data-testid="barre-laterale"
    >
      <ul>
        <BoutonLateral
          actif={p.ecran === 'accueil'}
          icone="accueil"
          complet="Accueil"
          court="Accueil"
          testid="laterale-accueil"
          surClic={() => p.surEcran('accueil', true)}
        />
        {MODULES.map((m) => (
          <BoutonLateral
            key={m.id}
            actif={p.ecran === 'module' && p.moduleId === m.id}
            icone={m.icone}
            complet={m.nom}
            court={nomCourtModule(m)}
            testid={`laterale-${m.id}`}
            surClic={() => p.surModule(m.id)}
          />
        ))}
      </ul>
      <ul className="riviro-sidebar-outils">
        {ecransBarreLaterale(p.acces).map((e) => (
          <BoutonLateral
            key={e.cle}
            actif={p.ecran === e.ecran}
            icone={e.icone}
            complet={e.libelle}
            court={e.libelle}
            testid={`laterale-${e.cle}`}
            surClic={() => p.surEcran(e.ecran)}
          />
        ))}
      </ul>
    </nav>
  );
}

export function BarreContextuelle(p: { ecran: IdEcran; surRetour(): void; surAccueil(): void }) {
  const descripteur = ECRANS[p.ecran];
  return (
    <div className="riviro-barre-contextuelle" data-testid="barre-contextuelle">
      <button
        type="button"
        className="riviro-ctx-btn"
        onClick={p.surRetour}
        data-testid="ctx-retour"
      >
        <Icone nom="chevron-gauche" />
        <span>Retour</span>
      </button>
      <span className="riviro-ctx-titre">{descripteur.titreDefaut}</span>
      {descripteur.afficherBoutonAccueil ? (
        <button
          type="button"
          className="riviro-ctx-btn"
          onClick={p.surAccueil}
          data-testid="ctx-accueil"
        >
          <Icone nom="accueil" />
          <span>Accueil</span>
        </button>
      ) : (
        <span className="riviro-ctx-vide" />
      )}
    </div>
  );
}

export function BarreInferieure(
  p: ProprietesNavigation & { plusOuvert: boolean; surPlus(): void },
) {
  return (
    <nav
      className="riviro-bottom-bar"
      aria-label="Navigation mobile"
      data-testid="barre-inferieure"
    >
      {MODULES_BARRE_INFERIEURE.map((m) => {
        const actif = p.ecran === 'module' && p.moduleId === m.id;
        return (
          <button
            key={m.id}
            type="button"
            className={`riviro-bottom-btn${actif ? ' actif' : ''}`}
            aria-current={actif ? 'page' : undefined}
            data-testid={`bas-${m.id}`}
            onClick={() => p.surModule(m.id)}
          >
            <Icone nom={m.icone} />
            <span>{nomCourtModule(m)}</span>
          </button>
        );
      })}
      <button
        type="button"
        className={`riviro-bottom-btn${p.plusOuvert ? ' actif' : ''}`}
        aria-expanded={p.plusOuvert}
        data-testid="btn-plus"
        onClick={p.surPlus}
      >
        <Icone nom="bouton-plus" />
        <span>Plus</span>
      </button>
    </nav>
  );
}

export function BanniereFormation({ surQuitter }: { surQuitter(): void }) {
  return (
    <div className="riviro-banniere-formation" role="status" data-testid="banniere-formation">
      <span>Mode formation — Données fictives isolées</span>
      <button type="button" className="riviro-btn riviro-btn-secondaire" onClick={surQuitter}>
        Revenir au mode opérationnel
      </button>
    </div>
  );
}
