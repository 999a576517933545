import { describe, expect, it } from 'vitest';
import {
  CLE_STOCKAGE_REGLAGES,
  ID_ENTETE,
  alignementHorizontalParDefaut,
  definirCellule,
  definirColonne,
  definirDensite,
  nombreAjustements,
  normaliserReglages,
  reglagesParDefaut,
  resoudreAlignement,
  ESPACEMENTS,
} from './reglages-tableau';
import {
  enregistrerReglagesTableau,
  lireCarteReglages,
  lireReglagesTableau,
  reinitialiserReglagesTableau,
  type StockageCleValeur,
} from './reglages-tableau-stockage';

function stockageMemoire(initial?: string): StockageCleValeur & { valeurs: Map<string, string> } {
  const valeurs = new Map<string, string>();
  if (initial !== undefined) valeurs.set(CLE_STOCKAGE_REGLAGES, initial);
  return {
    valeurs,
    getItem: (cle) => valeurs.get(cle) ?? null,
    setItem: (cle, valeur) => void valeurs.set(cle, valeur),
  };
}

describe('normalisation', () => {
  it.each([null, 42, 'texte', [1, 2], undefined])('%j gives the defaults', (valeur) => {
    expect(normaliserReglages(valeur)).toEqual(reglagesParDefaut());
  });

  it('drops an unknown density and an entry left without allowed members', () => {
    const lu = normaliserReglages({
      densiteGlobale: 'serre',
      colonnes: { nom_client: { h: 'justify' } },
      cellules: { 'a::b': { h: 'right', v: 'haut', pad: 'confort', x: 1 }, 'a::c': 'left' },
    });
    expect(lu).toEqual({
      densiteGlobale: 'normal',
      colonnes: {},
      cellules: { 'a::b': { h: 'right', pad: 'confort' } },
    });
  });

  it('keeps a hostile "__proto__" key as plain data', () => {
    const lu = normaliserReglages(JSON.parse('{"colonnes":{"__proto__":{"h":"right"}}}'));
    expect(Object.getPrototypeOf(lu.colonnes)).toBe(Object.prototype);
    expect(Object.keys(lu.colonnes)).toEqual(['__proto__']);
    expect(resoudreAlignement(lu, 'r', 'nom', 'texte').h).toBe('left');
  });
});

describe('default horizontal alignment', () => {
  it.each([
    ['numero_contrat', 'texte', 'center'],
    ['prix_unitaire', 'montant', 'right'],
    ['nom_client', 'texte', 'left'],
    ['reste_a_payer', 'calcule', 'right'],
    ['date_facture', 'date', 'center'],
    ['quantite', 'entier', 'right'],
    ['mesure', 'DECIMAL', 'right'],
    ['marge_poste', 'calcule', 'left'],
    ['nb_agents', 'calcule', 'right'],
    ['nb_agents', 'texte', 'left'],
    ['Salaire_Base', 'texte', 'right'],
    ['statut', 'statut', 'center'],
    ['etat_materiel', 'select', 'center'],
    ['  matricule_agent', 'texte', 'center'],
    ['id client', 'texte', 'center'],
    ['idee', 'texte', 'left'],
    ['REFERENCE', 'texte', 'center'],
    ['designation', 'texte', 'left'],
  ])('%s of type %s → %s', (cle, type, attendu) => {
    expect(alignementHorizontalParDefaut(cle, type)).toBe(attendu);
  });
});

describe('resolution and edits', () => {
  it('a cell setting wins over its column, which wins over the defaults', () => {
    let r = definirColonne(reglagesParDefaut(), 'nom_client', { h: 'right' });
    r = definirCellule(r, 'f1', 'nom_client', { h: 'left' });
    expect(resoudreAlignement(r, 'f1', 'nom_client', 'texte')).toEqual({
      h: 'left',
      v: 'middle',
      pad: 'normal',
    });
    expect(resoudreAlignement(r, 'f2', 'nom_client', 'texte').h).toBe('right');
    expect(resoudreAlignement(r, ID_ENTETE, 'nom_client', 'texte').h).toBe('right');
  });

  it('edits merge members and leave the original untouched', () => {
    const depart = definirCellule(reglagesParDefaut(), 'f1', 'k', { h: 'center' });
    const suite = definirCellule(depart, 'f1', 'k', { v: 'bottom' });
    expect(suite.cellules['f1::k']).toEqual({ h: 'center', v: 'bottom' });
    expect(depart.cellules['f1::k']).toEqual({ h: 'center' });
    const colonne = definirColonne(definirColonne(suite, 'k', { pad: 'compact' }), 'k', {
      h: 'right',
    });
    expect(colonne.colonnes.k).toEqual({ pad: 'compact', h: 'right' });
  });

  it('"Confort" as the global density pads every cell without its own pad', () => {
    let r = definirDensite(reglagesParDefaut(), 'confort');
    r = definirCellule(r, 'f1', 'k', { pad: 'compact' });
    expect(ESPACEMENTS[resoudreAlignement(r, 'f2', 'k', 'texte').pad].css).toBe('14px 16px');
    expect(resoudreAlignement(r, 'f1', 'k', 'texte').pad).toBe('compact');
  });

  it('counts cells, columns and a density other than "normal"', () => {
    let r = reglagesParDefaut();
    expect(nombreAjustements(r)).toBe(0);
    r = definirCellule(definirCellule(r, 'a', 'k', { h: 'left' }), 'b', 'k', { v: 'top' });
    r = definirDensite(definirColonne(r, 'k', { h: 'left' }), 'compact');
    expect(nombreAjustements(r)).toBe(4);
  });
});

describe('storage', () => {
  it('reads a stored entry with a bad density and a bad column as the defaults', () => {
    const stockage = stockageMemoire(
      JSON.stringify({ module1: { densiteGlobale: 'dense', colonnes: { nom: { h: 'milieu' } } } }),
    );
    expect(lireReglagesTableau('module1', stockage)).toEqual(reglagesParDefaut());
  });

  it.each([
    ['missing', undefined],
    ['unreadable JSON', '{module1'],
    ['not an object', '[1,2]'],
    ['null', 'null'],
  ])('a %s entry reads as an empty map', (_nom, texte) => {
    expect(lireCarteReglages(stockageMemoire(texte))).toEqual({});
  });

  it('saving normalises and keeps the other modules', () => {
    const stockage = stockageMemoire(JSON.stringify({ module2: { densiteGlobale: 'compact' } }));
    const sale = { densiteGlobale: 'confort', colonnes: { k: { h: 'x' } }, cellules: {} };
    const garde = enregistrerReglagesTableau('module1', sale as never, stockage);
    expect(garde).toEqual({ densiteGlobale: 'confort', colonnes: {}, cellules: {} });
    expect(JSON.parse(stockage.valeurs.get(CLE_STOCKAGE_REGLAGES)!)).toEqual({
      module1: garde,
      module2: { densiteGlobale: 'compact', colonnes: {}, cellules: {} },
    });
  });

  it('storage errors fall back to defaults and skip the write', () => {
    const enPanne: StockageCleValeur = {
      getItem: () => {
        throw new Error('SecurityError');
      },
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    expect(lireReglagesTableau('module1', enPanne)).toEqual(reglagesParDefaut());
    const r = definirDensite(reglagesParDefaut(), 'compact');
    expect(enregistrerReglagesTableau('module1', r, enPanne)).toEqual(r);
    expect(lireReglagesTableau('module1', null)).toEqual(reglagesParDefaut());
  });

  it('a reset stores the defaults and brings the count to 0', () => {
    const stockage = stockageMemoire();
    enregistrerReglagesTableau('module1', definirDensite(reglagesParDefaut(), 'compact'), stockage);
    expect(nombreAjustements(lireReglagesTableau('module1', stockage))).toBe(1);
    expect(nombreAjustements(reinitialiserReglagesTableau('module1', stockage))).toBe(0);
    expect(lireReglagesTableau('module1', stockage)).toEqual(reglagesParDefaut());
  });
});
