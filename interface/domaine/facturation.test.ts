import { describe, expect, it } from 'vitest';
import { balanceAgee, indiceTranche, resumeCreances } from './creances';
import { delaiClient, lireDelais, lireDelaiSaisi } from './delais';
import { jourDe, lireFacture } from './factures';
import { contrat, facture } from './facturation-test-outils';
import { verifierAvoir, verifierReglement } from './mouvements';
import { lireCompteurs, lireNumero, numerosSuivants } from './numerotation';
import { etatPoste } from './poste';
import { facturesEnRetard, niveauSuivant } from './relances';
import { releveCompte } from './releve';
import { apercuTournee, idFacture, valeursFacture } from './tournee';

const delais = lireDelais({ defaut: 30, clients: { 'Client lent': 60 } });
const jour = (d: string) => jourDe(d) as number;

describe('apercuTournee', () => {
  it('bills active contracts and says why the others are left out', () => {
    const actif = contrat({ nom_client: 'Banque B' });
    const paye = contrat({ nom_client: 'Agence A', statut: 'Actif — Facture payée' });
    const suspendu = contrat({ statut: 'Suspendu / Échu' });
    const devis = contrat({ statut: 'Devis / Mise en place' });
    const annule = contrat({ statut: 'Annulée' });
    const aZero = contrat({ quantite: 0 });
    const formation = contrat({ est_formation: true });
    const reimportee = contrat({ numero_contrat: 'FAC-2026-0042' });
    const deja = contrat();
    const dejaFacture = {
      ...contrat(),
      id: idFacture(deja.id, '2027-01'),
      facture_numero: 'FAC-2027-0001',
      facture_contrat: deja.id,
    };
    const a = apercuTournee(
      [actif, paye, suspendu, devis, annule, aZero, formation, reimportee, deja, dejaFacture],
      '2027-01',
      '05/01/2027',
      delais,
    );
    expect(a.aCreer.map((l) => l.client)).toEqual(['Agence A', 'Banque B']);
    expect(a.aCreer[0]).toMatchObject({
      postes: 2,
      tarif: 150000,
      total: 300000,
      dateEcheance: '04/02/2027',
    });
    expect(Object.fromEntries(a.exclus.map((e) => [e.contrat.id, e.raison]))).toEqual({
      [suspendu.id]: 'suspendu',
      [devis.id]: 'devis',
      [annule.id]: 'statut',
      [aZero.id]: 'montant',
      [deja.id]: 'deja',
    });
    expect(a.exclus.find((e) => e.raison === 'deja')?.libelle).toBe(
      'Déjà facturé pour janvier 2027',
    );
  });

  it('bills a skipped month later, and uses the client term for the due date', () => {
    const c = contrat({ nom_client: ' Client  lent ' });
    const fev = { ...contrat(), id: idFacture(c.id, '2027-02'), facture_numero: 'FAC-2027-0002' };
    const a = apercuTournee([c, fev], '2027-01', '31/01/2027', delais);
    expect(a.aCreer).toHaveLength(1);
    expect(a.aCreer[0].dateEcheance).toBe('01/04/2027');
    expect(apercuTournee([c, fev], '2027-02', '01/02/2027', delais).aCreer).toHaveLength(0);
  });

  it('makes invoice values from the contract, computed fields included', () => {
    const c = contrat({ quantite: 3, prix_unitaire: 175000 });
    const [ligne] = apercuTournee([c], '2027-03', '01/03/2027', delais).aCreer;
    const v = valeursFacture(ligne, '2027-03', 'FAC-2027-0007', 'POSTE-1');
    expect(v).toMatchObject({
      numero_contrat: 'FAC-2027-0007',
      montant_total: 525000,
      reste_a_payer: 525000,
      statut: 'Actif — Solde en attente',
      facture_contrat: c.id,
      facture_mois: '2027-03',
      facture_emetteur: 'POSTE-1',
      date_echeance: '31/03/2027',
    });
    expect(String(v.observations)).toContain('mars 2027');
  });
});

describe('numérotation', () => {
  it('continues above the counter and above any number already present, per year', () => {
    const c = lireCompteurs({ FAC: { '2026': 41, '2027': 3 }, AV: { '2027': 'x' } });
    expect(c).toEqual({ FAC: { '2026': 41, '2027': 3 }, AV: {} });
    const r = numerosSuivants(
      c,
      'FAC',
      2027,
      ['FAC-2027-0005', 'AV-2027-0009', 'FAC-2026-0099'],
      2,
    );
    expect(r.numeros).toEqual(['FAC-2027-0006', 'FAC-2027-0007']);
    expect(r.compteurs.FAC).toEqual({ '2026': 41, '2027': 7 });
    expect(numerosSuivants(r.compteurs, 'FAC', 2028, [], 1).numeros).toEqual(['FAC-2028-0001']);
    expect(numerosSuivants(r.compteurs, 'AV', 2027, ['AV-2027-0009'], 1).numeros).toEqual([
      'AV-2027-0010',
    ]);
  });

  it.each([
    ['FAC-2027-0012', { serie: 'FAC', annee: 2027, rang: 12 }],
    ['AV-2027-12345', { serie: 'AV', annee: 2027, rang: 12345 }],
    ['FAC-2027-0000', null],
    ['SEC-CTR-1234', null],
    [12, null],
  ])('lireNumero(%s)', (texte, attendu) => {
    expect(lireNumero(texte)).toEqual(attendu);
  });
});

describe('règlements et avoirs', () => {
  const f = facture({
    total: 300000,
    reglements: [['10/01/2027', 100000]],
    avoirs: [['12/01/2027', 50000]],
  });
  const saisie = { date: '15/01/2027', montant: '150 000', mode: 'Wave', reference: 'TX-1' };

  it('reads the balance net of payments and credit notes', () => {
    expect([f.regle, f.credite, f.solde]).toEqual([100000, 50000, 150000]);
    expect(
      lireFacture({
        ...f.fiche,
        reglements: [{ id: '', montant: 5 }, 'x', { id: 'r', montant: -1 }],
      })?.regle,
    ).toBe(0);
  });

  it.each([
    [{}, null],
    [{ montant: '150001' }, 'Le montant dépasse le solde restant dû (150\u202f000\u00a0FCFA).'],
    [{ montant: '0' }, 'Le montant doit être un nombre entier supérieur à 0.'],
    [{ montant: '12,5' }, 'Le montant doit être un nombre entier supérieur à 0.'],
    [{ mode: 'Chèque volé' }, 'Choisissez le mode de paiement.'],
    [{ date: '31/02/2027' }, expect.stringContaining("n'existe pas")],
  ])('verifierReglement %o', (modif, erreur) => {
    const v = verifierReglement(f, { ...saisie, ...modif }, 'FCFA');
    if (erreur === null)
      expect(v).toEqual({
        valide: true,
        valeur: { date: '15/01/2027', montant: 150000, mode: 'Wave', reference: 'TX-1' },
      });
    else expect(v).toEqual({ valide: false, erreur });
  });

  it('refuses a credit note above the balance or without a reason', () => {
    const s = { date: '15/01/2027', montant: '150000', motif: 'Poste non tenu 3 nuits' };
    expect(verifierAvoir(f, s, 'FCFA').valide).toBe(true);
    expect(verifierAvoir(f, { ...s, montant: '150001' }, 'FCFA')).toEqual({
      valide: false,
      erreur: "L'avoir dépasse le solde de la facture (150\u202f000\u00a0FCFA).",
    });
    expect(verifierAvoir(f, { ...s, motif: '  ' }, 'FCFA').valide).toBe(false);
  });
});

describe('balanceAgee', () => {
  it.each([
    [-5, 0],
    [0, 0],
    [1, 1],
    [30, 1],
    [31, 2],
    [60, 2],
    [61, 3],
    [90, 3],
    [91, 4],
  ])('%i jours de retard → tranche %i', (retard, tranche) => {
    expect(indiceTranche(retard)).toBe(tranche);
  });

  it('puts each balance in its band at the chosen date, clients by amount', () => {
    const factures = [
      facture({ client: 'A', total: 100000, echeance: '31/01/2027' }),
      facture({
        client: 'A',
        total: 80000,
        echeance: '05/12/2026',
        emission: '01/11/2026',
        reglements: [['01/01/2027', 30000]],
      }),
      facture({ client: 'B', total: 500000, echeance: '28/02/2027' }),
      facture({
        client: 'C',
        total: 70000,
        echeance: '01/01/2027',
        avoirs: [['02/01/2027', 70000]],
      }),
      facture({ client: 'D', total: 90000, emission: '15/03/2027', echeance: '14/04/2027' }),
    ];
    const b = balanceAgee(factures, jour('02/03/2027'));
    expect(b.lignes.map((l) => [l.client, l.tranches, l.total])).toEqual([
      ['B', [0, 1 * 500000, 0, 0, 0], 500000],
      ['A', [0, 100000, 0, 50000, 0], 150000],
    ]);
    expect(b.totaux).toEqual([0, 600000, 0, 50000, 0]);
    expect(b.total).toBe(650000);
    // A payment dated after the ageing date does not count yet.
    const avant = balanceAgee(factures, jour('31/12/2026'));
    expect(avant.lignes.find((l) => l.client === 'A')?.total).toBe(80000);
    expect(avant.lignes.find((l) => l.client === 'C')).toBeUndefined();
    const jourJ = balanceAgee(factures, jour('01/01/2027'));
    expect(jourJ.lignes.find((l) => l.client === 'C')?.tranches).toEqual([70000, 0, 0, 0, 0]);
  });

  it('sums the dashboard: total, over 60 days, next due first', () => {
    const factures = [
      facture({ numero: 'FAC-2027-0001', total: 100, echeance: '01/01/2027' }),
      facture({ numero: 'FAC-2027-0002', total: 200, echeance: '20/03/2027' }),
      facture({ numero: 'FAC-2027-0003', total: 300, echeance: '10/03/2027' }),
    ];
    const r = resumeCreances(factures, jour('05/03/2027'));
    expect([r.total, r.plus60]).toEqual([600, 100]);
    expect(r.prochaines.map((f) => f.numero)).toEqual(['FAC-2027-0003', 'FAC-2027-0002']);
  });
});

describe('relances', () => {
  it('lists overdue invoices and moves to the next level, at most a formal notice', () => {
    const a = facture({ total: 100, echeance: '01/01/2027' });
    const b = facture({ total: 100, echeance: '01/02/2027', reglements: [['01/02/2027', 100]] });
    const c = facture({ total: 100, echeance: '01/04/2027' });
    const enRetard = facturesEnRetard([a, b, c], jour('01/03/2027'));
    expect(enRetard.map((e) => [e.facture.id, e.retard])).toEqual([[a.id, 59]]);
    expect(niveauSuivant(enRetard)).toBe(1);
    const relancee = (niveau: 1 | 2 | 3) =>
      lireFacture({
        ...a.fiche,
        relances: [{ niveau, date: '01/02/2027', cree_le: 'x', par: 'p' }],
      });
    for (const [niveau, suivant] of [
      [1, 2],
      [2, 3],
      [3, 3],
    ] as const) {
      const f = relancee(niveau);
      expect(niveauSuivant(facturesEnRetard(f ? [f] : [], jour('01/03/2027')))).toBe(suivant);
    }
  });
});

describe('releveCompte', () => {
  it('brings the balance forward and runs it through the period', () => {
    const f1 = facture({
      numero: 'FAC-2027-0001',
      total: 300,
      emission: '05/12/2026',
      reglements: [['10/01/2027', 100]],
    });
    const f2 = facture({
      numero: 'FAC-2027-0002',
      total: 300,
      emission: '05/01/2027',
      avoirs: [['20/01/2027', 50]],
    });
    const r = releveCompte([f1, f2], jour('01/01/2027'), jour('31/01/2027'));
    expect(r.soldeInitial).toBe(300);
    expect(r.mouvements.map((m) => [m.date, m.debit, m.credit, m.solde])).toEqual([
      ['05/01/2027', 300, 0, 600],
      ['10/01/2027', 0, 100, 500],
      ['20/01/2027', 0, 50, 450],
    ]);
    expect([r.totalDebit, r.totalCredit, r.soldeFinal]).toEqual([300, 150, 450]);
  });
});

describe('délais et poste', () => {
  it('reads terms over the default, drops bad ones, and checks typed terms', () => {
    const d = lireDelais({ defaut: -1, clients: { ' X ': 45, Y: 1.5, Z: 400 } });
    expect(d).toEqual({ defaut: 30, clients: { X: 45 } });
    expect(delaiClient(d, 'X')).toBe(45);
    expect(delaiClient(d, 'W')).toBe(30);
    expect(lireDelaiSaisi('45')).toEqual({ valide: true, jours: 45 });
    expect(lireDelaiSaisi('4 5').valide).toBe(false);
  });

  it('lets only the post whose code the invoices carry number them', () => {
    const f = facture({});
    expect(etatPoste(null, []).autorise).toBe(true);
    expect(etatPoste('POSTE-TEST', [f]).autorise).toBe(true);
    expect(etatPoste(null, [f])).toMatchObject({ autorise: false, codeAutre: 'POSTE-TEST' });
    expect(etatPoste('POSTE-AUTRE', [f]).autorise).toBe(false);
  });
});
