// The screen map: one row per screen of the application frame. Only the title, the contextual
// bar, the home button and the bottom bar drive the frame; the other columns record the
// navigation contract each screen keeps.

export type IdEcran =
  | 'accueil'
  | 'module'
  | 'creances'
  | 'parametres'
  | 'equipe'
  | 'journal'
  | 'formation'
  | 'aide'
  | 'apropos';

export type RoleEcran = 'racine' | 'module_principal' | 'secondaire';
export type Barre = 'superieure' | 'inferieure' | 'contextuelle';

export interface DescripteurEcran {
  readonly ecran: IdEcran;
  readonly titreDefaut: string;
  readonly role: RoleEcran;
  readonly estSecondaire: boolean;
  readonly afficherBarreContextuelle: boolean;
  readonly afficherBarreInferieure: boolean;
  readonly afficherBoutonAccueil: boolean;
  readonly protectionSaisie: boolean;
  readonly barresRequises: readonly Barre[];
  readonly pointsEntree: readonly string[];
  readonly destinationsSortie: readonly string[];
  readonly comportementRetour: string;
  readonly comportementFermer: string;
}

const DEPILE = "Dépile l'historique réel";
const PRECEDENT = "Revient à l'écran précédent";

function secondaire(
  ecran: IdEcran,
  titreDefaut: string,
  pointsEntree: readonly string[],
  destinationsSortie: readonly string[] = ['precedent', 'accueil'],
  comportementRetour = DEPILE,
): DescripteurEcran {
  return {
    ecran,
    titreDefaut,
    role: 'secondaire',
    estSecondaire: true,
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
    protectionSaisie: false,
    barresRequises: ['superieure', 'contextuelle'],
    pointsEntree,
    destinationsSortie,
    comportementRetour,
    comportementFermer: PRECEDENT,
  };
}

const MENUS = ['menu_modules', 'menu_plus'];

export const ECRANS: Readonly<Record<IdEcran, DescripteurEcran>> = Object.freeze({
  accueil: {
    ecran: 'accueil',
    titreDefaut: 'Tableau de bord',
    role: 'racine',
    estSecondaire: false,
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: false,
    protectionSaisie: false,
    barresRequises: ['superieure', 'inferieure'],
    pointsEntree: ['demarrage', 'menu_modules', 'menu_plus', 'bouton_accueil'],
    destinationsSortie: [
      'module',
      'creances',
      'parametres',
      'equipe',
      'journal',
      'formation',
      'aide',
      'apropos',
    ],
    comportementRetour: 'Aucun bouton Retour fictif à la racine',
    comportementFermer: 'N/A (racine)',
  },
  module: {
    ecran: 'module',
    titreDefaut: 'Module métier',
    role: 'module_principal',
    estSecondaire: false,
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: true,
    protectionSaisie: true,
    barresRequises: ['superieure', 'inferieure'],
    pointsEntree: ['barre_inferieure', 'menu_modules', 'menu_plus', 'accueil'],
    destinationsSortie: ['formulaire', 'fiche', 'apercu_pdf', 'accueil', 'precedent'],
    comportementRetour:
      "Dépile l'historique réel ou ferme la sous-vue (formulaire/fiche/PDF) avec conservation du contexte",
    comportementFermer: 'Ferme la sous-vue active sans perte silencieuse',
  },
  creances: secondaire('creances', 'Créances clients', [...MENUS, 'accueil', 'module']),
  parametres: secondaire(
    'parametres',
    'Paramètres',
    [...MENUS, 'barre_superieure'],
    undefined,
    "Dépile l'historique réel sans perte de contexte",
  ),
  equipe: secondaire('equipe', 'Équipe & Wi-Fi local', MENUS),
  journal: secondaire('journal', "Journal d'audit SHA-256", MENUS),
  formation: secondaire(
    'formation',
    'Formation hors ligne',
    [...MENUS, 'module'],
    ['precedent', 'accueil', 'apercu_pdf'],
  ),
  aide: secondaire('aide', 'Aide interactive', [...MENUS, 'accueil']),
  apropos: secondaire('apropos', 'À propos', MENUS),
});

export const IDS_ECRANS = Object.keys(ECRANS) as IdEcran[];

export function estIdEcran(valeur: unknown): valeur is IdEcran {
  return typeof valeur === 'string' && Object.prototype.hasOwnProperty.call(ECRANS, valeur);
}
