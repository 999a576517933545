// Fixtures of the document tests: a small module of seven fields and record factories.

import { structureParDefaut, type Structure } from '../domaine/structure';
import type { DefinitionChamp, DefinitionModule } from '../domaine/catalogue';
import type { Fiche } from '../domaine/types';

export function moduleTest(
  champs: DefinitionChamp[] = [
    { cle: 'code', libelle: 'Code', type: 'texte' },
    { cle: 'nom', libelle: 'Nom', type: 'texte' },
    { cle: 'date_op', libelle: 'Date', type: 'date' },
    { cle: 'prix', libelle: 'Prix', type: 'montant' },
    { cle: 'qte', libelle: 'Qté', type: 'entier' },
    { cle: 'montant_total', libelle: 'Total', type: 'calcule' },
    { cle: 'notes', libelle: 'Notes', type: 'textarea' },
  ],
  colonnes: string[] = ['code', 'nom', 'prix', 'montant_total'],
): DefinitionModule {
  return {
    id: 'moduleT',
    nom: 'Essais',
    nomCourt: 'Essais',
    icone: 'document',
    table: 'essais',
    objetCentral: 'Essai',
    champs,
    colonnes,
    triDefaut: { colonne: colonnes[0], sens: 'asc' },
    indicateurs: [],
    documents: [],
    parametres: [],
    exemples: [],
  };
}

let compteur = 0;
export function fiche(valeurs: Record<string, unknown> = {}): Fiche {
  compteur += 1;
  return {
    id: `abcdef12-0000-4000-8000-${String(compteur).padStart(12, '0')}`,
    op_uuid: 'op',
    version_enregistrement: 1,
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: '2026-01-01T00:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    ...valeurs,
  };
}

export function structureTest(valeurs: Partial<Structure> = {}): Structure {
  return { ...structureParDefaut(), ...valeurs };
}

export const PNG_1PX =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
