// Placement of form fields on the responsive grid: a width profile per field, rows of at most
// four fields, whole-percent shares of each row, and the phone columns.

import type { DefinitionChamp } from './catalogue';

export type ProfilLargeur = 'compact' | 'modere' | 'genereux' | 'etendu' | 'pleine_largeur';
export type ColonneMobile = 'half' | 'full';

export const POIDS_PROFIL: Readonly<Record<ProfilLargeur, number>> = {
  compact: 10,
  modere: 20,
  genereux: 30,
  etendu: 40,
  pleine_largeur: 100,
};

export const MAX_CHAMPS_PAR_LIGNE = 4;
export const POIDS_PLEINE_LARGEUR = 100;
const POIDS_MAX_LIGNE = 100;
const POIDS_MAX_ISOLE_RATTACHABLE = 30;
const POIDS_MAX_LIGNE_RATTACHEE = 115;
const POURCENTAGE_MIN = 10;
const PASSES_MAX_REDUCTION = 4;
const LONGUEUR_OPTION_GENEREUSE = 24;

// ---------------------------------------------------------------------------------------------
// Profiles

const CLE_PLEINE_LARGEUR =
  /(observations?|commentaires?|remarques?|notes?_?long|description_?long|protocole|programme_?detail|consignes|bibliographie)/i;
const CLE_COMPACTE =
  /^(age|coefficient|coef|credits?(_ects|_valides)?|seuil(_alerte|_mini)?|nb_[a-z0-9_]+|nombre_[a-z0-9_]+|quantite(_stock)?|qte|effectif(_presents)?|nouveaux_visiteurs|taille_foyer|duree(_jours|_minutes)?|heures(_prevues)?|temps_compose|note(_obtenue|_visee)?|taux|pourcent(age)?|rang|etage|places|chambres|pax|score|code_postal|cp)$/i;
const LIBELLE_AGE = /\b[âa]ge\b/i;
const ENTIER_NON_COMPACT =
  /(kilometr|compteur|annee|surface|superficie|montant|prix|cout|valeur|budget|solde|reste|verse|attendu|salaire|loyer|taxe)/i;
const CLE_REFERENCE = /^(code|ref|reference|numero|num|matricule)(_|$)/i;
const CLE_ETENDUE =
  /(nom_complet|nom_prenom|client_nom|patient_nom|conducteur_nom|nom_patient|nom_client|nom_fidele|nom_organisme|nom_structure|signataire_nom|chauffeur|beneficiaire|employe|salarie|fidele|responsable|prescripteur|enseignant|designation|intitule|libelle|motif|sujet|theme|objet|formation|matiere|medicament|article|prestation|evenement|email|courriel)/i;
const LIBELLE_NOM_COMPLET = /\bnom\s+complet\b/i;
const CLE_LIEU =
  /(adresse|rue|avenue|boulevard|voie|lieu|emplacement|etablissement|universite|centre|organisme|prestataire|fournisseur|grossiste|bailleur|compagnie|hotel|destination|consulat|departement|ministere|classe_therapeutique|categorie|rubrique|poste|volet|bloc|service|guichet|chapitre|procedure|itineraire|trajet|bien|logement|immeuble|fonction|signataire_fonction|mutuelle|entite)/i;
const LIBELLE_ADRESSE = /\badresse\b/i;
const CLE_MODEREE =
  /(ville|commune|localite|quartier|cellule|pays|zone|telephone|tel|whatsapp|date|statut|etat|mode_|sens|type_|session|serie|niveau|salle|amphi|rayon|creneau|plaque|immatriculation|lot|code|ref|reference|numero|num|matricule|civilite|sexe|genre|pin|identifiant|kilometr|surface|superficie)/i;
const LIBELLE_MODERE = /\b(ville|commune|localit[ée]|t[ée]l[ée]phone)\b/i;

/** The width profile of a field, from its type, key, full label and options. */
export function profilChamp(champ: DefinitionChamp, libelleComplet: string): ProfilLargeur {
  const cle = champ.cle;
  if (champ.type === 'textarea' || CLE_PLEINE_LARGEUR.test(cle)) return 'pleine_largeur';
  if (CLE_COMPACTE.test(cle) || LIBELLE_AGE.test(libelleComplet)) return 'compact';
  if (champ.type === 'entier' && !ENTIER_NON_COMPACT.test(cle)) return 'compact';
  if (['date', 'montant', 'calcule', 'statut'].includes(champ.type)) return 'modere';
  if (CLE_REFERENCE.test(cle)) return 'modere';
  if (champ.type === 'select') {
    const longueurMax = Math.max(0, ...(champ.options ?? []).map((o) => o.length));
    return longueurMax > LONGUEUR_OPTION_GENEREUSE || CLE_LIEU.test(cle) ? 'genereux' : 'modere';
  }
  if (CLE_ETENDUE.test(cle) || LIBELLE_NOM_COMPLET.test(libelleComplet)) return 'etendu';
  if (CLE_LIEU.test(cle) || LIBELLE_ADRESSE.test(libelleComplet)) return 'genereux';
  if (CLE_MODEREE.test(cle) || LIBELLE_MODERE.test(libelleComplet)) return 'modere';
  if (champ.court) return 'modere';
  return 'genereux';
}

// ---------------------------------------------------------------------------------------------
// Rows

function sommePoids(ligne: readonly number[], poids: readonly number[]): number {
  return ligne.reduce((s, i) => s + poids[i], 0);
}

/** Rows of field positions for the given weights, in field order, after the second pass. */
export function repartirLignes(poids: readonly number[]): number[][] {
  const lignes: number[][] = [];
  let courante: number[] = [];
  const fermer = () => {
    if (courante.length > 0) lignes.push(courante);
    courante = [];
  };
  poids.forEach((p, i) => {
    if (p >= POIDS_PLEINE_LARGEUR) {
      fermer();
      lignes.push([i]);
      return;
    }
    const pleine =
      sommePoids(courante, poids) + p > POIDS_MAX_LIGNE || courante.length >= MAX_CHAMPS_PAR_LIGNE;
    if (courante.length > 0 && pleine) fermer();
    courante.push(i);
  });
  fermer();
  return secondePasse(lignes, poids);
}

/** A lone narrow field joins the row before it, or takes that row's last field as company. */
function secondePasse(lignes: number[][], poids: readonly number[]): number[][] {
  let r = 1;
  while (r < lignes.length) {
    const ligne = lignes[r];
    const precedente = lignes[r - 1];
    const isole = ligne.length === 1 && poids[ligne[0]] <= POIDS_MAX_ISOLE_RATTACHABLE;
    const precedentePleine =
      precedente.length === 1 && poids[precedente[0]] >= POIDS_PLEINE_LARGEUR;
    if (isole && !precedentePleine) {
      if (
        precedente.length < MAX_CHAMPS_PAR_LIGNE &&
        sommePoids(precedente, poids) + poids[ligne[0]] <= POIDS_MAX_LIGNE_RATTACHEE
      ) {
        precedente.push(ligne[0]);
        lignes.splice(r, 1);
        continue;
      }
      if (precedente.length >= 2) ligne.unshift(precedente.pop() as number);
    }
    r++;
  }
  return lignes;
}

// ---------------------------------------------------------------------------------------------
// Percentages

function partsEgales(n: number): number[] {
  const part = Math.floor(100 / n);
  return Array.from({ length: n }, (_, i) => (i === 0 ? part + (100 - part * n) : part));
}

/** Whole-percent shares of a row from its weights; they add up to 100. */
export function pourcentagesLigne(poids: readonly number[]): number[] {
  const n = poids.length;
  if (n === 0) return [];
  if (n === 1) return [100];
  const somme = poids.reduce((s, p) => s + p, 0);
  if (somme <= 0) return partsEgales(n);
  if (somme === 100) return [...poids];
  const parts = poids.map((p) => (p / somme) * 100);
  const entiers = parts.map((p) => Math.max(POURCENTAGE_MIN, Math.floor(p)));
  const total = () => entiers.reduce((s, v) => s + v, 0);
  const indices = poids.map((_, i) => i);
  if (total() < 100) {
    const fraction = (i: number) => parts[i] - Math.floor(parts[i]);
    const ordre = [...indices].sort(
      (a, b) => fraction(b) - fraction(a) || poids[b] - poids[a] || a - b,
    );
    for (let k = 0; total() < 100; k++) entiers[ordre[k % n]]++;
  } else if (total() > 100) {
    const ordre = [...indices].sort((a, b) => parts[b] - parts[a] || a - b);
    for (let passe = 0; passe < PASSES_MAX_REDUCTION && total() > 100; passe++) {
      for (const i of ordre) {
        if (total() <= 100) break;
        if (entiers[i] > POURCENTAGE_MIN) entiers[i]--;
      }
    }
  }
  return entiers;
}

// ---------------------------------------------------------------------------------------------
// Phone columns

/** "half" for pairs of consecutive half-column compatible fields, "full" for all others. */
export function colonnesMobiles(compatibles: readonly boolean[]): ColonneMobile[] {
  const colonnes: ColonneMobile[] = compatibles.map(() => 'full');
  let enAttente: number | null = null;
  compatibles.forEach((compatible, i) => {
    if (!compatible) {
      enAttente = null;
      return;
    }
    if (enAttente === null) {
      enAttente = i;
    } else {
      colonnes[enAttente] = 'half';
      colonnes[i] = 'half';
      enAttente = null;
    }
  });
  return colonnes;
}
