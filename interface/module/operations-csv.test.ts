import { readFileSync } from 'node:fs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { verifierJournal } from '../magasin/journal';
import { octetsDeBase64 } from '../documents/sorties-outils';
import { exemplesCalcules, moduleParId } from '../domaine/catalogue';
import {
  MESSAGE_CSV_ILLISIBLE,
  MESSAGE_CSV_VIDE,
  MESSAGE_IMPORT_REFUSE,
  messageGuillemetNonFerme,
  messageImportInterrompu,
  texteCsv,
} from '../domaine/csv';
import {
  LIGNES_PAR_TRANSACTION,
  exporterCsv,
  importerCsv,
  type ContexteImportCsv,
} from './operations-csv';
import { configurerMagasin, enregistrerFiche, lireTable } from '../magasin/store';
import { magasin } from '../magasin/store-base';
import { journalBrut, nouveauMagasin } from '../magasin/store-test-outils';

const module1 = moduleParId('module1')!;
const module3 = moduleParId('module3')!;
const T1 = module1.table;
const fixture = (nom: string) =>
  readFileSync(new URL(`../domaine/fixtures/${nom}`, import.meta.url));

/**
 * Makes the `n`-th bulk append to the journal fail with this error, inside its real store
 * transaction: that transaction is undone by the database itself.
 */
function echecAuLot(n: number, erreur: Error) {
  const journal = magasin().table('journal');
  const reel = journal.bulkAdd.bind(journal) as (...a: unknown[]) => unknown;
  let appels = 0;
  return vi.spyOn(journal, 'bulkAdd').mockImplementation(((...args: unknown[]) => {
    appels += 1;
    if (appels === n) throw erreur;
    return reel(...args);
  }) as never);
}

const invoke = vi.fn(async (_commande: string, args: Record<string, unknown>) => {
  return `/Documents/RIVIRO/${String(args.nomFichier)}`;
});

beforeEach(() => {
  nouveauMagasin();
  invoke.mockClear();
  vi.stubGlobal('__RIVIRO__', { invoke });
});
afterEach(() => {
  vi.unstubAllGlobals();
  configurerMagasin();
});

const contexte = (autres: Partial<ContexteImportCsv> = {}): ContexteImportCsv => ({
  module: module1,
  peutEcrire: true,
  utilisateur: 'gerant',
  formation: false,
  ...autres,
});

/** The text the host was asked to write by the last save. */
function texteEcrit(): string {
  const args = invoke.mock.calls.at(-1)![1];
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(
    octetsDeBase64(String(args.contenuBase64)),
  );
}

describe('exporterCsv', () => {
  const maintenant = new Date(2026, 10, 28);

  it('saves the visible list under the dated name and reports the count and the path', async () => {
    const resultat = await exporterCsv(module1, exemplesCalcules(module1), maintenant);
    expect(invoke).toHaveBeenCalledWith(
      'enregistrer_fichier_local',
      expect.objectContaining({ nomFichier: 'module1-28-11-2026.csv', ouvrirApres: false }),
    );
    expect(texteEcrit()).toBe(texteCsv(module1, exemplesCalcules(module1)));
    expect(resultat).toEqual({
      ok: true,
      nombre: 3,
      message:
        '3 ligne(s) CSV exportée(s). Fichier enregistré dans : /Documents/RIVIRO/module1-28-11-2026.csv',
    });
  });

  it('shows only the save message when the save fails', async () => {
    invoke.mockRejectedValueOnce(new Error('disque plein'));
    const resultat = await exporterCsv(module1, exemplesCalcules(module1), maintenant);
    expect(resultat).toEqual({
      ok: false,
      nombre: 0,
      message: "Échec d'enregistrement Windows : disque plein",
    });
  });

  it('exports nothing for an empty list', async () => {
    expect(await exporterCsv(module1, [], maintenant)).toEqual({
      ok: false,
      message: '',
      nombre: 0,
    });
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe('importerCsv', () => {
  it('re-imports an exported file as new records with the same values', async () => {
    const source = await Promise.all(
      exemplesCalcules(module1).map((e, i) =>
        enregistrerFiche(T1, i === 0 ? { ...e, observations: 'a;"b"\nc' } : e, 'gerant'),
      ),
    );
    await exporterCsv(module1, source);
    const fichier = new Blob([texteEcrit()], { type: 'text/csv' });

    const resultat = await importerCsv(fichier, contexte());

    expect(resultat).toEqual({
      ok: true,
      nombre: 3,
      message: '3 ligne(s) importée(s) depuis le fichier CSV.',
    });
    const table = await lireTable(T1);
    expect(table).toHaveLength(6);
    const nouvelles = table.filter((f) => !source.some((s) => s.id === f.id));
    expect(nouvelles).toHaveLength(3);
    for (const nouvelle of nouvelles) {
      const origine = source.find((s) => s.numero_contrat === nouvelle.numero_contrat)!;
      for (const champ of module1.champs) expect(nouvelle[champ.cle]).toEqual(origine[champ.cle]);
      expect(nouvelle).toMatchObject({ version_enregistrement: 1, est_exemple: false });
      expect(nouvelle.op_uuid).not.toBe(origine.op_uuid);
    }
    const creations = (await journalBrut()).filter((e) => e.action === 'CREATION');
    expect(creations).toHaveLength(6);
    expect(await verifierJournal()).toEqual({ intact: true, total: 6 });
  });

  it('imports the comma fixture file and recomputes the computed fields', async () => {
    const fichier = new Blob([fixture('module1-cles-virgules.csv')]);
    const resultat = await importerCsv(fichier, contexte());
    expect(resultat.message).toBe('4 ligne(s) importée(s) depuis le fichier CSV.');
    const a = (await lireTable(T1)).find((f) => f.numero_contrat === 'CTR-A')!;
    expect(a).toMatchObject({ montant_total: 370000, reste_a_payer: 369987.5 });
    expect(a.observations).toBe('Relève 06h00\nRonde 22h00, clés au poste');
  });

  it('saves the lines in file order, journal entries included', async () => {
    const refs = Array.from({ length: 70 }, (_, i) => `C-${String(i).padStart(2, '0')}`);
    await importerCsv(['numero_contrat', ...refs].join('\r\n'), contexte());
    const table = await lireTable(T1);
    const parId = new Map(table.map((f) => [f.id, f.numero_contrat]));
    const journal = (await journalBrut()).map((e) => parId.get(e.cible.split(':')[1]));
    expect(journal).toEqual(refs);
    expect(await verifierJournal()).toEqual({ intact: true, total: 70 });
  });

  it('marks training records and journals nothing in training mode', async () => {
    await importerCsv(
      'designation;stock_actuel\r\nGilet;3',
      contexte({ module: module3, formation: true }),
    );
    const [fiche] = await lireTable(module3.table);
    expect(fiche).toMatchObject({ designation: 'Gilet', stock_actuel: 3, est_formation: true });
    expect(await journalBrut()).toEqual([]);
  });

  it('refuses a role without the right to write, before reading anything', async () => {
    const resultat = await importerCsv('numero_contrat\r\nX', contexte({ peutEcrire: false }));
    expect(resultat).toEqual({ ok: false, message: MESSAGE_IMPORT_REFUSE, nombre: 0 });
    expect(await lireTable(T1)).toEqual([]);
  });

  it('gives the no-data message for a header-only file', async () => {
    const resultat = await importerCsv(new Blob([fixture('module5-entete-seul.csv')]), contexte());
    expect(resultat).toEqual({ ok: false, message: MESSAGE_CSV_VIDE, nombre: 0 });
  });

  it('refuses a file that is not UTF-8', async () => {
    const latin1 = new Uint8Array([...new TextEncoder().encode('nom_client\r\nCaf'), 0xe9]);
    const resultat = await importerCsv(new Blob([latin1]), contexte());
    expect(resultat).toEqual({ ok: false, message: MESSAGE_CSV_ILLISIBLE, nombre: 0 });
  });

  it('counts only accepted saves, and keeps what was saved before a failure', async () => {
    const recues: unknown[] = [];
    const refuseLeDeuxieme = vi.fn(async (fiche: Record<string, unknown>) => {
      recues.push(fiche);
      return recues.length !== 2;
    });
    const trois = 'nom_client\r\nA\r\nB\r\nC';
    expect(await importerCsv(trois, contexte({ enregistrer: refuseLeDeuxieme }))).toMatchObject({
      ok: true,
      nombre: 2,
      message: '2 ligne(s) importée(s) depuis le fichier CSV.',
    });
    expect(recues[0]).not.toHaveProperty('id');

    let appels = 0;
    const casseAuTroisieme = async () => {
      appels += 1;
      if (appels === 3) throw new Error("Serveur de l'équipe injoignable.");
      return true;
    };
    expect(await importerCsv(trois + '\r\nD', contexte({ enregistrer: casseAuTroisieme }))).toEqual(
      {
        ok: false,
        nombre: 2,
        message: messageImportInterrompu("Serveur de l'équipe injoignable", 2, 2, 4),
      },
    );
    expect(appels).toBe(3);
  });

  // 1,000 lines through the real store: seconds on a loaded machine, hence the longer limit.
  it('on the owner device, a full disk undoes its group of lines only and says what was saved', async () => {
    const espion = echecAuLot(
      2,
      new DOMException('The quota has been exceeded.', 'QuotaExceededError'),
    );
    const lignes = Array.from({ length: 3 * LIGNES_PAR_TRANSACTION }, (_, i) => `C-${i}`);
    try {
      const resultat = await importerCsv(['numero_contrat', ...lignes].join('\r\n'), contexte());
      expect(resultat).toEqual({
        ok: false,
        nombre: LIGNES_PAR_TRANSACTION,
        message:
          'Import CSV interrompu : espace de stockage insuffisant sur cet appareil ; libérez de ' +
          `l'espace disque. ${LIGNES_PAR_TRANSACTION} ligne(s) sur ${3 * LIGNES_PAR_TRANSACTION} ` +
          `enregistrée(s). Les ${LIGNES_PAR_TRANSACTION} premières lignes de données ont été ` +
          'traitées : retirez-les du fichier avant de le réimporter pour ne pas les dupliquer.',
      });
    } finally {
      espion.mockRestore();
    }
    const table = await lireTable(T1);
    expect(table.map((f) => f.numero_contrat).sort()).toEqual(
      lignes.slice(0, LIGNES_PAR_TRANSACTION).sort(),
    );
    expect(await verifierJournal()).toEqual({ intact: true, total: LIGNES_PAR_TRANSACTION });
  }, 30_000);

  it('says nothing was saved when the first group fails, and names an aborted write', async () => {
    const espion = echecAuLot(
      1,
      Object.assign(new Error('Transaction aborted'), { name: 'AbortError' }),
    );
    try {
      const resultat = await importerCsv('numero_contrat\r\nA\r\nB', contexte());
      expect(resultat).toEqual({
        ok: false,
        nombre: 0,
        message:
          "Import CSV interrompu : l'écriture dans la base locale a été interrompue. Aucune " +
          'ligne enregistrée : le fichier peut être réimporté tel quel une fois le problème réglé.',
      });
    } finally {
      espion.mockRestore();
    }
    expect(await lireTable(T1)).toEqual([]);
  });

  it('imports nothing from a file whose quote is never closed', async () => {
    const resultat = await importerCsv(
      new Blob([fixture('module3-guillemet-ouvert.csv')]),
      contexte({ module: module3 }),
    );
    expect(resultat).toEqual({ ok: false, nombre: 0, message: messageGuillemetNonFerme(5) });
    expect(await lireTable(module3.table)).toEqual([]);
  });

  it('reports progress from 0 to the total', async () => {
    const lignes = Array.from({ length: 120 }, (_, i) => `C-${i}`);
    const progression = vi.fn();
    await importerCsv(['numero_contrat', ...lignes].join('\r\n'), {
      ...contexte({ progression }),
      enregistrer: async () => true,
    });
    expect(progression.mock.calls).toEqual([
      [0, 120],
      [50, 120],
      [100, 120],
      [120, 120],
    ]);
  });
});
