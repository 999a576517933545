// The offline help's texts: the "Prise en main" cards and, for each module, its guide generated
// from the catalogue (object, first document, mandatory fields). Each sentence comes as pieces,
// some of them bold, so the screen only lays them out.

import type { DefinitionModule } from '../domaine/catalogue';

export interface Morceau {
  readonly texte: string;
  readonly gras?: boolean;
}

export type Phrase = readonly Morceau[];

const t = (texte: string): Morceau => ({ texte });
const g = (texte: string): Morceau => ({ texte, gras: true });

export const ONGLET_PRISE_EN_MAIN = 'prise-en-main';

export interface CartePriseEnMain {
  readonly titre: string;
  readonly texte: Phrase;
}

export const CARTES_PRISE_EN_MAIN: readonly CartePriseEnMain[] = [
  {
    titre: 'Travail 100 % hors ligne et données locales',
    texte: [
      t(
        "Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.",
      ),
    ],
  },
  {
    titre: 'Sauvegardes chiffrées et sécurité',
    texte: [
      t('Dans '),
      g('Paramètres'),
      t(
        ', exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.',
      ),
    ],
  },
];

/** The tab's label: the short name, else the name. */
export function libelleOnglet(module: DefinitionModule): string {
  return module.nomCourt || module.nom;
}

/** "Objet géré : … · Document associé : …." */
export function ligneObjet(module: DefinitionModule): Phrase {
  return [
    t('Objet géré : '),
    g(module.objetCentral),
    t(' · Document associé : '),
    g(module.documents[0]?.nom ?? 'Document A4'),
    t('.'),
  ];
}

/** The mandatory fields' labels, or the first four fields' when none is mandatory. */
export function champsAGuider(module: DefinitionModule): string[] {
  const obligatoires = module.champs.filter((c) => c.obligatoire === true);
  const champs = obligatoires.length > 0 ? obligatoires : module.champs.slice(0, 4);
  return champs.map((c) => c.libelle);
}

/** The four steps of a module's guide. */
export function etapesModule(module: DefinitionModule): Phrase[] {
  return [
    [
      t('Touchez le bouton carré '),
      g('« + »'),
      t(' en haut à droite de la liste pour ouvrir le formulaire de création.'),
    ],
    [t('Renseignez les champs obligatoires : '), g(champsAGuider(module).join(', ')), t('.')],
    [
      t('Cliquez sur '),
      g('Ouvrir'),
      t(
        " sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher l'",
      ),
      g('Aperçu A4'),
      t(', '),
      g('Imprimer'),
      t(' ou '),
      g('Exporter en PDF'),
      t('.'),
    ],
    [
      t('Utilisez '),
      g('Fiche vierge'),
      t(' pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou '),
      g('CSV'),
      t(' pour exporter / importer vos tableaux.'),
    ],
  ];
}

/** A sentence as plain text. */
export function texteDe(phrase: Phrase): string {
  return phrase.map((m) => m.texte).join('');
}
