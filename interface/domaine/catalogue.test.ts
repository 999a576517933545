import { describe, expect, it } from 'vitest';
import {
  APP,
  MODULES,
  TABLES_MODULES,
  calculerChamps,
  champStatut,
  estTableModule,
  exemplesCalcules,
  moduleOuPremier,
  moduleParId,
  moduleParTable,
  n,
  valeurAuto,
  valeurIndicateur,
  valeursAutoNouvelleFiche,
  type DefinitionModule,
} from './catalogue';
import { CLES_METADONNEES } from './types';
import type { ValeursFiche } from './types';

function module(id: string): DefinitionModule {
  const m = moduleParId(id);
  if (!m) throw new Error(`module absent: ${id}`);
  return m;
}

function indicateurs(id: string, fiches: readonly ValeursFiche[]): number[] {
  return module(id).indicateurs.map((i) => valeurIndicateur(i, fiches));
}

function champ(id: string, cle: string) {
  const c = module(id).champs.find((x) => x.cle === cle);
  if (!c) throw new Error(`champ absent: ${id}.${cle}`);
  return c;
}

describe('application identity', () => {
  it('holds the fixed identity values', () => {
    expect(APP).toMatchObject({
      nom: 'RIVIRO Sécurité Privée Pro',
      identifiantPaquet: 'com.riviro.zurovaro_zeriro',
      prefixeHwid: 'SEC',
      version: '1.0.1',
    });
    expect(APP.finalite).toMatch(/^Pilotez hors ligne .* et caisse\/paie\.$/);
  });
});

describe('catalogue structure', () => {
  it('lists the five modules in order with unique tables', () => {
    expect(MODULES.map((m) => m.id)).toEqual([
      'module1',
      'module2',
      'module3',
      'module4',
      'module5',
    ]);
    expect(TABLES_MODULES).toEqual([
      'contrats_gardiennage',
      'agents_plannings',
      'stocks_equipements',
      'clients_sites',
      'caisse_zurovaro',
    ]);
    expect(new Set(TABLES_MODULES).size).toBe(MODULES.length);
  });

  describe.each(MODULES.map((m) => [m.id, m] as const))('%s', (_id, m) => {
    const cles = m.champs.map((c) => c.cle);

    it('has unique field keys, none of them a metadata key', () => {
      expect(new Set(cles).size).toBe(cles.length);
      for (const cle of CLES_METADONNEES) expect(cles).not.toContain(cle);
    });

    it('has six list columns and a default sort on existing fields', () => {
      expect(m.colonnes).toHaveLength(6);
      for (const col of m.colonnes) expect(cles).toContain(col);
      expect(cles).toContain(m.triDefaut.colonne);
      expect(['asc', 'desc']).toContain(m.triDefaut.sens);
    });

    it('has exactly one status field, keyed statut', () => {
      const statuts = m.champs.filter((c) => c.type === 'statut');
      expect(statuts.map((c) => c.cle)).toEqual(['statut']);
      expect(champStatut(m)?.cle).toBe('statut');
    });

    it('gives options exactly to select and status fields, formulas exactly to computed ones', () => {
      for (const c of m.champs) {
        const aOptions = c.type === 'select' || c.type === 'statut';
        expect(c.options !== undefined, c.cle).toBe(aOptions);
        if (c.options) expect(new Set(c.options).size, c.cle).toBe(c.options.length);
        expect(typeof c.calcule === 'function', c.cle).toBe(c.type === 'calcule');
        if (c.type === 'calcule') expect(c.obligatoire, c.cle).toBeUndefined();
        else if (c.type !== 'textarea' && c.cle !== 'consigne_acces') {
          expect(c.obligatoire, c.cle).toBe(true);
        }
      }
    });

    it('has one signable A4 document, no parameters and three examples of known fields', () => {
      expect(m.documents).toHaveLength(1);
      expect(m.documents[0]).toMatchObject({ format: 'A4', signable: true });
      expect(m.parametres).toEqual([]);
      expect(m.exemples).toHaveLength(3);
      for (const exemple of m.exemples) {
        for (const [cle, valeur] of Object.entries(exemple)) {
          const c = m.champs.find((x) => x.cle === cle);
          expect(c, cle).toBeDefined();
          expect(c?.type, cle).not.toBe('calcule');
          if (c?.options) expect(c.options, cle).toContain(valeur);
          const numerique = c?.type === 'entier' || c?.type === 'montant';
          expect(typeof valeur, cle).toBe(numerique ? 'number' : 'string');
        }
      }
    });
  });

  it('gives the expected auto rules', () => {
    const regles = MODULES.flatMap((m) =>
      m.champs.filter((c) => c.auto).map((c) => [m.id, c.cle, c.auto]),
    );
    expect(regles).toEqual([
      ['module1', 'numero_contrat', { type: 'reference', prefixe: 'SEC-CTR-' }],
      ['module1', 'date_facture', { type: 'aujourdhui' }],
      ['module1', 'date_echeance', { type: 'aujourdhui' }],
      ['module2', 'matricule_agent', { type: 'reference', prefixe: 'AGT-SEC-' }],
      ['module3', 'code_equipement', { type: 'reference', prefixe: 'EQP-SEC-' }],
      ['module4', 'code_site', { type: 'reference', prefixe: 'SIT-SEC-' }],
      ['module5', 'numero_piece', { type: 'reference', prefixe: 'CAI-SEC-' }],
      ['module5', 'date_operation', { type: 'aujourdhui' }],
    ]);
  });
});

describe('lookups', () => {
  it.each([
    ['module3', 'stocks_equipements'],
    ['module5', 'caisse_zurovaro'],
  ])('finds %s by id and by table', (id, table) => {
    expect(moduleParId(id)?.table).toBe(table);
    expect(moduleParTable(table)?.id).toBe(id);
    expect(moduleOuPremier(id).id).toBe(id);
    expect(estTableModule(table)).toBe(true);
  });

  it.each([['module6'], [''], ['Module1'], [undefined], [null]])(
    'falls back to the first module for %s',
    (id) => {
      expect(moduleParId(id)).toBeUndefined();
      expect(moduleOuPremier(id).id).toBe('module1');
    },
  );

  it('knows no other table', () => {
    expect(moduleParTable('comptes')).toBeUndefined();
    expect(moduleParTable('module1')).toBeUndefined();
    expect(estTableModule('journal')).toBe(false);
  });
});

describe('n', () => {
  it.each<[unknown, number]>([
    [undefined, 0],
    [null, 0],
    ['', 0],
    ['   ', 0],
    [0, 0],
    ['abc', 0],
    ['12abc', 0],
    ['1 000', 0],
    [NaN, 0],
    [Infinity, 0],
    [-Infinity, 0],
    ['Infinity', 0],
    [true, 0],
    [{}, 0],
    [[5], 0],
    [12, 12],
    ['12', 12],
    [' 12 ', 12],
    ['-7.5', -7.5],
    [-3, -3],
    [2.25, 2.25],
  ])('reads %o as %d', (x, attendu) => {
    expect(n(x)).toBe(attendu);
  });
});

describe('auto-values', () => {
  const instant = new Date(1764325501234);

  it.each([
    ['module1', 'numero_contrat', 'SEC-CTR-1234'],
    ['module2', 'matricule_agent', 'AGT-SEC-1234'],
    ['module3', 'code_equipement', 'EQP-SEC-1234'],
    ['module4', 'code_site', 'SIT-SEC-1234'],
    ['module5', 'numero_piece', 'CAI-SEC-1234'],
  ])('%s.%s reference ends with the last four digits of the clock', (id, cle, attendu) => {
    expect(valeurAuto(champ(id, cle), instant)).toBe(attendu);
  });

  it('keeps leading zeros of the last four digits', () => {
    expect(valeurAuto(champ('module1', 'numero_contrat'), new Date(1764325500042))).toBe(
      'SEC-CTR-0042',
    );
  });

  it.each([
    [new Date(2026, 0, 5, 0, 0, 0), '05/01/2026'],
    [new Date(2026, 10, 28, 23, 59, 59), '28/11/2026'],
    [new Date(2026, 11, 31, 12), '31/12/2026'],
  ])('today is the local date %o → %s', (maintenant, attendu) => {
    expect(valeurAuto(champ('module5', 'date_operation'), maintenant)).toBe(attendu);
  });

  it('gives nothing for fields without a rule', () => {
    expect(valeurAuto(champ('module1', 'nom_client'), instant)).toBeUndefined();
    expect(valeurAuto(champ('module1', 'montant_total'), instant)).toBeUndefined();
  });

  it('proposes every auto-value of a new record', () => {
    const maintenant = new Date(2026, 10, 28, 10, 0, 0, 0);
    const suffixe = String(maintenant.getTime()).slice(-4);
    expect(valeursAutoNouvelleFiche(module('module1'), maintenant)).toEqual({
      numero_contrat: `SEC-CTR-${suffixe}`,
      date_facture: '28/11/2026',
      date_echeance: '28/11/2026',
    });
    expect(Object.keys(valeursAutoNouvelleFiche(module('module4'), maintenant))).toEqual([
      'code_site',
    ]);
  });
});

describe('computed fields', () => {
  it.each([
    ['module1', 'montant_total', [370000, 525000, 140000]],
    ['module1', 'reste_a_payer', [0, 175000, 0]],
    ['module2', 'marge_poste', [70000, 80000, 70000]],
    ['module3', 'valeur_stock', [384000, 96000, 189000]],
  ])('%s examples give %s %j', (id, cle, attendus) => {
    expect(exemplesCalcules(module(id)).map((f) => f[cle])).toEqual(attendus);
  });

  it('keeps the example values and adds no metadata', () => {
    const m = module('module1');
    const [premier] = exemplesCalcules(m);
    expect(premier).toEqual({ ...m.exemples[0], montant_total: 370000, reste_a_payer: 0 });
    expect(exemplesCalcules(module('module4'))).toEqual(module('module4').exemples);
  });

  it.each<[string, ValeursFiche, Record<string, number>]>([
    [
      'module1',
      { quantite: 2, prix_unitaire: 1000, montant_verse: 5000 },
      { montant_total: 2000, reste_a_payer: 0 },
    ],
    ['module1', { quantite: -2, prix_unitaire: 1000 }, { montant_total: 0, reste_a_payer: 0 }],
    [
      'module1',
      { quantite: '3', prix_unitaire: ' 100 ', montant_verse: '' },
      { montant_total: 300, reste_a_payer: 300 },
    ],
    ['module1', {}, { montant_total: 0, reste_a_payer: 0 }],
    [
      'module1',
      { quantite: 1.5, prix_unitaire: 333, montant_verse: 0.25 },
      { montant_total: 499.5, reste_a_payer: 499.25 },
    ],
    ['module2', { cout_revient: 200000, prix_unitaire: 150000 }, { marge_poste: 0 }],
    ['module2', { cout_revient: 'x', prix_unitaire: 150000 }, { marge_poste: 150000 }],
    ['module3', { stock_actuel: -4, prix_unitaire: 1000 }, { valeur_stock: 0 }],
    ['module3', { stock_actuel: 3, prix_unitaire: 0.5 }, { valeur_stock: 1.5 }],
  ])('%s %o → %o (never below 0, not rounded)', (id, fiche, attendu) => {
    expect(calculerChamps(module(id), fiche)).toMatchObject(attendu);
  });

  it('returns a new record, overwrites stale computed values and keeps other keys', () => {
    const fiche = {
      id: 'abc',
      est_exemple: false,
      quantite: 2,
      prix_unitaire: 10,
      montant_verse: 5,
      montant_total: 999,
      reste_a_payer: 999,
    };
    const resultat = calculerChamps(module('module1'), fiche);
    expect(resultat).not.toBe(fiche);
    expect(fiche.montant_total).toBe(999);
    expect(resultat).toEqual({ ...fiche, montant_total: 20, reste_a_payer: 15 });
  });
});

describe('indicators', () => {
  it.each([
    ['module1', [1035000, 175000, 3, 3]],
    ['module2', [320000, 220000, 3, 3]],
    ['module3', [669000, 1, 2, 3]],
    ['module4', [2, 1, 3]],
    ['module5', [860000, 603500, 256500, 3]],
  ])('%s over its examples gives %j', (id, attendus) => {
    expect(indicateurs(id, exemplesCalcules(module(id)))).toEqual(attendus);
  });

  it.each([
    ['an empty list', []],
    ['records without values', [{}, {}]],
  ])('module3 counts under-threshold records with %s', (_cas, fiches) => {
    expect(indicateurs('module3', fiches)).toEqual([0, fiches.length, 0, fiches.length]);
  });

  it('module3 counts an empty threshold with an empty stock as under threshold', () => {
    const fiche = { stock_actuel: '', seuil_alerte: '', statut: 'Disponible magasin' };
    expect(indicateurs('module3', [fiche])).toEqual([0, 1, 1, 1]);
    expect(indicateurs('module3', [{ ...fiche, stock_actuel: 1 }])).toEqual([0, 0, 1, 1]);
    expect(indicateurs('module3', [{ ...fiche, stock_actuel: 9, statut: 'Rupture' }])[1]).toBe(1);
  });

  it('leaves "Annulée" records out of every amount but counts them in totals', () => {
    const annuleeM1 = calculerChamps(module('module1'), {
      quantite: 4,
      prix_unitaire: 100000,
      montant_verse: 0,
      statut: 'Annulée',
    });
    expect(indicateurs('module1', [...exemplesCalcules(module('module1')), annuleeM1])).toEqual([
      1035000, 175000, 3, 4,
    ]);
    const annuleeM5 = { montant_entree: 50000, montant_sortie: 900000, statut: 'Annulée' };
    expect(indicateurs('module5', [...module('module5').exemples, annuleeM5])).toEqual([
      860000, 603500, 256500, 3,
    ]);
  });

  it('compares statuses exactly', () => {
    const presque = ['actif — facture payée', 'Actif - Facture payée', ' Actif — Facture payée'];
    expect(
      indicateurs(
        'module1',
        presque.map((statut) => ({ statut })),
      )[2],
    ).toBe(0);
    expect(indicateurs('module5', [{ statut: 'Valide' }, { statut: 'Validé' }])[3]).toBe(1);
    expect(indicateurs('module1', [{ statut: 'annulée', montant_total: 10 }])[0]).toBe(10);
  });

  it('lets only the net result go negative', () => {
    const fiches = [{ montant_entree: 1000, montant_sortie: 4000, statut: 'Validé' }];
    expect(indicateurs('module5', fiches)).toEqual([1000, 4000, -3000, 1]);
  });

  it('reads module1 computed values as stored but recomputes module2 and module3 amounts', () => {
    const m1 = { quantite: 2, prix_unitaire: 100, montant_total: 7, reste_a_payer: 3 };
    expect(indicateurs('module1', [m1]).slice(0, 2)).toEqual([7, 3]);
    const m2 = { cout_revient: 100, prix_unitaire: 250, marge_poste: 1 };
    expect(indicateurs('module2', [m2, { cout_revient: 300, prix_unitaire: 100 }])[1]).toBe(150);
    const m3 = { stock_actuel: 2, prix_unitaire: 50, valeur_stock: 1, seuil_alerte: 0 };
    expect(indicateurs('module3', [m3])[0]).toBe(100);
  });
});
