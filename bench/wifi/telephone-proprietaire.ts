// The owner's side of the phone benchmark, run in the owner's page: fills every module table
// with the store benchmark's generated records and edits one record, through a second copy of
// the store's code on the application's database (its writes reach the application's own store
// through the store's change channel, as another window's would).

import { MODULES } from '../../interface/domaine/catalogue';
import { ecrireFiches, enregistrerFiche } from '../../interface/magasin/store';
import { fichesGenerees } from '../magasin/donnees';

const banc = {
  async remplir(nombre: number) {
    for (const m of MODULES) await ecrireFiches(m.table, fichesGenerees(m, nombre));
  },
  async modifier(table: string, id: string, valeurs: Record<string, unknown>) {
    await enregistrerFiche(table, { id, ...valeurs }, 'Patron');
  },
};

Object.assign(window, { riviroBancTelephone: banc });
