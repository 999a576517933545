// The agency's five business modules as constant data, with the few functions attached to
// them (auto-values, computed fields, indicator formulas). Everything in the records engine
// is generic over these definitions; nothing changes them at run time.

import { version } from '../../package.json';
import type { ValeursFiche } from './types';

export const APP = {
  nom: 'RIVIRO Sécurité Privée Pro',
  finalite:
    'Pilotez hors ligne votre agence de sécurité privée et gardiennage (résidences, commerces et bureaux) : contrats et facturation, agents et vacations, dotations tenues/radios, sites clients et caisse/paie.',
  identifiantPaquet: 'com.riviro.zurovaro_zeriro',
  prefixeHwid: 'SEC',
  // The one application version: the host's build and the Debian package read it there too.
  version,
} as const;

// ---------------------------------------------------------------------------------------------
// Types

export type TypeChamp =
  'texte' | 'textarea' | 'date' | 'select' | 'statut' | 'entier' | 'montant' | 'calcule';

/** Value proposed when a record is created: a time-based reference, or today's date. */
export type RegleAuto =
  { readonly type: 'reference'; readonly prefixe: string } | { readonly type: 'aujourdhui' };

export type SensTri = 'asc' | 'desc';

export type FormuleChamp = (fiche: ValeursFiche) => number;
export type FormuleIndicateur = (fiches: readonly ValeursFiche[]) => number;

export interface DefinitionChamp {
  readonly cle: string;
  readonly libelle: string;
  readonly type: TypeChamp;
  readonly obligatoire?: boolean;
  readonly court?: boolean;
  readonly options?: readonly string[];
  readonly auto?: RegleAuto;
  readonly calcule?: FormuleChamp;
}

export interface DefinitionIndicateur {
  readonly libelle: string;
  readonly estMontant?: boolean;
  readonly formule: FormuleIndicateur;
}

export interface DefinitionDocument {
  readonly id: string;
  readonly nom: string;
  readonly format: 'A4';
  readonly signable: boolean;
}

/** An example record: field values only, numbers as numbers. */
export type ValeursExemple = Readonly<Record<string, string | number>>;

export interface DefinitionModule {
  readonly id: string;
  readonly nom: string;
  readonly nomCourt: string;
  readonly icone: string;
  readonly table: string;
  readonly objetCentral: string;
  readonly champs: readonly DefinitionChamp[];
  readonly colonnes: readonly string[];
  readonly triDefaut: { readonly colonne: string; readonly sens: SensTri };
  readonly indicateurs: readonly DefinitionIndicateur[];
  readonly documents: readonly DefinitionDocument[];
  readonly parametres: readonly never[];
  readonly exemples: readonly ValeursExemple[];
}

// ---------------------------------------------------------------------------------------------
// Numbers and formulas

/**
 * Number read from a field value: finite numbers as they are, numeric texts (trimmed) as their
 * value; a missing value, an empty text or anything that does not read as a number gives 0.
 */
export function n(x: unknown): number {
  if (typeof x === 'number') return Number.isFinite(x) ? x : 0;
  if (typeof x !== 'string') return 0;
  const texte = x.trim();
  if (texte === '') return 0;
  const valeur = Number(texte);
  return Number.isFinite(valeur) ? valeur : 0;
}

const STATUT_ANNULE = 'Annulée';

function statutDe(fiche: ValeursFiche): unknown {
  return fiche.statut;
}

function aStatut(...statuts: readonly string[]) {
  return (fiche: ValeursFiche): boolean => statuts.some((s) => statutDe(fiche) === s);
}

function nonAnnulee(fiche: ValeursFiche): boolean {
  return statutDe(fiche) !== STATUT_ANNULE;
}

function somme(
  fiches: readonly ValeursFiche[],
  valeur: (f: ValeursFiche) => number,
  retenue: (f: ValeursFiche) => boolean = () => true,
): number {
  let total = 0;
  for (const fiche of fiches) if (retenue(fiche)) total += valeur(fiche);
  return total;
}

function compte(fiches: readonly ValeursFiche[], retenue: (f: ValeursFiche) => boolean): number {
  return fiches.filter(retenue).length;
}

function nombreFiches(fiches: readonly ValeursFiche[]): number {
  return fiches.length;
}

// module1
function totalContrat(f: ValeursFiche): number {
  return Math.max(0, n(f.quantite) * n(f.prix_unitaire));
}
function resteAPayer(f: ValeursFiche): number {
  return Math.max(0, totalContrat(f) - n(f.montant_verse));
}

// module2
function margePoste(f: ValeursFiche): number {
  return Math.max(0, n(f.prix_unitaire) - n(f.cout_revient));
}

// module3
function valeurStock(f: ValeursFiche): number {
  return Math.max(0, n(f.stock_actuel) * n(f.prix_unitaire));
}
function sousSeuilOuRupture(f: ValeursFiche): boolean {
  return (
    n(f.stock_actuel) <= n(f.seuil_alerte) ||
    statutDe(f) === 'Stock bas à racheter' ||
    statutDe(f) === 'Rupture'
  );
}

// module5
function beneficeOperation(f: ValeursFiche): number {
  return n(f.montant_entree) - n(f.montant_sortie);
}

// ---------------------------------------------------------------------------------------------
// Shared option lists

const MODES_PAIEMENT = [
  'Espèces',
  'MTN Mobile Money',
  'Airtel Money',
  'Orange Money',
  'Wave',
  'Virement bancaire',
] as const;

const OBLIGATOIRE_COURT = { obligatoire: true, court: true } as const;

// ---------------------------------------------------------------------------------------------
// module1

const MODULE1 = {
  id: 'module1',
  nom: 'Contrats de gardiennage, facturation mensuelle et règlements',
  nomCourt: 'Contrats & Factures',
  icone: 'document',
  table: 'contrats_gardiennage',
  objetCentral: 'Contrat gardiennage',
  champs: [
    {
      cle: 'numero_contrat',
      libelle: 'N° contrat / facture',
      type: 'texte',
      ...OBLIGATOIRE_COURT,
      auto: { type: 'reference', prefixe: 'SEC-CTR-' },
    },
    {
      cle: 'date_facture',
      libelle: 'Date émission',
      type: 'date',
      ...OBLIGATOIRE_COURT,
      auto: { type: 'aujourdhui' },
    },
    {
      cle: 'date_echeance',
      libelle: 'Date échéance',
      type: 'date',
      ...OBLIGATOIRE_COURT,
      auto: { type: 'aujourdhui' },
    },
    { cle: 'nom_client', libelle: 'Client / Site gardé', type: 'texte', obligatoire: true },
    {
      cle: 'type_prestation',
      libelle: 'Formule sécurité',
      type: 'select',
      ...OBLIGATOIRE_COURT,
      options: [
        'Gardiennage 24h/24 (Jour + Nuit)',
        'Poste de nuit (18h–06h)',
        'Poste de jour / Contrôle accès',
        'Ronde mobile & Intervention',
        'Sécurité événementielle / Ponctuelle',
      ],
    },
    {
      cle: 'categorie_site',
      libelle: 'Type de site',
      type: 'select',
      ...OBLIGATOIRE_COURT,
      options: [
        'Résidence / Villa privée',
        'Commerce / Supermarché / Station',
        'Bureaux / Entreprise / ONG',
        'Chantier / Entrepôt logistique',
      ],
    },
    { cle: 'quantite', libelle: 'Nb postes / agents', type: 'entier', ...OBLIGATOIRE_COURT },
    {
      cle: 'prix_unitaire',
      libelle: 'Tarif mensuel / poste',
      type: 'montant',
      ...OBLIGATOIRE_COURT,
    },
    {
      cle: 'montant_total',
      libelle: 'Total facture',
      type: 'calcule',
      court: true,
      calcule: totalContrat,
    },
    { cle: 'montant_verse', libelle: 'Montant encaissé', type: 'montant', ...OBLIGATOIRE_COURT },
    {
      cle: 'reste_a_payer',
      libelle: 'Solde impayé',
      type: 'calcule',
      court: true,
      calcule: resteAPayer,
    },
    {
      cle: 'mode_paiement',
      libelle: 'Paiement',
      type: 'select',
      ...OBLIGATOIRE_COURT,
      options: MODES_PAIEMENT,
    },
    {
      cle: 'statut',
      libelle: 'État contrat',
      type: 'statut',
      ...OBLIGATOIRE_COURT,
      options: [
        'Actif — Facture payée',
        'Actif — Solde en attente',
        'Devis / Mise en place',
        'Suspendu / Échu',
      ],
    },
    {
      cle: 'observations',
      libelle: 'Consignes de poste, relèves 06h/18h & main courante',
      type: 'textarea',
    },
  ],
  colonnes: [
    'numero_contrat',
    'date_facture',
    'nom_client',
    'type_prestation',
    'montant_total',
    'reste_a_payer',
  ],
  triDefaut: { colonne: 'date_facture', sens: 'desc' },
  indicateurs: [
    {
      libelle: 'Facturation gardiennage',
      estMontant: true,
      formule: (fiches) => somme(fiches, (f) => n(f.montant_total), nonAnnulee),
    },
    {
      libelle: 'Soldes clients à recouvrer',
      estMontant: true,
      formule: (fiches) => somme(fiches, (f) => n(f.reste_a_payer), nonAnnulee),
    },
    {
      libelle: 'Contrats actifs en cours',
      formule: (fiches) =>
        compte(fiches, aStatut('Actif — Facture payée', 'Actif — Solde en attente')),
    },
    { libelle: 'Total contrats gardiennage', formule: nombreFiches },
  ],
  documents: [
    {
      id: 'contrat-facture-securite-a4',
      nom: 'Contrat de gardiennage officiel et facture mensuelle de sécurité A4',
      format: 'A4',
      signable: true,
    },
  ],
  parametres: [],
  exemples: [
    {
      numero_contrat: 'SEC-CTR-001',
      date_facture: '28/11/2026',
      date_echeance: '05/12/2026',
      nom_client: 'Résidence Les Palmiers — Centre-Ville (4 villas)',
      type_prestation: 'Gardiennage 24h/24 (Jour + Nuit)',
      categorie_site: 'Résidence / Villa privée',
      quantite: 2,
      prix_unitaire: 185000,
      montant_verse: 370000,
      mode_paiement: 'Virement bancaire',
      statut: 'Actif — Facture payée',
      observations:
        '2 postes 24h/24 (relève stricte 06h00 / 18h00), contrôle visiteurs sur registre et ronde nocturne chaque heure.',
    },
    {
      numero_contrat: 'SEC-CTR-002',
      date_facture: '27/11/2026',
      date_echeance: '03/12/2026',
      nom_client: 'Supermarché & Dépôt Étoile du Nord (Ouenzé)',
      type_prestation: 'Gardiennage 24h/24 (Jour + Nuit)',
      categorie_site: 'Commerce / Supermarché / Station',
      quantite: 3,
      prix_unitaire: 175000,
      montant_verse: 350000,
      mode_paiement: 'MTN Mobile Money',
      statut: 'Actif — Solde en attente',
      observations:
        '1 agent accueil/caisse jour + 2 agents nuit (parking et arrière-cour) ; solde 175 000 FCFA attendu le 03/12.',
    },
    {
      numero_contrat: 'SEC-CTR-003',
      date_facture: '26/11/2026',
      date_echeance: '30/11/2026',
      nom_client: 'Cabinet Comptable & Bureaux Atlantique (Bacongo)',
      type_prestation: 'Poste de nuit (18h–06h)',
      categorie_site: 'Bureaux / Entreprise / ONG',
      quantite: 1,
      prix_unitaire: 140000,
      montant_verse: 140000,
      mode_paiement: 'Airtel Money',
      statut: 'Actif — Facture payée',
      observations:
        'Surveillance nocturne 18h–06h + week-ends ; vérification serrures, groupe électrogène et éclairage extérieur.',
    },
  ],
} as const satisfies DefinitionModule;

// ---------------------------------------------------------------------------------------------
// module2

const MODULE2 = {
  id: 'module2',
  nom: 'Effectif agents de sécurité, affectations, vacations et marge',
  nomCourt: 'Agents & Plannings',
  icone: 'inventaire',
  table: 'agents_plannings',
  objetCentral: 'Agent de sécurité',
  champs: [
    {
      cle: 'matricule_agent',
      libelle: 'Matricule agent',
      type: 'texte',
      ...OBLIGATOIRE_COURT,
      auto: { type: 'reference', prefixe: 'AGT-SEC-' },
    },
    { cle: 'nom_agent', libelle: 'Nom & prénom agent', type: 'texte', obligatoire: true },
    {
      cle: 'grade_vacation',
      libelle: 'Grade & Vacation',
      type: 'select',
      ...OBLIGATOIRE_COURT,
      options: [
        'Agent Jour (06h–18h)',
        'Agent Nuit (18h–06h)',
        'Chef de poste / Contrôleur',
        'Agent Ronde & Intervention',
        'Agent Réserve / Remplaçant',
      ],
    },
    { cle: 'site_affecte', libelle: "Site d'affectation", type: 'texte', ...OBLIGATOIRE_COURT },
    { cle: 'telephone', libelle: 'Téléphone agent', type: 'texte', ...OBLIGATOIRE_COURT },
    {
      cle: 'cout_revient',
      libelle: 'Salaire & charges / mois',
      type: 'montant',
      ...OBLIGATOIRE_COURT,
    },
    {
      cle: 'prix_unitaire',
      libelle: 'Facturation poste / mois',
      type: 'montant',
      ...OBLIGATOIRE_COURT,
    },
    {
      cle: 'marge_poste',
      libelle: 'Marge nette / poste',
      type: 'calcule',
      court: true,
      calcule: margePoste,
    },
    {
      cle: 'statut',
      libelle: 'Situation service',
      type: 'statut',
      ...OBLIGATOIRE_COURT,
      options: [
        'En poste actif',
        'Disponible / Réserve',
        'Repos / Congé',
        'Avertissement / Suspendu',
      ],
    },
    {
      cle: 'observations',
      libelle: 'CNI/Casier vérifié, dotation radio, ponctualité & incidents',
      type: 'textarea',
    },
  ],
  colonnes: [
    'matricule_agent',
    'nom_agent',
    'grade_vacation',
    'site_affecte',
    'prix_unitaire',
    'marge_poste',
  ],
  triDefaut: { colonne: 'matricule_agent', sens: 'asc' },
  indicateurs: [
    {
      libelle: 'Masse salariale mensuelle',
      estMontant: true,
      formule: (fiches) => somme(fiches, (f) => n(f.cout_revient)),
    },
    {
      // Recomputed from the two amounts, not read from the stored margin.
      libelle: 'Marge brute mensuelle postes',
      estMontant: true,
      formule: (fiches) => somme(fiches, margePoste),
    },
    {
      libelle: 'Agents en poste actif',
      formule: (fiches) => compte(fiches, aStatut('En poste actif')),
    },
    { libelle: 'Effectif total agents', formule: nombreFiches },
  ],
  documents: [
    {
      id: 'planning-agents-securite-a4',
      nom: 'Tableau officiel des effectifs, plannings de relève et affectations agents A4',
      format: 'A4',
      signable: true,
    },
  ],
  parametres: [],
  exemples: [
    {
      matricule_agent: 'AGT-SEC-001',
      nom_agent: 'M. Didodide Vezariz',
      grade_vacation: 'Chef de poste / Contrôleur',
      site_affecte: 'Résidence Les Palmiers (Centre-Ville)',
      telephone: '+242 06 000 11 01',
      cout_revient: 115000,
      prix_unitaire: 185000,
      statut: 'En poste actif',
      observations:
        'Ancienneté 3 ans, dossier complet (CNI + certificat résidence), doté talkie VHF #02 et registre visiteurs.',
    },
    {
      matricule_agent: 'AGT-SEC-002',
      nom_agent: 'M. Zozud Davez-Izarar',
      grade_vacation: 'Agent Nuit (18h–06h)',
      site_affecte: 'Supermarché Étoile du Nord (Ouenzé)',
      telephone: '+242 05 000 11 02',
      cout_revient: 95000,
      prix_unitaire: 175000,
      statut: 'En poste actif',
      observations:
        'Assidu et vigilant en vacation nuit 18h–06h ; rondes pointées sans incident ce mois-ci.',
    },
    {
      matricule_agent: 'AGT-SEC-003',
      nom_agent: 'M. Divadu Zizir',
      grade_vacation: 'Agent Ronde & Intervention',
      site_affecte: 'Supervision Mobile — Centre & Bacongo',
      telephone: '+242 06 000 11 03',
      cout_revient: 110000,
      prix_unitaire: 180000,
      statut: 'En poste actif',
      observations:
        "Contrôle nocturne surprise sur 6 sites par nuit (moto de ronde) et remplacement d'urgence en moins de 30 min.",
    },
  ],
} as const satisfies DefinitionModule;

// ---------------------------------------------------------------------------------------------
// module3

const MODULE3 = {
  id: 'module3',
  nom: 'Stocks uniformes, rangers, radios talkies, torches et registres',
  nomCourt: 'Équipements & Tenues',
  icone: 'inventaire',
  table: 'stocks_equipements',
  objetCentral: 'Dotation sécurité',
  champs: [
    {
      cle: 'code_equipement',
      libelle: 'Code dotation',
      type: 'texte',
      ...OBLIGATOIRE_COURT,
      auto: { type: 'reference', prefixe: 'EQP-SEC-' },
    },
    { cle: 'designation', libelle: 'Tenue ou matériel', type: 'texte', obligatoire: true },
    {
      cle: 'categorie',
      libelle: 'Famille matériel',
      type: 'select',
      ...OBLIGATOIRE_COURT,
      options: [
        'Uniformes, Bérets & Gilets',
        'Rangers, Ceinturons & Badges',
        'Talkies-walkies VHF & Chargeurs',
        'Torches LED, Tonfas & Sifflets',
        'Registres Main Courante & Clés',
      ],
    },
    { cle: 'stock_actuel', libelle: 'Qté en magasin', type: 'entier', ...OBLIGATOIRE_COURT },
    { cle: 'seuil_alerte', libelle: 'Seuil alerte', type: 'entier', ...OBLIGATOIRE_COURT },
    { cle: 'prix_unitaire', libelle: 'Prix achat unit.', type: 'montant', ...OBLIGATOIRE_COURT },
    {
      cle: 'valeur_stock',
      libelle: 'Valeur stock',
      type: 'calcule',
      court: true,
      calcule: valeurStock,
    },
    {
      cle: 'statut',
      libelle: 'Disponibilité',
      type: 'statut',
      ...OBLIGATOIRE_COURT,
      options: ['Disponible magasin', 'Stock bas à racheter', 'Rupture', 'En dotation agents'],
    },
    {
      cle: 'observations',
      libelle: 'Tailles, numéros de série radios & suivi retours',
      type: 'textarea',
    },
  ],
  colonnes: [
    'code_equipement',
    'designation',
    'categorie',
    'stock_actuel',
    'prix_unitaire',
    'valeur_stock',
  ],
  triDefaut: { colonne: 'designation', sens: 'asc' },
  indicateurs: [
    {
      // Recomputed from stock and unit price, not read from the stored value.
      libelle: 'Valeur totale du magasin',
      estMontant: true,
      formule: (fiches) => somme(fiches, valeurStock),
    },
    {
      libelle: 'Équipements sous seuil / rupture',
      formule: (fiches) => compte(fiches, sousSeuilOuRupture),
    },
    {
      libelle: 'Dotations disponibles magasin',
      formule: (fiches) => compte(fiches, aStatut('Disponible magasin')),
    },
    { libelle: 'Total références matériel', formule: nombreFiches },
  ],
  documents: [
    {
      id: 'inventaire-equipements-securite-a4',
      nom: 'Inventaire officiel des uniformes, radios VHF et dotations agents A4',
      format: 'A4',
      signable: true,
    },
  ],
  parametres: [],
  exemples: [
    {
      code_equipement: 'EQP-SEC-001',
      designation: 'Uniforme complet Agent (Chemise + Pantalon + Béret + Écusson)',
      categorie: 'Uniformes, Bérets & Gilets',
      stock_actuel: 16,
      seuil_alerte: 6,
      prix_unitaire: 24000,
      statut: 'Disponible magasin',
      observations:
        'Tailles M, L et XL prêtes pour nouvelles recrues et renouvellement semestriel.',
    },
    {
      code_equipement: 'EQP-SEC-002',
      designation: 'Talkie-Walkie VHF longue portée 5 W + Socle chargeur',
      categorie: 'Talkies-walkies VHF & Chargeurs',
      stock_actuel: 3,
      seuil_alerte: 4,
      prix_unitaire: 32000,
      statut: 'Stock bas à racheter',
      observations:
        '8 postes déjà déployés sur sites ; commander 4 talkies de secours et 6 batteries supplémentaires.',
    },
    {
      code_equipement: 'EQP-SEC-003',
      designation: 'Kit Garde de Nuit (Torche LED rechargeable + Tonfa + Sifflet + Registre)',
      categorie: 'Torches LED, Tonfas & Sifflets',
      stock_actuel: 14,
      seuil_alerte: 5,
      prix_unitaire: 13500,
      statut: 'Disponible magasin',
      observations: 'Matériel neuf contrôlé avant remise contre décharge signée de chaque agent.',
    },
  ],
} as const satisfies DefinitionModule;

// ---------------------------------------------------------------------------------------------
// module4

const MODULE4 = {
  id: 'module4',
  nom: "Répertoire sites gardés, clients, contacts d'urgence et fournisseurs",
  nomCourt: 'Sites & Clients',
  icone: 'document',
  table: 'clients_sites',
  objetCentral: 'Site client',
  champs: [
    {
      cle: 'code_site',
      libelle: 'Code site',
      type: 'texte',
      ...OBLIGATOIRE_COURT,
      auto: { type: 'reference', prefixe: 'SIT-SEC-' },
    },
    { cle: 'nom_complet', libelle: 'Nom client / Site', type: 'texte', obligatoire: true },
    {
      cle: 'type_client',
      libelle: 'Catégorie site',
      type: 'select',
      ...OBLIGATOIRE_COURT,
      options: [
        'Résidence / Syndic / Villa',
        'Commerce / Supermarché / Pharmacie',
        'Bureaux / Entreprise / ONG',
        'Chantier / Entrepôt',
        'Fournisseur tenues & radios',
      ],
    },
    {
      cle: 'telephone',
      libelle: 'Tél. responsable / Urgence',
      type: 'texte',
      ...OBLIGATOIRE_COURT,
    },
    { cle: 'quartier_zone', libelle: 'Quartier / Repère', type: 'texte', ...OBLIGATOIRE_COURT },
    { cle: 'consigne_acces', libelle: 'Postes & Consigne clé', type: 'texte', court: true },
    {
      cle: 'statut',
      libelle: 'Statut',
      type: 'statut',
      ...OBLIGATOIRE_COURT,
      options: [
        'Site sous contrat actif',
        'Prospect / Audit sécurité',
        'Fournisseur équipements',
        'Ancien site / Clôturé',
      ],
    },
    {
      cle: 'observations',
      libelle: "Points sensibles, procédure d'alerte & contact police/secours",
      type: 'textarea',
    },
  ],
  colonnes: ['code_site', 'nom_complet', 'type_client', 'telephone', 'quartier_zone', 'statut'],
  triDefaut: { colonne: 'nom_complet', sens: 'asc' },
  indicateurs: [
    {
      libelle: 'Sites sous contrat actif',
      formule: (fiches) => compte(fiches, aStatut('Site sous contrat actif')),
    },
    {
      libelle: 'Fournisseurs & prospects',
      formule: (fiches) =>
        compte(fiches, aStatut('Fournisseur équipements', 'Prospect / Audit sécurité')),
    },
    { libelle: 'Total répertoire agence', formule: nombreFiches },
  ],
  documents: [
    {
      id: 'repertoire-sites-securite-a4',
      nom: "Répertoire officiel des sites surveillés, contacts d'urgence et consignes A4",
      format: 'A4',
      signable: true,
    },
  ],
  parametres: [],
  exemples: [
    {
      code_site: 'SIT-SEC-001',
      nom_complet: 'Résidence Les Palmiers — Syndic M. Derezo',
      type_client: 'Résidence / Syndic / Villa',
      telephone: '+242 06 000 22 01',
      quartier_zone: 'Centre-Ville — Rue Sergent Malamine',
      consigne_acces: '2 postes 24h/24 · Badge + appel résident',
      statut: 'Site sous contrat actif',
      observations:
        'Portail principal fermé dès 22 h ; aucune entrée sans appel téléphonique préalable au résident concerné.',
    },
    {
      code_site: 'SIT-SEC-002',
      nom_complet: 'Supermarché & Dépôt Étoile du Nord',
      type_client: 'Commerce / Supermarché / Pharmacie',
      telephone: '+242 05 000 22 02',
      quartier_zone: 'Ouenzé — Avenue des Trois Martyrs',
      consigne_acces: '3 postes · Contrôle livraisons & parking',
      statut: 'Site sous contrat actif',
      observations:
        'Contrôle systématique des bons de sortie dépôt arrière et ronde périphérique nocturne toutes les 45 min.',
    },
    {
      code_site: 'SIT-SEC-003',
      nom_complet: 'Équipements Pro & Confection Uniformes Brazza',
      type_client: 'Fournisseur tenues & radios',
      telephone: '+242 06 000 22 03',
      quartier_zone: 'Poto-Poto — Avenue de la Paix',
      consigne_acces: 'Uniformes brodés & rangers sous 72 h',
      statut: 'Fournisseur équipements',
      observations:
        'Fournisseur officiel de nos uniformes brodés, rangers cuir renforcé et talkies-walkies VHF.',
    },
  ],
} as const satisfies DefinitionModule;

// ---------------------------------------------------------------------------------------------
// module5

const MODULE5 = {
  id: 'module5',
  nom: 'Caisse agence, encaissements contrats, paie agents et résultat',
  nomCourt: 'Caisse & Paie',
  icone: 'banque',
  table: 'caisse_zurovaro',
  objetCentral: 'Opération agence',
  champs: [
    {
      cle: 'numero_piece',
      libelle: 'N° pièce caisse',
      type: 'texte',
      ...OBLIGATOIRE_COURT,
      auto: { type: 'reference', prefixe: 'CAI-SEC-' },
    },
    {
      cle: 'date_operation',
      libelle: 'Date opération',
      type: 'date',
      ...OBLIGATOIRE_COURT,
      auto: { type: 'aujourdhui' },
    },
    {
      cle: 'type_operation',
      libelle: 'Type opération',
      type: 'select',
      ...OBLIGATOIRE_COURT,
      options: [
        'Encaissement contrat gardiennage',
        'Prestation sécurité événementielle',
        'Paie mensuelle & acomptes agents',
        'Achat uniformes, rangers & radios',
        'Carburant rondes, moto & téléphone',
        'Loyer bureau, agrément & charges fixes',
      ],
    },
    { cle: 'libelle_operation', libelle: 'Motif & référence', type: 'texte', obligatoire: true },
    {
      cle: 'mode_paiement',
      libelle: 'Mode paiement',
      type: 'select',
      ...OBLIGATOIRE_COURT,
      options: MODES_PAIEMENT,
    },
    { cle: 'montant_entree', libelle: 'Entrée caisse', type: 'montant', ...OBLIGATOIRE_COURT },
    { cle: 'montant_sortie', libelle: 'Sortie / Charge', type: 'montant', ...OBLIGATOIRE_COURT },
    {
      cle: 'statut',
      libelle: 'Validation',
      type: 'statut',
      ...OBLIGATOIRE_COURT,
      options: ['Validé', 'À pointer', 'Justificatif en attente'],
    },
    {
      cle: 'observations',
      libelle: 'N° contrat, état de paie émargé ou reçu',
      type: 'textarea',
    },
  ],
  colonnes: [
    'numero_piece',
    'date_operation',
    'type_operation',
    'libelle_operation',
    'montant_entree',
    'montant_sortie',
  ],
  triDefaut: { colonne: 'date_operation', sens: 'desc' },
  indicateurs: [
    {
      libelle: 'Total recettes agence',
      estMontant: true,
      formule: (fiches) => somme(fiches, (f) => n(f.montant_entree), nonAnnulee),
    },
    {
      libelle: 'Paie agents & charges',
      estMontant: true,
      formule: (fiches) => somme(fiches, (f) => n(f.montant_sortie), nonAnnulee),
    },
    {
      // The only indicator that may be negative.
      libelle: 'Bénéfice net agence',
      estMontant: true,
      formule: (fiches) => somme(fiches, beneficeOperation, nonAnnulee),
    },
    { libelle: 'Opérations validées', formule: (fiches) => compte(fiches, aStatut('Validé')) },
  ],
  documents: [
    {
      id: 'journal-caisse-securite-a4',
      nom: 'Journal de caisse agence de sécurité, masse salariale agents et bénéfice net A4',
      format: 'A4',
      signable: true,
    },
  ],
  parametres: [],
  exemples: [
    {
      numero_piece: 'CAI-SEC-501',
      date_operation: '28/11/2026',
      type_operation: 'Encaissement contrat gardiennage',
      libelle_operation:
        'Redevances Résidence Les Palmiers + acompte Étoile du Nord + Cabinet Atlantique',
      mode_paiement: 'Virement bancaire',
      montant_entree: 860000,
      montant_sortie: 0,
      statut: 'Validé',
      observations: 'Recettes rattachées aux contrats SEC-CTR-001, SEC-CTR-002 et SEC-CTR-003.',
    },
    {
      numero_piece: 'CAI-SEC-502',
      date_operation: '27/11/2026',
      type_operation: 'Paie mensuelle & acomptes agents',
      libelle_operation: 'Versement salaires & primes de nuit équipe 6 agents en poste',
      mode_paiement: 'MTN Mobile Money',
      montant_entree: 0,
      montant_sortie: 565000,
      statut: 'Validé',
      observations: 'Bordereaux de paie signés individuellement et archivés au bureau.',
    },
    {
      numero_piece: 'CAI-SEC-503',
      date_operation: '26/11/2026',
      type_operation: 'Carburant rondes, moto & téléphone',
      libelle_operation: 'Carburant moto superviseur rondes nocturnes + forfaits appels postes',
      mode_paiement: 'Espèces',
      montant_entree: 0,
      montant_sortie: 38500,
      statut: 'Validé',
      observations: 'Suivi des contrôles de présence sur tous les sites actifs.',
    },
  ],
} as const satisfies DefinitionModule;

// ---------------------------------------------------------------------------------------------
// The catalogue and its lookups

/** The five modules, in their fixed order. */
export const MODULES: readonly DefinitionModule[] = Object.freeze([
  MODULE1,
  MODULE2,
  MODULE3,
  MODULE4,
  MODULE5,
]);

export type IdModule = (
  typeof MODULE1 | typeof MODULE2 | typeof MODULE3 | typeof MODULE4 | typeof MODULE5
)['id'];

/** Store table names of the modules, in catalogue order. */
export const TABLES_MODULES: readonly string[] = Object.freeze(MODULES.map((m) => m.table));

export function moduleParId(id: string | null | undefined): DefinitionModule | undefined {
  return MODULES.find((m) => m.id === id);
}

/** The module with this id, or the first module when there is none. */
export function moduleOuPremier(id: string | null | undefined): DefinitionModule {
  return moduleParId(id) ?? MODULES[0];
}

export function moduleParTable(table: string | null | undefined): DefinitionModule | undefined {
  return MODULES.find((m) => m.table === table);
}

export function estTableModule(table: string): boolean {
  return TABLES_MODULES.includes(table);
}

/** The module's status field (exactly one per module). */
export function champStatut(module: DefinitionModule): DefinitionChamp | undefined {
  return module.champs.find((c) => c.type === 'statut');
}

// ---------------------------------------------------------------------------------------------
// Auto-values, computed fields, indicators

function deuxChiffres(valeur: number): string {
  return String(valeur).padStart(2, '0');
}

function dateLocaleJJMMAAAA(d: Date): string {
  const annee = String(d.getFullYear()).padStart(4, '0');
  return `${deuxChiffres(d.getDate())}/${deuxChiffres(d.getMonth() + 1)}/${annee}`;
}

/** Value proposed for a field of a new record; undefined for fields without an auto rule. */
export function valeurAuto(champ: DefinitionChamp, maintenant: Date): string | undefined {
  const regle = champ.auto;
  if (!regle) return undefined;
  if (regle.type === 'reference') return regle.prefixe + String(maintenant.getTime()).slice(-4);
  return dateLocaleJJMMAAAA(maintenant);
}

/** Auto-values of every field of the module that has one, keyed by field key. */
export function valeursAutoNouvelleFiche(
  module: DefinitionModule,
  maintenant: Date,
): Record<string, string> {
  const valeurs: Record<string, string> = {};
  for (const champ of module.champs) {
    const valeur = valeurAuto(champ, maintenant);
    if (valeur !== undefined) valeurs[champ.cle] = valeur;
  }
  return valeurs;
}

/**
 * A copy of the record with every computed field set, in field order, so that a formula sees
 * the computed fields listed before it.
 */
export function calculerChamps<T extends ValeursFiche>(
  module: DefinitionModule,
  fiche: T,
): T & Record<string, unknown> {
  const resultat: Record<string, unknown> = { ...fiche };
  for (const champ of module.champs) {
    if (champ.type === 'calcule' && champ.calcule) resultat[champ.cle] = champ.calcule(resultat);
  }
  return resultat as T & Record<string, unknown>;
}

export function valeurIndicateur(
  indicateur: DefinitionIndicateur,
  fiches: readonly ValeursFiche[],
): number {
  return indicateur.formule(fiches);
}

/** The module's example records with their computed fields, in order, without metadata. */
export function exemplesCalcules(module: DefinitionModule): Record<string, string | number>[] {
  return module.exemples.map(
    (exemple) => calculerChamps(module, exemple) as Record<string, string | number>,
  );
}
