// Page side of the invoicing benchmark: the monthly run beside a bare bulk write of the same
// invoices with their journal entries, and the receivables ageing beside a bare pass over the
// same records. Exposed as window.riviroBench; every figure is in milliseconds.

import { balanceAgee } from '../../interface/domaine/creances';
import { lireDelais } from '../../interface/domaine/delais';
import { facturesDe, jourDe } from '../../interface/domaine/factures';
import { lancerFacturation } from '../../interface/magasin/store-facturation';
import { apercuTournee, valeursFacture } from '../../interface/domaine/tournee';
import { configurerMagasin, remplacerTable } from '../../interface/magasin/store';
import { ecrireFichesEnMasse } from '../../interface/magasin/store-masse';
import type { Fiche } from '../../interface/domaine/types';

const T1 = 'contrats_gardiennage';
const DELAIS = lireDelais(undefined);
const INSTANT = '2027-01-01T00:00:00.000Z';

function meta(id: string, valeurs: Record<string, unknown>): Fiche {
  return {
    ...valeurs,
    id,
    op_uuid: `op-${id}`,
    version_enregistrement: 1,
    cree_le: INSTANT,
    modifie_le: INSTANT,
    est_exemple: false,
    est_formation: false,
  };
}

function contrats(nombre: number): Fiche[] {
  return Array.from({ length: nombre }, (_, i) =>
    meta(`contrat-${i}`, {
      numero_contrat: `SEC-CTR-${i}`,
      date_facture: '01/12/2026',
      date_echeance: '31/12/2026',
      nom_client: `Client ${i % 180}`,
      type_prestation: 'Gardiennage 24h/24 (Jour + Nuit)',
      categorie_site: 'Résidence / Villa privée',
      quantite: 1 + (i % 4),
      prix_unitaire: 100000 + (i % 9) * 5000,
      montant_total: 0,
      montant_verse: 0,
      reste_a_payer: 0,
      mode_paiement: 'Wave',
      statut: 'Actif — Solde en attente',
    }),
  );
}

async function chrono(travail: () => Promise<unknown>): Promise<number> {
  const debut = performance.now();
  await travail();
  return performance.now() - debut;
}

const bench = {
  /** One round of the run on a fresh base of `nombre` contracts. */
  async tournee(nom: string, nombre: number) {
    configurerMagasin({ nom });
    await remplacerTable(T1, contrats(nombre));
    const duree = await chrono(() =>
      lancerFacturation({
        mois: '2027-01',
        dateEmission: '05/01/2027',
        delais: DELAIS,
        utilisateur: 'Bench',
      }),
    );
    configurerMagasin();
    return duree;
  },

  /**
   * The same invoices written by the bare bulk path with their "CREATION" entries, on a fresh
   * base holding the same contracts: what the run costs at the least.
   */
  async ecritureBrute(nom: string, nombre: number) {
    configurerMagasin({ nom });
    const base = contrats(nombre);
    await remplacerTable(T1, base);
    const apercu = apercuTournee(base, '2027-01', '05/01/2027', DELAIS);
    const factures = apercu.aCreer.map((l, i) =>
      meta(
        l.idFacture,
        valeursFacture(l, '2027-01', `FAC-2027-${String(i + 1).padStart(4, '0')}`, 'POSTE-BENCH'),
      ),
    );
    const duree = await chrono(() =>
      ecrireFichesEnMasse(T1, factures, {
        parLot: factures.length,
        journal: (f) => ({
          utilisateur: 'Bench',
          action: 'CREATION',
          cible: `${T1}:${f.id}`,
          details: 'version=1',
        }),
      }),
    );
    configurerMagasin();
    return duree;
  },

  /** The ageing over `nombre` invoices, beside a bare pass summing the balances per client. */
  ageing(nombre: number, tours: number) {
    const fiches: Fiche[] = Array.from({ length: nombre }, (_, i) => {
      const mois = 1 + (i % 12);
      const d = (j: number) =>
        `${String(j).padStart(2, '0')}/${String(mois).padStart(2, '0')}/2026`;
      return meta(`fac-${i}`, {
        numero_contrat: `FAC-2026-${i + 1}`,
        facture_numero: `FAC-2026-${i + 1}`,
        facture_emetteur: 'POSTE-BENCH',
        nom_client: `Client ${i % 400}`,
        date_facture: d(1),
        date_echeance: d(28),
        montant_total: 300000,
        reste_a_payer: 300000 - (i % 3) * 100000,
        reglements:
          i % 3 === 0
            ? []
            : [
                {
                  id: `r-${i}`,
                  date: d(15),
                  montant: (i % 3) * 100000,
                  mode: 'Wave',
                  reference: '',
                  piece: '',
                  cree_le: INSTANT,
                  par: 'Bench',
                },
              ],
        avoirs: [],
        relances: [],
      });
    });
    const jour = jourDe('02/01/2027') ?? 0;
    const lecture: number[] = [];
    const calcul: number[] = [];
    const brut: number[] = [];
    let verif = 0;
    for (let t = 0; t < tours; t++) {
      let debut = performance.now();
      const factures = facturesDe(fiches);
      lecture.push(performance.now() - debut);
      debut = performance.now();
      verif += balanceAgee(factures, jour).total;
      calcul.push(performance.now() - debut);
      debut = performance.now();
      const parClient = new Map<string, number>();
      for (const f of fiches) {
        const c = String(f.nom_client);
        parClient.set(c, (parClient.get(c) ?? 0) + Number(f.reste_a_payer));
      }
      verif -= [...parClient.values()].reduce((s, v) => s + v, 0);
      brut.push(performance.now() - debut);
    }
    return { lecture, calcul, brut, ecart: verif };
  },
};

(window as unknown as { riviroBench: typeof bench }).riviroBench = bench;
