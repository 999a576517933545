// The `comptes` table: every account of the device, read back through one restoring function.

import type { Compte } from '../domaine/comptes';
import { ajouterEntreeJournal } from './journal';
import type { Structure } from '../domaine/structure';
import { apresValidation, enTransaction, magasin } from './store-base';
import { ecrireStructure } from './store-parametres';

const TABLE = 'comptes';

function texte(valeur: unknown): string {
  return typeof valeur === 'string' ? valeur : '';
}

/** A stored row as a `Compte`, or null when it has no usable id and identifier. */
export function lireCompte(valeur: unknown): Compte | null {
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return null;
  const v = valeur as Record<string, unknown>;
  const id = texte(v.id);
  const identifiant = texte(v.identifiant);
  if (id === '' || identifiant === '') return null;
  const compte: Compte = {
    id,
    identifiant,
    nom_affiche: texte(v.nom_affiche) || identifiant,
    nom_complet: texte(v.nom_complet) || identifiant,
    role: texte(v.role),
    sel_hex: texte(v.sel_hex),
    pin_hash_hex: texte(v.pin_hash_hex),
    actif: v.actif === true,
    cree_le: texte(v.cree_le),
  };
  if (typeof v.mot_de_passe_hash_hex === 'string')
    compte.mot_de_passe_hash_hex = v.mot_de_passe_hash_hex;
  if (typeof v.premier_acces === 'boolean') compte.premier_acces = v.premier_acces;
  if (typeof v.telephone_whatsapp === 'string') compte.telephone_whatsapp = v.telephone_whatsapp;
  return compte;
}

/** Every account, in key order (ascending id). */
export async function lireComptes(): Promise<Compte[]> {
  const lignes: unknown[] = await magasin().table(TABLE).toArray();
  const comptes = lignes.map(lireCompte).filter((c): c is Compte => c !== null);
  return comptes;
}

/** Creates or replaces an account (by id). */
export function enregistrerCompte(compte: Compte): Promise<Compte> {
  return enTransaction([TABLE], async (tx) => {
    await magasin()
      .table(TABLE)
      .put({ ...compte });
    apresValidation(tx, TABLE, {});
    return compte;
  });
}

/**
 * The first start of the device: the owner's account, the settings and the "INITIALISATION"
 * journal entry, all or nothing.
 */
export function enregistrerInitialisation(
  proprietaire: Compte,
  structure: Structure,
): Promise<void> {
  return enTransaction([TABLE, 'parametres', 'journal'], async (tx) => {
    await magasin()
      .table(TABLE)
      .put({ ...proprietaire });
    apresValidation(tx, TABLE, {});
    await ecrireStructure(tx, structure);
    await ajouterEntreeJournal(
      proprietaire.identifiant,
      'INITIALISATION',
      'appareil_maitre',
      structure.nomOrganisme,
    );
  });
}
