// What the application frame asks of the shell: every action of its bars, menus and
// dialogs, and the module screen's reports.

import type { IdEcran } from './ecrans';
import type { VueModule } from './navigation';

export interface ActionsCadre {
  surModule(id: string): void;
  surEcran(ecran: IdEcran, reinitialiser?: boolean): void;
  surRetour(): void;
  surTheme(): void;
  surVerrou(): void;
  surTiroir(): void;
  surPlus(): void;
  surFermerMenus(): void;
  surBarreLaterale(): void;
  surContinuerSaisie(): void;
  surQuitterSansEnregistrer(): void;
  surQuitterFormation(): void;
  /** Reports of the module screen. */
  surModifications(modifs: boolean): void;
  surVue(vue: VueModule): void;
  surPratiquer(moduleId: string): void;
  surDonneesChangees(): void;
}
