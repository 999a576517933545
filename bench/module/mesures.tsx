// Page side of the module screen benchmark: mounts the real module screen on 10,000 records of
// one module and measures, to the next painted frame, cold and warm openings, one search
// keystroke, sort changes, and long tasks while the list scrolls. Exposed as
// window.riviroBenchModule.

import { createRoot, type Root } from 'react-dom/client';
import { droitsRole } from '../../interface/domaine/droits';
import { structureParDefaut } from '../../interface/domaine/structure';
import { moduleOuPremier } from '../../interface/domaine/catalogue';
import { configurerMagasin, lireTable, remplacerTable } from '../../interface/magasin/store';
import { magasin } from '../../interface/magasin/store-base';
import type { ContexteListe } from '../../interface/module/contexte';
import { EcranModule } from '../../interface/module/EcranModule';
import { fichesGenerees } from '../magasin/donnees';

const MODULE = moduleOuPremier('module1');
const BASE = 'bench_module';
const LIGNES = `[data-testid="liste-${MODULE.id}"] tbody tr[data-ligne]`;

let racine: Root | null = null;
let conteneur: HTMLDivElement | null = null;
const contextes = new Map<string, ContexteListe>();

/** Resolves once the frame after the current one has been painted. */
function apresPeinture(): Promise<number> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)),
  );
}

function attendre(condition: () => boolean): Promise<void> {
  return new Promise((resolve) => {
    const essai = () => (condition() ? resolve() : requestAnimationFrame(essai));
    essai();
  });
}

function monter() {
  conteneur = document.createElement('div');
  document.body.appendChild(conteneur);
  racine = createRoot(conteneur);
  racine.render(
    <EcranModule
      module={MODULE}
      compte={{ identifiant: 'Bench', role: 'proprietaire' }}
      droits={droitsRole('proprietaire')}
      structure={structureParDefaut()}
      formation={false}
      appareil="principal"
      memoire={{
        lire: (id) => contextes.get(id) ?? null,
        enregistrer: (id, c) => contextes.set(id, c),
      }}
    />,
  );
}

function demonter() {
  racine?.unmount();
  conteneur?.remove();
  racine = null;
  conteneur = null;
  contextes.clear();
  window.scrollTo(0, 0);
}

/** Mounts the screen and waits for its first rows to be painted. */
async function ouvrir(): Promise<number> {
  const debut = performance.now();
  monter();
  await attendre(() => document.querySelector(LIGNES) !== null);
  return (await apresPeinture()) - debut;
}

function saisir(element: HTMLInputElement, valeur: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  setter?.call(element, valeur);
  element.dispatchEvent(new Event('input', { bubbles: true }));
}

const bench = {
  async remplir(nombre: number) {
    configurerMagasin({ nom: BASE });
    await remplacerTable(MODULE.table, fichesGenerees(MODULE, nombre));
    configurerMagasin();
    const root = document.getElementById('root');
    if (root) root.style.display = 'none';
  },

  /** The store's first read of the table, then the screen's cold opening (fresh store each). */
  async froid() {
    configurerMagasin({ nom: BASE });
    await magasin().open();
    const debutLecture = performance.now();
    const fiches = await lireTable(MODULE.table);
    const lecture = performance.now() - debutLecture;
    configurerMagasin({ nom: BASE });
    await magasin().open();
    const ouverture = await ouvrir();
    const lignes = document.querySelectorAll(LIGNES).length;
    demonter();
    return { lecture, ouverture, fiches: fiches.length, lignes };
  },

  /** Opening again with the store's copy of the unchanged table. */
  async chaud() {
    const ouverture = await ouvrir();
    demonter();
    return ouverture;
  },

  /** One keystroke in the search field, then clearing it; each to the next painted frame. */
  async recherche() {
    await ouvrir();
    const champ = document.querySelector<HTMLInputElement>(
      `[data-testid="recherche-${MODULE.id}"]`,
    );
    if (!champ) throw new Error('champ de recherche absent');
    let debut = performance.now();
    saisir(champ, 'r');
    const frappe = (await apresPeinture()) - debut;
    const visibles = document.querySelector('.riviro-module-compte')?.textContent ?? '';
    debut = performance.now();
    saisir(champ, 're');
    const seconde = (await apresPeinture()) - debut;
    demonter();
    return { frappe, seconde, visibles };
  },

  /** A click on a column heading (text, money, date), to the next painted frame. */
  async tri() {
    await ouvrir();
    const resultats: Record<string, number> = {};
    for (const libelle of ['Client / Site gardé', 'Total facture', 'Date émission']) {
      const entete = [...document.querySelectorAll('thead th')].find((th) =>
        th.textContent?.startsWith(libelle),
      ) as HTMLElement | undefined;
      if (!entete) throw new Error(`en-tête ${libelle} absent`);
      const debut = performance.now();
      entete.click();
      resultats[libelle] = (await apresPeinture()) - debut;
    }
    demonter();
    return resultats;
  },

  /** Scrolls the whole list in steps of one frame; counts long tasks and drawn rows. */
  async defilement(pas: number) {
    await ouvrir();
    const longues: [number, number][] = [];
    let debut = performance.now();
    const observateur = new PerformanceObserver((liste) => {
      for (const e of liste.getEntries()) longues.push([e.startTime - debut, e.duration]);
    });
    observateur.observe({ type: 'longtask', buffered: false });
    const hauteur = document.documentElement.scrollHeight - window.innerHeight;
    let maxLignes = 0;
    let images = 0;
    debut = performance.now();
    for (let y = 0; y <= hauteur; y += pas) {
      window.scrollTo(0, y);
      await new Promise((r) => requestAnimationFrame(r));
      images += 1;
      maxLignes = Math.max(maxLignes, document.querySelectorAll(LIGNES).length);
    }
    await apresPeinture();
    const duree = performance.now() - debut;
    observateur.disconnect();
    const derniere = document.querySelectorAll(LIGNES);
    const fin = derniere[derniere.length - 1]?.getAttribute('data-ligne');
    demonter();
    return { hauteur, images, duree, longues, maxLignes, derniereLigne: fin };
  },
};

(window as unknown as { riviroBenchModule: typeof bench }).riviroBenchModule = bench;
