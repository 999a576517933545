import { describe, expect, it, vi } from 'vitest';
import type { Compte } from '../domaine/comptes';
import { RAISON_DEMARRAGE } from '../accounts/session';
import { structureParDefaut } from '../domaine/structure';
import { compterDepuisTables, totalFiches } from './comptage';
import { demarrer, suivreDemarrage, type DependancesDemarrage } from './demarrage';

function compte(id: string, actif = true): Compte {
  return {
    id,
    identifiant: `id-${id}`,
    nom_affiche: `id-${id}`,
    nom_complet: `Nom ${id}`,
    role: 'proprietaire',
    sel_hex: '00'.repeat(16),
    pin_hash_hex: '00'.repeat(32),
    actif,
    cree_le: '2026-01-01T00:00:00.000Z',
  };
}

function dependances(comptes: Compte[], marque: string | null, ordre: string[] = []) {
  const note =
    <T>(nom: string, valeur: T) =>
    () => {
      ordre.push(nom);
      return valeur;
    };
  const d: DependancesDemarrage = {
    detecter: note('detecter', Promise.resolve({ estSecondaire: false, inviteParam: '' })),
    lireComptes: note('comptes', Promise.resolve(comptes)),
    lireMarqueSession: note('marque', marque),
    lireStructure: note('structure', Promise.resolve(structureParDefaut())),
    identifiantCourt: note('identifiant', Promise.resolve('SEC-0A1B2C3D')),
    lireEtatServeur: note('serveur', Promise.resolve(null)),
    compter: note('compter', Promise.resolve({ module1: 2 })),
  };
  return d;
}

describe('démarrage', () => {
  it('suit l’ordre de la séquence', async () => {
    const ordre: string[] = [];
    await demarrer(dependances([], null, ordre));
    expect(ordre).toEqual([
      'detecter',
      'comptes',
      'marque',
      'structure',
      'identifiant',
      'serveur',
      'compter',
    ]);
  });

  it('sans compte : ni session ni verrou (initialisation)', async () => {
    const r = await demarrer(dependances([], 'x'));
    expect(r).toMatchObject({
      compteSession: null,
      verrouille: false,
      identifiantCourt: 'SEC-0A1B2C3D',
    });
  });

  it('une marque de session nommant un compte actif le déverrouille', async () => {
    const r = await demarrer(dependances([compte('a'), compte('b')], 'b'));
    expect(r).toMatchObject({ compteSession: { id: 'b' }, verrouille: false, raison: '' });
  });

  it.each([
    ['sans marque', null],
    ['marque inconnue', 'z'],
    ['marque d’un compte révoqué', 'b'],
  ])('%s : premier compte dans l’ordre des clés, verrouillé', async (_, marque) => {
    const r = await demarrer(dependances([compte('b', false), compte('a')], marque));
    expect(r).toMatchObject({
      compteSession: { id: 'a' },
      verrouille: true,
      raison: RAISON_DEMARRAGE,
    });
  });
});

describe('comptage', () => {
  it('ignore les fiches de formation, table absente comptée zéro', () => {
    const comptes = compterDepuisTables({
      contrats_gardiennage: [{ est_formation: true }, { est_formation: false }, {}],
      clients_sites: [{ est_formation: 'true' }],
    });
    expect(comptes).toMatchObject({ module1: 2, module2: 0, module4: 1 });
    expect(Object.keys(comptes)).toHaveLength(5);
    expect(totalFiches(comptes)).toBe(3);
  });
});

describe('suivi du démarrage', () => {
  function noter() {
    const notes: string[] = [];
    return {
      notes,
      suivi: {
        surResultat: (r: string) => notes.push(`résultat ${r}`),
        surEchec: (e: unknown) => notes.push(`échec ${String(e)}`),
        surDelai: () => notes.push('délai'),
      },
    };
  }

  it('une base qui ne répond pas signale le délai, puis le résultat s’il arrive enfin', async () => {
    vi.useFakeTimers();
    try {
      let finir: (r: string) => void = () => undefined;
      const { notes, suivi } = noter();
      suivreDemarrage(new Promise<string>((r) => (finir = r)), suivi, 1000);
      await vi.advanceTimersByTimeAsync(999);
      expect(notes).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(notes).toEqual(['délai']);
      finir('ok');
      await vi.runAllTimersAsync();
      expect(notes).toEqual(['délai', 'résultat ok']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('un démarrage rapide ou en échec ne signale pas de délai ; un suivi arrêté ne dit plus rien', async () => {
    vi.useFakeTimers();
    try {
      const rapide = noter();
      suivreDemarrage(Promise.resolve('ok'), rapide.suivi, 1000);
      const echec = noter();
      suivreDemarrage(Promise.reject(new Error('panne')), echec.suivi, 1000);
      const arrete = noter();
      let finir: (r: string) => void = () => undefined;
      const arreter = suivreDemarrage(new Promise<string>((r) => (finir = r)), arrete.suivi, 1000);
      arreter();
      finir('tard');
      await vi.advanceTimersByTimeAsync(5000);
      expect(rapide.notes).toEqual(['résultat ok']);
      expect(echec.notes).toEqual(['échec Error: panne']);
      expect(arrete.notes).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });
});
