// Page side of the unlock benchmark: times `hacherSecret` (one PBKDF2 run) and the whole unlock
// check as the login screen runs it. Exposed as window.riviroBenchSecurite.

import type { Compte } from '../../interface/domaine/comptes';
import { ITERATIONS_PBKDF2, genererSelHex, hacherSecret } from '../../interface/accounts/securite';
import { verifierDeverrouillage } from '../../interface/accounts/session';

async function chrono(travail: () => Promise<unknown>): Promise<number> {
  const debut = performance.now();
  await travail();
  return performance.now() - debut;
}

async function hachages(tours: number, iterations: number = ITERATIONS_PBKDF2): Promise<number[]> {
  const sel = genererSelHex();
  const durees: number[] = [];
  for (let i = 0; i < tours; i++)
    durees.push(await chrono(() => hacherSecret('123456', sel, iterations)));
  return durees;
}

async function deverrouillages(tours: number): Promise<number[]> {
  const sel = genererSelHex();
  const compte: Compte = {
    id: 'bench',
    identifiant: 'Patron',
    nom_affiche: 'Patron',
    nom_complet: 'Patron',
    role: 'proprietaire',
    sel_hex: sel,
    pin_hash_hex: await hacherSecret('123456', sel),
    actif: true,
    cree_le: new Date().toISOString(),
  };
  const durees: number[] = [];
  for (let i = 0; i < tours; i++) {
    durees.push(
      await chrono(async () => {
        const r = await verifierDeverrouillage([compte], ' PATRON ', '123456');
        if (!r.ok) throw new Error(r.message);
      }),
    );
  }
  return durees;
}

(window as unknown as { riviroBenchSecurite: unknown }).riviroBenchSecurite = {
  hachages,
  deverrouillages,
  secureContext: () => window.isSecureContext,
};
