import { describe, expect, it } from 'vitest';
import { MODULES } from '../domaine/catalogue';
import {
  besoinColonne,
  cleNom,
  largeurEntete,
  repartirLargeurs,
  type BesoinColonne,
  type Mesureur,
} from './largeurs-colonnes';

const b = (
  cle: string,
  minimum: number,
  naturelle = minimum,
  utilite = Infinity,
  extensible = false,
): BesoinColonne => ({ cle, minimum, naturelle, utilite, extensible });

// Ten pixels a character, whatever the font.
const mesureur: Mesureur = {
  cellule: (t) => t.length * 10,
  entete: (t) => t.length * 10,
  badge: (t) => t.length * 10,
};

describe('répartition des largeurs', () => {
  const ref = b('ref', 100);
  const nom = b('nom', 140, 400, Infinity, true);
  const formule = b('formule', 140, 200, 30, true);
  const montant = b('montant', 150, 150, 65);
  const solde = b('solde', 110, 110, 35);

  it.each([
    [
      'tout tient, la place en trop va au texte selon sa taille',
      1000,
      ['ref', 'nom', 'formule', 'montant', 'solde'],
    ],
    ['la colonne de choix part la première', 620, ['ref', 'nom', 'montant', 'solde']],
    ['puis le second montant', 490, ['ref', 'nom', 'montant']],
    ['la référence et le nom restent toujours', 200, ['ref', 'nom']],
  ])('%s (%i px)', (_, disponible, cles) => {
    const r = repartirLargeurs([ref, nom, formule, montant, solde], disponible);
    expect(r.cles).toEqual(cles);
    const largeurs = Object.fromEntries(r.cles.map((c, i) => [c, r.largeurs[i]]));
    // Whole values keep their width; text never goes under its minimum.
    expect(largeurs.ref).toBe(100);
    if (largeurs.montant) expect(largeurs.montant).toBe(150);
    expect(largeurs.nom).toBeGreaterThanOrEqual(140);
    if (disponible >= 620) {
      expect(r.largeurs.reduce((s, l) => s + l, 0)).toBeGreaterThan(disponible - r.cles.length);
    }
  });

  it('comble d’abord ce qui manque au texte, puis partage le reste', () => {
    const r = repartirLargeurs([ref, nom, formule], 100 + 140 + 140 + 100);
    // nom lacks 260, formule 60: 100 px shared in that proportion.
    expect(r.largeurs).toEqual([
      100,
      140 + Math.floor((100 * 260) / 320),
      140 + Math.floor((100 * 60) / 320),
    ]);
    const large = repartirLargeurs([ref, nom, formule], 1000);
    expect(large.largeurs[1]).toBeGreaterThan(400);
    expect(large.largeurs[2]).toBeGreaterThan(200);
  });

  it('en mode alignement, garde toutes les colonnes même si elles débordent', () => {
    const r = repartirLargeurs([ref, nom, formule, montant, solde], 300, true);
    expect(r.cles).toHaveLength(5);
    expect(r.largeurs).toEqual([100, 140, 140, 150, 110]);
  });
});

describe('besoins des colonnes', () => {
  it('un en-tête ne se coupe qu’entre les mots et tient en trois lignes', () => {
    // "Client / Site gardé [Z-A]": 25 characters, longest word 6.
    expect(largeurEntete('Client / Site gardé', mesureur.entete)).toBe(Math.ceil((250 / 3) * 1.25));
    expect(largeurEntete('Consignes', mesureur.entete)).toBe(90);
  });

  it('les valeurs entières prennent la plus longue, badge compris ; le texte a 140 px', () => {
    const commun = { utilite: 1, bordCellule: 20, bordEntete: 20 };
    const reference = besoinColonne(
      {
        ...commun,
        cle: 'r',
        libelle: 'N°',
        genre: 'reference',
        textes: ['SEC-1', 'SEC-CTR-1035'],
        badgeExemple: true,
      },
      mesureur,
    );
    expect(reference.minimum).toBe(reference.naturelle);
    expect(reference.minimum).toBeGreaterThan(120 + 20 + 50);
    const texte = besoinColonne(
      {
        ...commun,
        cle: 't',
        libelle: 'Client',
        genre: 'texte',
        textes: ['x'.repeat(120)],
        badgeExemple: false,
      },
      mesureur,
    );
    expect(texte.minimum).toBe(140);
    expect(texte.naturelle).toBe(420 + 20);
    const statut = besoinColonne(
      {
        ...commun,
        cle: 's',
        libelle: 'Statut',
        genre: 'statut',
        textes: ['Fournisseur équipements'],
        badgeExemple: false,
      },
      mesureur,
    );
    // Its longest word fits on one line of the badge.
    expect(statut.minimum).toBe(Math.max(120, 'équipements'.length * 10 + 16 + 20));
  });

  it('trouve la colonne du nom de chaque module', () => {
    expect(MODULES.map(cleNom)).toEqual([
      'nom_client',
      'nom_agent',
      'designation',
      'nom_complet',
      'libelle_operation',
    ]);
  });
});
