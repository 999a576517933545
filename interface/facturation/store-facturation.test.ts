import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { verifierJournal } from '../magasin/journal';
import { importerPaquet } from '../accounts/sync';
import { construirePaquet, texteJsonIndente } from '../accounts/sync-paquet';
import { ecrireFiches, lireTombstones } from '../magasin/store';
import { configurerMagasin, magasin } from '../magasin/store-base';
import { journalBrut, nouveauMagasin, tableBrute } from '../magasin/store-test-outils';
import type { Fiche } from '../domaine/types';
import { lireDelais } from '../domaine/delais';
import { lireFacture, type Facture } from '../domaine/factures';
import { contrat } from '../domaine/facturation-test-outils';
import {
  CLE_COMPTEURS,
  CLE_POSTE,
  changementProtege,
  devenirPosteFacturation,
  emettreAvoir,
  enregistrerRelance,
  enregistrerReglement,
  facturesEntrantesAdmises,
  lancerFacturation,
  lireEtatPoste,
  supprimerReglement,
} from '../magasin/store-facturation';

const T1 = 'contrats_gardiennage';
const T5 = 'caisse_zurovaro';
const delais = lireDelais(undefined);

beforeEach(nouveauMagasin);
afterEach(() => configurerMagasin());

const run = (mois: string, dateEmission: string) =>
  lancerFacturation({ mois, dateEmission, delais, utilisateur: 'Patron' });

async function factures(): Promise<Facture[]> {
  const fiches = (await tableBrute(T1)) as Fiche[];
  return fiches.map(lireFacture).filter((f): f is Facture => f !== null);
}

async function contrats(n: number, valeurs: Record<string, unknown> = {}): Promise<Fiche[]> {
  const liste = Array.from({ length: n }, () => contrat(valeurs));
  await ecrireFiches(T1, liste);
  return liste;
}

const rangs = (fs: Facture[]) => fs.map((f) => Number(f.numero.slice(-4))).sort((a, b) => a - b);

describe('lancerFacturation', () => {
  it('bills every active contract once, numbered without gaps, each journaled', async () => {
    await contrats(4);
    await contrats(1, { statut: 'Suspendu / Échu' });
    const r = await run('2027-01', '05/01/2027');
    expect(r).toMatchObject({
      ok: true,
      numeros: ['FAC-2027-0001', 'FAC-2027-0002', 'FAC-2027-0003', 'FAC-2027-0004'],
    });
    expect(r.message).toBe(
      '4 facture(s) créée(s) pour janvier 2027 : FAC-2027-0001 à FAC-2027-0004.',
    );
    expect(await run('2027-01', '06/01/2027')).toMatchObject({ ok: true, numeros: [] });
    const fs = await factures();
    expect(fs).toHaveLength(4);
    expect(new Set(fs.map((f) => f.contrat)).size).toBe(4);
    const journal = await journalBrut();
    expect(journal.map((e) => e.action)).toEqual([
      ...Array(4).fill('CREATION'),
      'FACTURATION_MOIS',
    ]);
    expect(journal[4].details).toBe('mois=2027-01;nb=4;numeros=FAC-2027-0001..FAC-2027-0004');
    expect((await verifierJournal()).intact).toBe(true);
    // A month skipped is billed later; the counter goes on, and starts again each year.
    await run('2027-03', '01/03/2027');
    await run('2027-02', '20/03/2027');
    await run('2027-12', '02/01/2028');
    const suite = await factures();
    expect(rangs(suite.filter((f) => f.numero.startsWith('FAC-2027')))).toEqual(
      Array.from({ length: 12 }, (_, i) => i + 1),
    );
    expect(rangs(suite.filter((f) => f.numero.startsWith('FAC-2028')))).toEqual([1, 2, 3, 4]);
  });

  it('refuses a malformed month or issue date', async () => {
    await contrats(1);
    expect((await run('2027-13', '05/01/2027')).ok).toBe(false);
    expect((await run('2027-01', '31/02/2027')).ok).toBe(false);
    expect(await factures()).toEqual([]);
  });

  it('two runs at once create each invoice once', async () => {
    await contrats(30);
    const [a, b] = await Promise.all([run('2027-01', '05/01/2027'), run('2027-01', '05/01/2027')]);
    expect([a.numeros?.length, b.numeros?.length].sort()).toEqual([0, 30]);
    expect(rangs(await factures())).toEqual(Array.from({ length: 30 }, (_, i) => i + 1));
  });

  it('a run after an import leaves out what the import already billed', async () => {
    const liste = await contrats(3);
    await run('2027-01', '05/01/2027');
    const [premiere] = await factures();
    // Another copy of the same base (a restore, a package) carries the same invoice ids.
    await ecrireFiches(T1, [{ ...premiere.fiche, version_enregistrement: 2 } as Fiche]);
    await contrats(1);
    const r = await run('2027-01', '05/01/2027');
    expect(r.numeros).toEqual(['FAC-2027-0004']);
    expect((await factures()).filter((f) => f.contrat === liste[0].id)).toHaveLength(1);
  });

  it('never gives back a number, even when the stored counter went back', async () => {
    await contrats(2);
    await run('2027-01', '05/01/2027');
    await magasin()
      .table('meta')
      .put({ cle: CLE_COMPTEURS, valeur: { FAC: { '2027': 0 } } });
    await contrats(1);
    expect((await run('2027-02', '05/02/2027')).numeros).toEqual([
      'FAC-2027-0003',
      'FAC-2027-0004',
      'FAC-2027-0005',
    ]);
  });

  it('refuses to number on a base whose invoices another post numbered, until it takes over', async () => {
    await contrats(1);
    await run('2027-01', '05/01/2027');
    const code = ((await magasin().table('meta').get(CLE_POSTE)) as { valeur: { code: string } })
      .valeur.code;
    await magasin().table('meta').delete(CLE_POSTE);
    expect(await run('2027-02', '05/02/2027')).toMatchObject({ ok: false });
    expect((await lireEtatPoste()).codeAutre).toBe(code);
    await devenirPosteFacturation('Patron');
    expect((await run('2027-02', '05/02/2027')).numeros).toEqual(['FAC-2027-0002']);
  });
});

describe('règlements, avoirs, relances', () => {
  async function uneFacture(): Promise<Facture> {
    await contrats(1, { nom_client: 'Banque du Fleuve', quantite: 2, prix_unitaire: 150000 });
    await run('2027-01', '05/01/2027');
    return (await factures())[0];
  }
  const saisie = {
    date: '10/01/2027',
    montant: '100000',
    mode: 'MTN Mobile Money',
    reference: 'MP2701',
  };

  it('a partial payment writes the cash-book entry; deleting it removes both', async () => {
    const f = await uneFacture();
    const r = await enregistrerReglement(f.id, saisie, 'Patron', 'FCFA');
    expect(r.ok).toBe(true);
    expect(r.facture).toMatchObject({ regle: 100000, solde: 200000 });
    const [piece] = await tableBrute(T5);
    expect(piece).toMatchObject({
      type_operation: 'Encaissement contrat gardiennage',
      libelle_operation: `Règlement facture ${f.numero} — Banque du Fleuve`,
      montant_entree: 100000,
      mode_paiement: 'MTN Mobile Money',
      reglement_facture: f.id,
    });
    const stockee = (await factures())[0];
    expect(stockee.fiche).toMatchObject({
      montant_verse: 100000,
      reste_a_payer: 200000,
      statut: 'Actif — Solde en attente',
      version_enregistrement: 2,
    });
    expect(
      await enregistrerReglement(f.id, { ...saisie, montant: '200001' }, 'Patron', 'FCFA'),
    ).toEqual({
      ok: false,
      message: 'Le montant dépasse le solde restant dû (200\u202f000\u00a0FCFA).',
    });
    expect(await tableBrute(T5)).toHaveLength(1);
    const solde = await enregistrerReglement(
      f.id,
      { ...saisie, montant: '200000' },
      'Patron',
      'FCFA',
    );
    expect(solde.facture?.fiche.statut).toBe('Actif — Facture payée');
    const sup = await supprimerReglement(f.id, stockee.reglements[0].id, 'Patron');
    expect(sup.facture).toMatchObject({ regle: 200000, solde: 100000 });
    expect((await tableBrute(T5)).map((p) => p.montant_entree)).toEqual([200000]);
    expect((await lireTombstones()).map((t) => [t.table, t.id])).toEqual([[T5, String(piece.id)]]);
    const actions = (await journalBrut()).map((e) => e.action).slice(2);
    expect(actions).toEqual([
      'MODIFICATION',
      'CREATION',
      'REGLEMENT_ENREGISTRE',
      'MODIFICATION',
      'CREATION',
      'REGLEMENT_ENREGISTRE',
      'MODIFICATION',
      'SUPPRESSION_GROUPEE',
      'REGLEMENT_SUPPRIME',
    ]);
    expect((await verifierJournal()).intact).toBe(true);
  });

  it('credit notes are numbered in their own series and reduce the balance', async () => {
    const f = await uneFacture();
    const a1 = await emettreAvoir(
      f.id,
      { date: '12/01/2027', montant: '50000', motif: 'Poste non tenu' },
      'Patron',
      'FCFA',
    );
    const a2 = await emettreAvoir(
      f.id,
      { date: '13/01/2027', montant: '250000', motif: 'Résiliation' },
      'Patron',
      'FCFA',
    );
    expect([a1.avoir?.numero, a2.avoir?.numero]).toEqual(['AV-2027-0001', 'AV-2027-0002']);
    expect(a2.facture).toMatchObject({ credite: 300000, solde: 0 });
    expect(a2.facture?.fiche.statut).toBe('Actif — Facture payée');
    expect(
      (await emettreAvoir(f.id, { date: '13/01/2027', montant: '1', motif: 'x' }, 'Patron', 'FCFA'))
        .ok,
    ).toBe(false);
    // Invoice numbers go on after credit notes, never reusing one.
    await contrats(1);
    expect((await run('2027-02', '01/02/2027')).numeros).toEqual([
      'FAC-2027-0002',
      'FAC-2027-0003',
    ]);
  });

  it('keeps the reminder level on each invoice it names', async () => {
    const f = await uneFacture();
    expect(
      (await enregistrerRelance('Banque du Fleuve', 2, '01/03/2027', [f.id], 'Patron')).ok,
    ).toBe(true);
    expect((await factures())[0].relances).toMatchObject([{ niveau: 2, date: '01/03/2027' }]);
    expect((await journalBrut()).at(-1)).toMatchObject({
      action: 'RELANCE_CLIENT',
      details: 'niveau=2;nb=1',
    });
  });
});

/** A 1 000 payment on the invoice; returns its cash-book record. */
async function reglerMille(idFacture: string): Promise<Fiche> {
  await enregistrerReglement(
    idFacture,
    { date: '10/01/2027', montant: '1000', mode: 'Espèces', reference: '' },
    'Patron',
    'FCFA',
  );
  const [piece] = await tableBrute(T5);
  return piece as Fiche;
}

describe('gardes', () => {
  it('leaves out invoices numbered by another post once this one numbers', async () => {
    const etrangere = {
      ...contrat(),
      facture_numero: 'FAC-2027-0001',
      facture_emetteur: 'POSTE-AUTRE',
    };
    const simple = contrat();
    expect((await facturesEntrantesAdmises([etrangere, simple])).ecartees).toBe(0);
    await contrats(1);
    await run('2027-01', '05/01/2027');
    const r = await facturesEntrantesAdmises([etrangere, simple]);
    expect(r).toEqual({ admises: [simple], ecartees: 1 });
  });

  it('a package import stores the foreign invoices only on a base that does not number', async () => {
    const etrangere = {
      ...contrat(),
      id: 'fac-x',
      facture_numero: 'FAC-2027-0001',
      facture_emetteur: 'POSTE-AUTRE',
    };
    const paquet = texteJsonIndente(
      construirePaquet('SEC-AUTRE', '2027-01-05T00:00:00.000Z', new Map([[T1, [etrangere]]]), []),
    );
    await contrats(1);
    await run('2027-01', '05/01/2027');
    const r = await importerPaquet(paquet, 'Patron');
    expect(r.message).toContain('1 facture(s) numérotée(s) sur un autre poste écartée(s)');
    expect((await factures()).map((f) => f.numero)).toEqual(['FAC-2027-0001']);
    expect((await factures())[0].emetteur).not.toBe('POSTE-AUTRE');
  });

  it('a package neither deletes nor takes the number back from an invoice or a payment record', async () => {
    const [, , libre] = await contrats(3);
    await run('2027-01', '05/01/2027');
    const avant = await factures();
    const [f1, f2] = avant;
    const piece = await reglerMille(f1.id);
    const stockee = (await tableBrute(T1)).find((x) => x.id === f2.id) as Fiche;
    // Another device deleted the drafts before the numbers reached it, and edited one of them.
    const brouillon = {
      ...stockee,
      facture_numero: '',
      version_enregistrement: Number(stockee.version_enregistrement) + 5,
    };
    const marque = (table: string, id: string) => ({
      table,
      id,
      deleted_at: '2027-01-11T00:00:00.000Z',
      deleted_by: 'Autre',
    });
    const paquet = texteJsonIndente(
      construirePaquet('SEC-AUTRE', '2027-01-11T00:00:00.000Z', new Map([[T1, [brouillon]]]), [
        marque(T1, f1.id),
        marque(T5, String(piece.id)),
        marque(T1, libre.id),
      ]),
    );
    const r = await importerPaquet(paquet, 'Patron');
    expect(r.ok).toBe(true);
    expect(r.conflits).toEqual([]);
    expect(r.message).toContain('1 supprimé(s)');
    expect(r.message).toContain("3 changement(s) d'une facture numérotée ou d'un règlement");
    const numeros = (fs: Facture[]) => fs.map((f) => `${f.id}:${f.numero}`).sort();
    expect(numeros(await factures())).toEqual(numeros(avant));
    expect((await tableBrute(T5)).map((x) => x.id)).toEqual([piece.id]);
    expect((await tableBrute(T1)).some((x) => x.id === libre.id)).toBe(false);
  });

  it('protects numbered invoices and payment records from outside changes', async () => {
    const [c] = await contrats(1);
    await run('2027-01', '05/01/2027');
    const [f] = await factures();
    const piece = await reglerMille(f.id);
    expect(await changementProtege(T1, f.id)).toBe(true);
    expect(await changementProtege(T1, c.id)).toBe(false);
    expect(await changementProtege(T1, c.id, { facture_numero: 'FAC-2027-0099' })).toBe(true);
    expect(await changementProtege(T5, String(piece.id))).toBe(true);
    expect(await changementProtege('agents_plannings', f.id)).toBe(false);
  });
});
