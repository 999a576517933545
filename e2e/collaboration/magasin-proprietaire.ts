// The owner's store driven from a browser test: a second copy of the store's code in the owner's
// page, on the application's database, as another window of the application would be. Its
// writes reach the application's own store through the store's change channel, so the owner's
// cycle publishes them as it publishes any change.

import { verifierJournal } from '../../interface/magasin/journal';
import { enregistrerFiche, supprimerFiches } from '../../interface/magasin/store';

const UTILISATEUR = 'Patron';

const proprietaire = {
  async enregistrer(table: string, valeurs: Record<string, unknown>) {
    const fiche = await enregistrerFiche(table, valeurs, UTILISATEUR);
    return fiche.version_enregistrement;
  },
  supprimer(table: string, ids: string[]) {
    return supprimerFiches(table, ids, UTILISATEUR);
  },
  verifierJournal,
};

Object.assign(window, { riviroProprietaire: proprietaire });
