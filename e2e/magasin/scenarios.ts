// Store scenarios run inside a real Chromium page; each returns plain values that the Node
// side checks. Exposed as window.riviroMagasin.

import { ajouterEntreeJournal, verifierJournal } from '../../interface/magasin/journal';
import { empreinteSha256, empreinteSha256Sync } from '../../interface/domaine/journal-chaine';
import {
  chargerExemples,
  compteurTable,
  configurerMagasin,
  effacerExemples,
  enTransaction,
  enregistrerFiche,
  lireTable,
  lireTombstones,
  supprimerFiches,
} from '../../interface/magasin/store';
import { magasin } from '../../interface/magasin/store-base';
import { tablesSchema } from '../../interface/magasin/store-schema';

const T1 = 'contrats_gardiennage';
const T2 = 'agents_plannings';

function journal() {
  return magasin().table('journal').orderBy('horodatage').toArray();
}

/** Index names of each object store, as IndexedDB itself reports them. */
async function schemaReel(nom: string) {
  const idb = await new Promise<IDBDatabase>((resolve, reject) => {
    const r = indexedDB.open(nom);
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const tables: Record<string, { cle: unknown; index: string[] }> = {};
  const tx = idb.transaction(Array.from(idb.objectStoreNames), 'readonly');
  for (const nomTable of Array.from(idb.objectStoreNames)) {
    const store = tx.objectStore(nomTable);
    tables[nomTable] = { cle: store.keyPath, index: Array.from(store.indexNames).sort() };
  }
  const version = idb.version;
  idb.close();
  return { version, tables };
}

const scenarios = {
  /** The application's own database: name, version, tables and indexes from the catalogue. */
  async baseApplication() {
    configurerMagasin();
    await enregistrerFiche(T1, { numero_contrat: 'CTR-1' }, 'admin');
    const nom = magasin().name;
    const durabilite = await enTransaction([T1], async (tx) => tx.idbtrans.durability);
    configurerMagasin();
    const attendu = Object.fromEntries(
      Object.entries(tablesSchema()).map(([t, cles]) => [
        t,
        { cle: cles[0], index: cles.slice(1).sort() },
      ]),
    );
    return { nom, durabilite, reel: await schemaReel(nom), attendu };
  },

  async enregistrementsEtSuppressions(nom: string) {
    configurerMagasin({ nom });
    const creee = await enregistrerFiche(T1, { nom_client: 'A' }, 'admin');
    const modifiee = await enregistrerFiche(T1, { id: creee.id, nom_client: 'B' }, 'admin');
    const rejouee = await enregistrerFiche(
      T1,
      { id: creee.id, op_uuid: modifiee.op_uuid, nom_client: 'C' },
      'admin',
    );
    const formation = await enregistrerFiche(T2, { id: 'f1' }, 'admin', true);
    const nbSupprimes = await supprimerFiches(T1, [creee.id, 'absent'], 'admin');
    const marques = await lireTombstones();
    await enregistrerFiche(T1, { id: 'absent' }, 'admin');
    const marquesApres = await lireTombstones();
    const exemples = [await chargerExemples('admin'), await chargerExemples('admin')];
    await enregistrerFiche(T1, { id: 'ex-module1-1', est_exemple: false }, 'admin');
    const effaces = await effacerExemples('admin');
    return {
      creee,
      modifiee,
      rejouee,
      formation,
      nbSupprimes,
      marques,
      marquesApres,
      exemples,
      effaces,
      restantes: (await lireTable(T1)).map((f) => f.id).sort(),
      actions: (await journal()).map((e) => `${e.action} ${e.details}`),
      verification: await verifierJournal(),
    };
  },

  async concurrence(nom: string) {
    configurerMagasin({ nom });
    const appels: Promise<unknown>[] = [];
    for (let i = 0; i < 100; i++) {
      if (i % 3 === 0) appels.push(enregistrerFiche(T1, { id: `c${i % 40}` }, 'u'));
      else if (i % 3 === 1) appels.push(supprimerFiches(T2, [`s${i}`], 'u'));
      else appels.push(ajouterEntreeJournal('u', 'MAJ_PARAMETRES', 'structure', `n=${i}`));
    }
    await Promise.all(appels);
    return verifierJournal();
  },

  async atomicite(nom: string) {
    configurerMagasin({ nom });
    await supprimerFiches(T1, ['f1'], 'u');
    await lireTable(T1);
    const avant = {
      journal: await journal(),
      marques: await lireTombstones(),
      compteur: compteurTable(T1),
    };
    const refuser = () => {
      throw new Error('ajout refusé');
    };
    magasin().table('journal').hook('creating', refuser);
    let erreur = '';
    try {
      await enregistrerFiche(T1, { id: 'f1' }, 'u');
    } catch (e) {
      erreur = String(e);
    } finally {
      magasin().table('journal').hook('creating').unsubscribe(refuser);
    }
    return {
      erreur,
      avant,
      apres: {
        journal: await journal(),
        marques: await lireTombstones(),
        compteur: compteurTable(T1),
      },
      fichesStockees: await magasin().table(T1).count(),
      fichesLues: (await lireTable(T1)).length,
    };
  },

  async copies(nom: string) {
    configurerMagasin({ nom });
    await enregistrerFiche(T1, { id: 'a' }, 'u');
    const premiere = await lireTable(T1);
    const memeTableau = (await lireTable(T1)) === premiere;
    const compteur = compteurTable(T1);
    const [lue] = await Promise.all([lireTable(T1), enregistrerFiche(T1, { id: 'b' }, 'u')]);
    return {
      memeTableau,
      gele: Object.isFrozen(premiere[0]),
      compteurAvance: compteurTable(T1) > compteur,
      lueAuMilieu: lue.map((f) => f.id).sort(),
      apres: (await lireTable(T1)).map((f) => f.id).sort(),
    };
  },

  /** Reads a table (keeping its copy), for the two-window case. */
  async lire(nom: string) {
    configurerMagasin({ nom });
    return (await lireTable(T1)).map((f) => f.id).sort();
  },
  async relire() {
    return (await lireTable(T1)).map((f) => f.id).sort();
  },
  async ecrire(nom: string, id: string) {
    configurerMagasin({ nom });
    await enregistrerFiche(T1, { id }, 'u');
  },

  async empreintes(textes: string[]) {
    return Promise.all(textes.map(async (t) => [await empreinteSha256(t), empreinteSha256Sync(t)]));
  },
};

Object.assign(window, { riviroMagasin: scenarios });
export type Scenarios = typeof scenarios;
