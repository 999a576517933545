// What the shell hands the module screen, and the view it reports.

import type { DroitsRole, Role } from '../domaine/droits';
import type { Structure } from '../domaine/structure';
import type { DefinitionModule } from '../domaine/catalogue';
import type { TablesSnapshot } from './chargement';
import type { MemoireContextes } from './contexte';
import type { SoumettreChangement } from './formulaire-valeurs';

export type VueModule = 'liste' | 'formulaire' | 'fiche';

/**
 * What the shell hands the module screen.
 *
 * - `module`: the catalogue definition shown; `compte`: the acting account's `identifiant`
 *   (journal entries, deletion markers) and role; `droits`: that role's `DroitsRole`
 *   (`peutEcrire` gives adding, editing, saving and CSV import; `peutSupprimer` deletion).
 * - `structure`: the organisation settings (currency `devise`, passed on to documents).
 * - `formation`: training mode; its records are kept apart and it always uses the local store.
 * - `appareil`: "principal" (the owner's device) or "secondaire"; on a secondary device outside
 *   training mode the records come from `tablesSnapshot` and every save or deletion goes to
 *   `soumettreChangement` (both given by the collaboration client).
 * - `memoire`: where the list context (`ContexteListe`) of each module is read and saved; the
 *   shell's in-memory store by default.
 * - `surVue(vue, titre)`: the view shown and its title; `surModifications(sale)`: true while an
 *   open form holds unsaved changes; `surDonneesModifiees()`: after every save, deletion and
 *   import; `surEntrainement(idModule)`: "S'entraîner sur ce formulaire" (switch to training
 *   mode on this module).
 */
export interface ProprietesEcranModule {
  readonly module: DefinitionModule;
  readonly compte: { readonly identifiant: string; readonly role: Role | string };
  readonly droits: Pick<DroitsRole, 'peutEcrire' | 'peutSupprimer'>;
  readonly structure: Structure;
  readonly formation: boolean;
  readonly appareil: 'principal' | 'secondaire';
  readonly tablesSnapshot?: TablesSnapshot;
  readonly soumettreChangement?: SoumettreChangement;
  /** Grows when records changed underneath (changes pulled from secondary devices). */
  readonly revisionDonnees?: number;
  readonly memoire?: MemoireContextes;
  readonly surVue?: (vue: VueModule, titre: string) => void;
  readonly surModifications?: (sale: boolean) => void;
  readonly surDonneesModifiees?: () => void;
  readonly surEntrainement?: (idModule: string) => void;
  /** Opens the receivables screen (module 1's tools). */
  readonly surCreances?: () => void;
}

/** What the views get once the screen has filled in the list context's store. */
export type ProprietesVuesModule = ProprietesEcranModule & { readonly memoire: MemoireContextes };
