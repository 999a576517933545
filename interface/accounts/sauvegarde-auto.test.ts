import { createHash } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { enregistrerFiche, lireTable } from '../magasin/store';
import { configurerMagasin } from '../magasin/store-base';
import { nouveauMagasin } from '../magasin/store-test-outils';
import { dernieresEntreesJournal } from '../magasin/journal';
import {
  choisirPhraseAuto,
  lireCleAuto,
  lireEtatAuto,
  sauvegarderAutomatiquement,
  verifierSauvegardeAuto,
} from './sauvegarde-auto';
import { nomSauvegardeAuto } from './sauvegarde-auto-calendrier';
import { restaurerSauvegarde } from './sauvegarde';
import { texteEnveloppe } from './sauvegarde-enveloppe';
import { octetsDeBase64 } from '../documents/sorties-outils';

/**
 * The host's folder of automatic backups, in memory, with switchable failures; as the host, it
 * refuses encrypted bytes other than those the page digested, writes the envelope from its
 * parts with the page's writer (which the host's matches byte for byte) and answers the size
 * it reads back.
 */
class DossierFactice {
  fichiers = new Map<string, string>();
  echecEcriture: string | null = null;
  abimerALEcriture = false;
  suppressions: string[] = [];
  async invoke(commande: string, args: Record<string, unknown>): Promise<unknown> {
    const nom = String(args.nomFichier ?? '');
    switch (commande) {
      case 'sauvegarde_auto_ecrire': {
        if (this.echecEcriture) throw this.echecEcriture;
        const donnees = octetsDeBase64(String(args.donneesBase64));
        if (createHash('sha256').update(donnees).digest('hex') !== args.sha256Donnees) {
          throw "Sauvegarde altérée pendant son transfert à l'hôte";
        }
        const texte = texteEnveloppe({
          iterations: Number(args.iterations),
          sel: octetsDeBase64(String(args.selBase64)),
          iv: octetsDeBase64(String(args.ivBase64)),
          donnees,
        });
        const ecrit = this.abimerALEcriture ? texte.slice(0, texte.length / 2) : texte;
        this.fichiers.set(nom, ecrit);
        return { chemin: `/maison/Documents/${nom}`, taille: ecrit.length };
      }
      case 'sauvegardes_auto_lister':
        return [...this.fichiers].map(([n, t]) => ({ nom: n, taille: t.length, modifie_ms: 0 }));
      case 'sauvegarde_auto_lire':
        if (!this.fichiers.has(nom)) throw `Sauvegarde introuvable : ${nom}`;
        return this.fichiers.get(nom);
      case 'sauvegarde_auto_supprimer':
        this.suppressions.push(nom);
        this.fichiers.delete(nom);
        return null;
    }
    throw `commande inconnue ${commande}`;
  }
}

const PHRASE = 'phrase des gardiens';
let dossier: DossierFactice;

beforeEach(() => {
  nouveauMagasin();
  dossier = new DossierFactice();
  (globalThis as { __RIVIRO__?: unknown }).__RIVIRO__ = dossier;
});
afterEach(() => {
  delete (globalThis as { __RIVIRO__?: unknown }).__RIVIRO__;
  configurerMagasin();
  vi.restoreAllMocks();
});

async function ajouterFiches(n: number) {
  for (let i = 0; i < n; i += 1) {
    await enregistrerFiche('contrats_gardiennage', { nom_client: `Client ${i}` }, 'patron');
  }
}

describe('automatic backups', () => {
  it('keeps a non-extractable key, never the phrase, and waits for it', async () => {
    expect(await sauvegarderAutomatiquement('quotidienne')).toEqual({ etat: 'sans-phrase' });
    await choisirPhraseAuto(PHRASE, 'patron', 1000);
    const cle = await lireCleAuto();
    expect(cle?.cle.extractable).toBe(false);
    expect(cle?.cle.usages.sort()).toEqual(['decrypt', 'encrypt']);
    expect(cle?.sel).toHaveLength(16);
    await expect(crypto.subtle.exportKey('raw', cle!.cle)).rejects.toThrow();
    expect((await dernieresEntreesJournal(1))[0].action).toBe('SAUVEGARDE_AUTO_PHRASE_CHOISIE');
  });

  it('writes a file the manual restore opens with the phrase, then rotates old ones', async () => {
    await choisirPhraseAuto(PHRASE, 'patron', 1000);
    await ajouterFiches(3);
    // Ten old daily backups already in the folder.
    for (let j = 1; j <= 10; j += 1) {
      dossier.fichiers.set(nomSauvegardeAuto(new Date(2026, 11, 14 - j, 9)), 'ancienne');
    }
    const r = await sauvegarderAutomatiquement('fermeture', () => new Date(2026, 11, 14, 18));
    expect(r).toMatchObject({ etat: 'faite', fiches: 3 });
    // Kept: 14 to 8 December (7 days), then the newest of the weeks of the 7th and the 4th-6th.
    expect(dossier.suppressions.sort()).toEqual([
      nomSauvegardeAuto(new Date(2026, 11, 4, 9)),
      nomSauvegardeAuto(new Date(2026, 11, 5, 9)),
    ]);
    expect(dossier.fichiers.size).toBe(9);
    const etat = await lireEtatAuto();
    expect(etat.derniere).toMatchObject({
      fiches: 3,
      nom: 'sauvegarde-auto-2026-12-14_18-00-00.riviro.json',
    });
    expect(etat.tentative?.ok).toBe(true);
    expect((await dernieresEntreesJournal(1))[0]).toMatchObject({ action: 'SAUVEGARDE_AUTO' });

    const texte = dossier.fichiers.get('sauvegarde-auto-2026-12-14_18-00-00.riviro.json')!;
    expect(
      await verifierSauvegardeAuto('sauvegarde-auto-2026-12-14_18-00-00.riviro.json'),
    ).toMatchObject({
      ok: true,
      fiches: 3,
    });
    nouveauMagasin();
    await restaurerSauvegarde(texte, PHRASE, 'patron');
    expect(await lireTable('contrats_gardiennage')).toHaveLength(3);
  }, 30_000);

  it.each([
    [
      'the write fails',
      (d: DossierFactice) => (d.echecEcriture = 'Écriture fichier impossible : disque plein'),
      'écriture fichier impossible : disque plein.',
    ],
    [
      'the host reads back a file of another size',
      (d: DossierFactice) => (d.abimerALEcriture = true),
      'la relecture du fichier écrit a échoué.',
    ],
    [
      'the encrypted bytes do not decrypt back',
      () => vi.spyOn(crypto.subtle, 'decrypt').mockRejectedValue(new Error('OperationError')),
      'la sauvegarde chiffrée ne se déchiffre pas à l’identique.',
    ],
  ])('deletes nothing, journals and keeps the reason when %s', async (_cas, panne, raison) => {
    await choisirPhraseAuto(PHRASE, 'patron', 1000);
    for (let j = 1; j <= 10; j += 1) {
      dossier.fichiers.set(nomSauvegardeAuto(new Date(2026, 11, 14 - j, 9)), 'ancienne');
    }
    panne(dossier);
    const r = await sauvegarderAutomatiquement('quotidienne', () => new Date(2026, 11, 14, 18));
    expect(r).toEqual({ etat: 'echec', raison });
    expect(dossier.suppressions).toEqual([]);
    expect((await lireEtatAuto()).tentative).toMatchObject({ ok: false, raison });
    expect((await dernieresEntreesJournal(1))[0]).toMatchObject({
      action: 'SAUVEGARDE_AUTO_ECHEC',
      details: `motif=quotidienne;raison=${raison}`,
    });
  });

  it('reports a truncated file, or one of another phrase, as unreadable', async () => {
    await choisirPhraseAuto(PHRASE, 'patron', 1000);
    await ajouterFiches(1);
    const r = await sauvegarderAutomatiquement('demandee');
    if (r.etat !== 'faite') throw new Error(r.etat);
    const texte = dossier.fichiers.get(r.nom)!;
    dossier.fichiers.set(r.nom, texte.slice(0, texte.length - 40));
    expect(await verifierSauvegardeAuto(r.nom)).toEqual({
      ok: false,
      raison: 'fichier endommagé ou incomplet.',
    });
    dossier.fichiers.set(r.nom, texte);
    await choisirPhraseAuto('une autre phrase', 'patron', 1000);
    expect(await verifierSauvegardeAuto(r.nom)).toEqual({
      ok: false,
      raison: 'sauvegarde chiffrée avec une autre phrase secrète que celle enregistrée.',
    });
  });
});
