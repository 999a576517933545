// The three columns of the phone table, chosen from the module's list columns, with their
// short labels and alignments.

import type { DefinitionChamp, DefinitionModule } from '../domaine/catalogue';

export type AlignementColonne = 'left' | 'center' | 'right';

export interface ColonneTelephone {
  readonly cle: string;
  readonly champ: DefinitionChamp;
  readonly libelle: string;
  readonly alignement: AlignementColonne;
  readonly estMonnaie: boolean;
}

const CLE_MONNAIE = /montant|solde|total|verse|attendu|arriere|avance|cout|prix|part_/i;
const CLE_NON_MONNAIE = /moyenne|pct/i;

/** Money column of the phone table: an amount, or a computed field whose key names one. */
export function estMonnaieTelephone(champ: DefinitionChamp): boolean {
  if (champ.type === 'montant') return true;
  return (
    champ.type === 'calcule' && CLE_MONNAIE.test(champ.cle) && !CLE_NON_MONNAIE.test(champ.cle)
  );
}

const LIBELLES_COURTS: readonly (readonly [RegExp, string])[] = [
  [/^immatriculation/i, 'Véhicule'],
  [/^num[ée]ro|n°/i, 'Réf.'],
  [/^cat[ée]gorie/i, 'Cat.'],
  [/^conducteur/i, 'Conducteur'],
  [/^statut/i, 'Statut'],
  [/^date/i, 'Date'],
  [/^montant\s+r[ée]ellement\s+vers[ée]/i, 'Versé'],
  [/^montant\s+attendu/i, 'Attendu'],
  [/^reste\s+[àa]\s+verser|arri[ée]r/i, 'Arriéré'],
  [/^solde/i, 'Solde'],
  [/^co[ûu]t\s+total/i, 'Coût'],
  [/^montant/i, 'Montant'],
  [/^prix/i, 'Prix'],
];

const LONGUEUR_MAX_ENTIERE = 13;
const MOT_MIN = 4;
const DEBUT_COUPE = 12;

/** Short label of a phone column from the field's label. */
export function libelleCourtTelephone(libelle: string): string {
  const texte = libelle.replace(/\s*\([^)]*\)/g, '').trim();
  for (const [motif, court] of LIBELLES_COURTS) if (motif.test(texte)) return court;
  if (texte.length <= LONGUEUR_MAX_ENTIERE) return texte;
  const mot = texte.split(/\s+/)[0];
  if (mot.length >= MOT_MIN && mot.length <= LONGUEUR_MAX_ENTIERE) return mot;
  return texte.slice(0, DEBUT_COUPE);
}

function alignement(champ: DefinitionChamp, monnaie: boolean): AlignementColonne {
  if (monnaie || champ.type === 'entier') return 'right';
  if (champ.type === 'statut' || champ.type === 'date') return 'center';
  return 'left';
}

export function colonnesTelephone(module: DefinitionModule): ColonneTelephone[] {
  const champs = module.colonnes
    .map((cle) => module.champs.find((c) => c.cle === cle))
    .filter((c): c is DefinitionChamp => c !== undefined);
  if (champs.length === 0) return [];
  const statut = champs.find((c) => c.type === 'statut');
  const monnaie = champs.slice(1).find(estMonnaieTelephone);
  const cible = statut ? 2 : 3;
  const choisis = [champs[0]];
  for (const champ of champs.slice(1)) {
    if (choisis.length >= cible) break;
    if (champ !== statut && champ !== monnaie) choisis.push(champ);
  }
  if (monnaie && !choisis.includes(monnaie)) {
    if (choisis.length < cible) choisis.push(monnaie);
    else choisis[choisis.length - 1] = monnaie;
  }
  if (statut && !choisis.includes(statut)) choisis.push(statut);
  return choisis.map((champ) => {
    const estMonnaie = estMonnaieTelephone(champ);
    return {
      cle: champ.cle,
      champ,
      libelle: libelleCourtTelephone(champ.libelle),
      alignement: alignement(champ, estMonnaie),
      estMonnaie,
    };
  });
}

/** Sum of a money column: numbers only, rounded to two decimals. */
export function totalColonne(fiches: readonly Readonly<Record<string, unknown>>[], cle: string) {
  let total = 0;
  for (const fiche of fiches) {
    const valeur = fiche[cle];
    const nombre =
      typeof valeur === 'number'
        ? valeur
        : typeof valeur === 'string' && valeur.trim() !== ''
          ? Number(valeur)
          : NaN;
    if (Number.isFinite(nombre)) total += nombre;
  }
  return Math.round(total * 100) / 100;
}
