// The two floating menus: the modules drawer ("Menu principal") and the "Plus" menu.

import type { ReactNode } from 'react';
import { MODULES } from '../domaine/catalogue';
import { Icone } from '../composants/Icone';
import { AUTRES_MODULES, administrationPlus, administrationTiroir, type EntreeMenu } from './menus';
import type { Acces } from './navigation';
import type { IdEcran } from './ecrans';
import type { Theme } from '../composants/theme';

export interface ActionsMenu {
  surModule(id: string): void;
  surEcran(ecran: IdEcran, reinitialiser?: boolean): void;
  surTheme(): void;
  surVerrou(): void;
}

interface ProprietesMenu extends ActionsMenu {
  acces: Acces;
  theme: Theme;
  ecran: IdEcran;
  moduleId: string;
}

function Section({ titre, children }: { titre: string; children: ReactNode }) {
  return (
    <section className="riviro-menu-section">
      <h2 className="riviro-menu-titre">{titre}</h2>
      <ul>{children}</ul>
    </section>
  );
}

function Element(props: {
  libelle: string;
  icone: string;
  actif?: boolean;
  testid: string;
  surClic(): void;
}) {
  return (
    <li>
      <button
        type="button"
        className={`riviro-menu-item${props.actif ? ' actif' : ''}`}
        aria-current={props.actif ? 'page' : undefined}
        data-testid={props.testid}
        onClick={props.surClic}
      >
        <Icone nom={props.icone} />
        <span>{props.libelle}</span>
      </button>
    </li>
  );
}

function elementsEcrans(p: ProprietesMenu, entrees: EntreeMenu[], prefixe: string) {
  return entrees.map((e) => (
    <Element
      key={e.cle}
      libelle={e.libelle}
      icone={e.icone}
      actif={p.ecran === e.ecran}
      testid={`${prefixe}-${e.cle}`}
      surClic={() => p.surEcran(e.ecran, e.reinitialiser)}
    />
  ));
}

function elementsModules(p: ProprietesMenu, modules: typeof MODULES, prefixe: string) {
  return modules.map((m) => (
    <Element
      key={m.id}
      libelle={m.nom}
      icone={m.icone}
      actif={p.ecran === 'module' && p.moduleId === m.id}
      testid={`${prefixe}-${m.id}`}
      surClic={() => p.surModule(m.id)}
    />
  ));
}

function elementsSession(p: ProprietesMenu, prefixe: string, verrou: string) {
  return (
    <>
      <Element
        libelle={p.theme === 'clair' ? 'Mode sombre' : 'Mode clair'}
        icone={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'}
        testid={`${prefixe}-theme`}
        surClic={p.surTheme}
      />
      <Element
        libelle={p.acces.estSecondaire ? 'Déconnexion Wi-Fi' : verrou}
        icone="cadenas"
        testid={`${prefixe}-verrouiller`}
        surClic={p.surVerrou}
      />
    </>
  );
}

export function TiroirModules(p: ProprietesMenu) {
  return (
    <nav
      className="riviro-menu riviro-tiroir"
      aria-label="Menu principal"
      data-testid="menu-modules"
    >
      <Section titre="Navigation">
        <Element
          libelle="Tableau de bord"
          icone="accueil"
          actif={p.ecran === 'accueil'}
          testid="tiroir-accueil"
          surClic={() => p.surEcran('accueil', true)}
        />
      </Section>
      <Section titre="Modules métier">{elementsModules(p, MODULES, 'tiroir')}</Section>
      <Section titre="Administration & Outils">
        {elementsEcrans(p, administrationTiroir(p.acces), 'tiroir')}
      </Section>
      <Section titre="Session & Affichage">
        {elementsSession(p, 'tiroir', 'Verrouiller la session')}
      </Section>
    </nav>
  );
}

export function MenuPlus(p: ProprietesMenu) {
  return (
    <nav className="riviro-menu riviro-menu-plus" aria-label="Menu Plus" data-testid="menu-plus">
      <Section titre="Autres modules">{elementsModules(p, AUTRES_MODULES, 'plus')}</Section>
      <Section titre="Administration & Outils">
        {elementsEcrans(p, administrationPlus(p.acces), 'plus')}
      </Section>
      <Section titre="Affichage & Session">{elementsSession(p, 'plus', 'Verrouiller')}</Section>
    </nav>
  );
}
