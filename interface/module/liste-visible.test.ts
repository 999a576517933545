import { describe, expect, it } from 'vitest';
import { MODULES, moduleOuPremier } from '../domaine/catalogue';
import {
  cleTriDate,
  indicateursVisibles,
  ligneCompte,
  listeVisible,
  nomAffiche,
  normaliserRecherche,
  ordonnerParModification,
  trierSelon,
  triApresClic,
  type CriteresListe,
} from './liste-visible';

const m1 = moduleOuPremier('module1');
const m2 = moduleOuPremier('module2');

const SANS: CriteresListe = { recherche: '', filtreStatut: 'TOUS', triColonne: '', triSens: 'asc' };

function fiche(
  valeurs: Record<string, unknown>,
  i: number,
): Record<string, unknown> & { id: string } {
  return { id: `id-${i}`, modifie_le: `2026-01-${String(10 + i)}T00:00:00.000Z`, ...valeurs };
}

describe('recherche', () => {
  it.each([
    ['Échéance', 'echeance'],
    ['  ÉCOLE  ', 'ecole'],
    ['Ça', 'ca'],
    ['   ', ''],
  ])('normalise %j en %j', (texte, attendu) => {
    expect(normaliserRecherche(texte)).toBe(attendu);
  });

  it('cherche sur toutes les valeurs, métadonnées comprises, sans accents', () => {
    const fiches = [
      fiche({ nom_client: 'Date Échéance dépassée' }, 1),
      fiche({ nom_client: 'Autre', est_exemple: true }, 2),
      fiche({ nom_client: 'Rien', quantite: 2 }, 3),
    ];
    const noms = (r: string) =>
      listeVisible(m1, fiches, { ...SANS, recherche: r }).map((f) => f.id);
    expect(noms('echeance')).toEqual(['id-1']);
    expect(noms('true')).toEqual(['id-2']);
    expect(noms('id-3')).toEqual(['id-3']);
    expect(noms('   ')).toEqual(['id-3', 'id-2', 'id-1']);
  });

  it('filtre par statut exact, puis cherche', () => {
    const fiches = [
      fiche({ statut: 'Rupture', nom_client: 'a' }, 1),
      fiche({ statut: 'Rupture partielle', nom_client: 'a' }, 2),
      fiche({ statut: 'Rupture', nom_client: 'b' }, 3),
    ];
    const r = listeVisible(m1, fiches, { ...SANS, filtreStatut: 'Rupture', recherche: 'a' });
    expect(r.map((f) => f.id)).toEqual(['id-1']);
  });
});

describe('tris', () => {
  const ids = (l: readonly { id: string }[]) => l.map((f) => f.id);

  it('trie la marge de module2 comme du texte et la facturation comme des nombres', () => {
    const fiches = [
      fiche({ marge_poste: 9000, prix_unitaire: 9000 }, 1),
      fiche({ marge_poste: 70000, prix_unitaire: 70000 }, 2),
      fiche({ marge_poste: '', prix_unitaire: '' }, 3),
    ];
    const marge = listeVisible(m2, fiches, { ...SANS, triColonne: 'marge_poste' });
    expect(ids(marge)).toEqual(['id-3', 'id-2', 'id-1']);
    const prix = listeVisible(m2, fiches, { ...SANS, triColonne: 'prix_unitaire' });
    expect(ids(prix)).toEqual(['id-3', 'id-1', 'id-2']);
  });

  it('trie les dates JJ/MM/AAAA chronologiquement à travers les années', () => {
    const fiches = [
      fiche({ date_facture: '05/12/2027' }, 1),
      fiche({ date_facture: '27/11/2026' }, 2),
      fiche({ date_facture: '26/11/2026' }, 3),
    ];
    const asc = listeVisible(m1, fiches, { ...SANS, triColonne: 'date_facture' });
    expect(ids(asc)).toEqual(['id-3', 'id-2', 'id-1']);
    const desc = listeVisible(m1, fiches, {
      ...SANS,
      triColonne: 'date_facture',
      triSens: 'desc',
    });
    expect(ids(desc)).toEqual(['id-1', 'id-2', 'id-3']);
    expect(cleTriDate('2026-01-01')).toBe('2026-01-01');
  });

  it('reste stable dans les deux sens et compare le texte à la française', () => {
    const fiches = ordonnerParModification([
      fiche({ nom_client: 'éloi' }, 1),
      fiche({ nom_client: 'Zoé' }, 2),
      fiche({ nom_client: 'Eloi' }, 3),
      fiche({ nom_client: 'Zoé' }, 4),
    ]);
    expect(ids(fiches)).toEqual(['id-4', 'id-3', 'id-2', 'id-1']);
    const asc = listeVisible(m1, fiches, { ...SANS, triColonne: 'nom_client' });
    expect(asc.map((f) => f.nom_client).slice(2)).toEqual(['Zoé', 'Zoé']);
    expect(ids(asc).slice(2)).toEqual(['id-4', 'id-2']);
    const desc = listeVisible(m1, fiches, { ...SANS, triColonne: 'nom_client', triSens: 'desc' });
    expect(ids(desc).slice(0, 2)).toEqual(['id-4', 'id-2']);
  });

  it('inverse le sens sur la même colonne, trie une autre colonne en croissant', () => {
    expect(triApresClic({ triColonne: 'a', triSens: 'asc' }, 'a')).toEqual({
      triColonne: 'a',
      triSens: 'desc',
    });
    expect(triApresClic({ triColonne: 'a', triSens: 'desc' }, 'b').triSens).toBe('asc');
  });
});

describe('un seul tri, même ordre que deux tris successifs', () => {
  // Records in a shuffled store order, with few distinct values and modification times so that
  // both the column and the modification time tie often.
  function melangees(nombre: number): Record<string, unknown>[] {
    let graine = 12345;
    const hasard = (borne: number) => {
      graine = (graine * 1103515245 + 12345) % 2147483648;
      return graine % borne;
    };
    const noms = ['Zoé', 'éloi', 'Eloi', 'alpha', 'Alpha', ''];
    const dates = ['05/12/2027', '27/11/2026', '26/11/2026', '2026-01-01', ''];
    const fiches = Array.from({ length: nombre }, (_, i) => ({
      id: `id-${i}`,
      modifie_le: `2026-01-0${hasard(4)}T00:00:00.000Z`,
      nom_client: noms[hasard(noms.length)],
      date_facture: dates[hasard(dates.length)],
      montant_total: hasard(3) === 0 ? '' : hasard(4) * 1000,
    }));
    for (let i = fiches.length - 1; i > 0; i--) {
      const j = hasard(i + 1);
      [fiches[i], fiches[j]] = [fiches[j], fiches[i]];
    }
    return fiches;
  }

  const collateur = new Intl.Collator('fr');
  const jjmmaaaa = (v: unknown) => cleTriDate(v);
  const texte = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
  const colonnes: [string, (a: Record<string, unknown>, b: Record<string, unknown>) => number][] = [
    ['nom_client', (a, b) => collateur.compare(String(a.nom_client), String(b.nom_client))],
    ['date_facture', (a, b) => texte(jjmmaaaa(a.date_facture), jjmmaaaa(b.date_facture))],
    ['montant_total', (a, b) => Number(a.montant_total || 0) - Number(b.montant_total || 0)],
  ];
  const parModification = (l: readonly Record<string, unknown>[]) =>
    [...l].sort((a, b) => texte(String(b.modifie_le), String(a.modifie_le)));

  it.each(
    colonnes.flatMap(([cle, comparer]) => [
      [cle, 'asc', comparer] as const,
      [cle, 'desc', comparer] as const,
    ]),
  )('%s %s', (cle, sens, comparer) => {
    const fiches = melangees(300);
    const signe = sens === 'desc' ? -1 : 1;
    const attendu = parModification(fiches).sort((a, b) => signe * comparer(a, b));
    const obtenu = trierSelon(m1, fiches, { triColonne: cle, triSens: sens });
    expect(obtenu.map((f) => f.id)).toEqual(attendu.map((f) => f.id));
  });

  it('ordonne par modification seule sans colonne de tri, en gardant l’ordre lu', () => {
    const fiches = melangees(300);
    const obtenu = trierSelon(m1, fiches, { triColonne: '', triSens: 'asc' });
    expect(obtenu.map((f) => f.id)).toEqual(parModification(fiches).map((f) => f.id));
    expect(ordonnerParModification(fiches)).toEqual(obtenu);
  });
});

describe('indicateurs et ligne d’en-tête', () => {
  const exemples = m1.exemples.map((e, i) => fiche({ ...e, est_exemple: true }, i));
  const calc = (l: readonly Record<string, unknown>[]) =>
    l.map((f) => ({ ...f, montant_total: Number(f.quantite) * Number(f.prix_unitaire) }));

  it('calcule sur les exemples seulement quand il n’y a qu’eux', () => {
    const seuls = indicateursVisibles(m1, calc(exemples));
    expect(seuls[3].texte).toBe(String(exemples.length));
    expect(ligneCompte(exemples, false)).toBe(`${exemples.length} éléments (exemples)`);
    const avecReelle = calc([...exemples, fiche({ quantite: 2, prix_unitaire: 185000 }, 9)]);
    const ind = indicateursVisibles(m1, avecReelle);
    expect(ind[0].texte).toBe('370\u202f000\u00a0FCFA');
    expect(ind[3].texte).toBe('1');
  });

  it.each([
    [0, false, '0 élément'],
    [1, false, '1 élément'],
    [2, true, '2 éléments · Lecture seule'],
  ])('%i fiche(s), lecture seule %s : %s', (nombre, lecture, attendu) => {
    const l = Array.from({ length: nombre }, (_, i) => fiche({}, i));
    expect(ligneCompte(l, lecture)).toBe(attendu);
  });

  it('ajoute « (exemples) » avant « Lecture seule »', () => {
    expect(ligneCompte(exemples.slice(0, 1), true)).toBe('1 élément (exemples) · Lecture seule');
  });
});

describe('nom affiché', () => {
  it.each([
    ['module1', 'numero_contrat'],
    ['module3', 'designation'],
    ['module4', 'nom_complet'],
  ])('%s prend %s', (id, cle) => {
    const m = MODULES.find((x) => x.id === id)!;
    const f = { id: 'abc', ...m.exemples[0] };
    expect(nomAffiche(f)).toBe(String(m.exemples[0][cle]).trim());
  });

  it.each(['module2', 'module5'])('%s prend l’id', (id) => {
    const m = MODULES.find((x) => x.id === id)!;
    expect(nomAffiche({ ...m.exemples[0], id: 'uuid-1' })).toBe('uuid-1');
  });

  it('saute les valeurs vides et espaces', () => {
    expect(nomAffiche({ numero_contrat: '  ', designation: ' Radio ', id: 'x' })).toBe('Radio');
  });
});
